// Key 3 in the main menu to the first task of a practice round, in a
// folder whose history has 100,000 answers: the history read through the
// file layer, the model replayed, the round put together and its first
// task drawn. It must be well within a frame (16 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "control/program.hpp"
#include "files/file_layer.hpp"
#include "harness/scratch_folder.hpp"
#include "harness/scripted_platform.hpp"
#include "history/history.hpp"
#include "history/history_read.hpp"

namespace zolm {
namespace {

constexpr int kAnswers = 100000;

// Runs of 32 to 64 answers, four a school day from September on, sets in
// turn (every fifth a practice round), about one answer in eight wrong and
// asked again at once.
std::string history_text() {
    std::string csv = std::string(kHistoryHeader) + "\n";
    unsigned seed = 4711;
    const auto next = [&seed] { return seed = seed * 1103515245U + 12345U, (seed >> 8) & 0xFFFF; };
    int lines = 0;
    for (int run = 0; lines < kAnswers; ++run) {
        const int day = run / 4;
        char lauf[32];
        std::snprintf(lauf, sizeof lauf, "2026-%02d-%02dT%02d:15:00", 9 + day / 28 % 4,
                      1 + day % 28, 8 + run % 4);
        const bool practice = run % 5 == 4;
        const bool divide = !practice && run % 5 >= 2;
        const std::string set = practice ? "U" : (divide ? "T" : "M") + std::to_string(1 + run % 3);
        const int count = practice ? 20 : 32 + run % 2 * 32;
        int nr = 0;
        for (int task = 0; task < count && lines < kAnswers; ++task) {
            const unsigned x = 2 + next() % 8;
            const unsigned y = 2 + next() % 8;
            const unsigned answer = divide ? x : x * y;
            const std::string text = divide ? std::to_string(x * y) + ":" + std::to_string(y)
                                            : std::to_string(x) + "x" + std::to_string(y);
            const bool wrong = next() % 8 == 0;
            for (int again = 0; again <= (wrong ? 1 : 0) && lines < kAnswers; ++again, ++lines) {
                const bool right = !wrong || again == 1;
                csv.append(lauf).append(";").append(set).append(";");
                csv.append(std::to_string(++nr)).append(";").append(text).append(";");
                csv.append(std::to_string(right ? answer : answer + 1));
                csv.append(right ? ";1;" : ";0;");
                csv.append(std::to_string(600 + next() % 9000 / 10 * 10)).append("\n");
            }
        }
    }
    return csv;
}

// A scratch folder with the history of history_text(), the current
// directory while it lives.
struct HistoryFolder {
    HistoryFolder() {
        if (folder.path.empty()) return;
        std::FILE* out = std::fopen(std::string(kHistoryFile).c_str(), "wb");
        written = out != nullptr && std::fwrite(csv.data(), 1, csv.size(), out) == csv.size();
        if (out != nullptr) std::fclose(out);
    }
    test::ScratchFolder folder{test::ScratchFolder::Enter::yes, "zolm-bench"};
    std::string csv = history_text();
    bool written = false;
};

// The part of it that is the history reader's: the file read and every
// line parsed, the answers handed to nothing.
void BM_HistoryReadOf100kAnswers(benchmark::State& state) {
    const HistoryFolder folder;
    long answers = 0;
    for (auto _ : state) {
        const HistoryRead read =
            history_read_file(posix_file_layer(), std::string(kHistoryFile),
                              [](const HistoryAnswer& a) { benchmark::DoNotOptimize(a); });
        answers = read.answers;
    }
    if (!folder.written || answers != kAnswers)
        state.SkipWithError("the history was not read whole");
    state.counters["answers"] = static_cast<double>(answers);
}
BENCHMARK(BM_HistoryReadOf100kAnswers)->Unit(benchmark::kMillisecond);

void BM_KeyThreeToFirstTaskOver100kAnswers(benchmark::State& state) {
    const HistoryFolder folder;
    int places = 0;
    for (auto _ : state) {
        // Key 3 at the main menu, then the time until the next key wait,
        // where the script ends.
        test::ScriptedPlatform clock;
        clock.start = {2027, 6, 1, 10, 0, 0, 0};
        std::chrono::steady_clock::time_point pressed;
        std::chrono::steady_clock::time_point shown;
        clock.next = [&](const Screen&) {
            if (clock.waits == 1) {
                pressed = std::chrono::steady_clock::now();
                return test::ScriptedKey{key_char('3')};
            }
            shown = std::chrono::steady_clock::now();
            return test::script_end();
        };
        Program p(clock, posix_file_layer());
        p.practice.offered = true;
        program_run(p);
        state.SetIterationTime(std::chrono::duration<double>(shown - pressed).count());
        places = p.drill.task_count;
        if (p.drill.plan.empty() || p.drill.attempt_count != 1) state.SkipWithError("no round");
    }
    if (!folder.written) state.SkipWithError("the history could not be written");
    state.counters["places"] = places;
    state.counters["history_bytes"] = static_cast<double>(folder.csv.size());
}
BENCHMARK(BM_KeyThreeToFirstTaskOver100kAnswers)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zolm
