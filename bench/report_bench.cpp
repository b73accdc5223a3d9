// zolm-report on a school year and on a million lines: the histories are
// generated into a scratch folder (one folder per pupil), then read and
// reported whole. The counters give the lines per second and how far the
// peak resident memory grew, which stays bounded by pupils x facts.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/file_layer.hpp"
#include "harness/scratch_folder.hpp"
#include "history/history.hpp"
#include "report/report_inputs.hpp"
#include "report/report_output.hpp"

namespace {

namespace fs = std::filesystem;

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A class of `pupils` folders, each with a history of `runs` runs of
// `answers` answers: mixed sets, some wrong answers, times up to 12 s.
std::vector<std::string> make_class(const fs::path& dir, int pupils, int runs, int answers) {
    std::vector<std::string> paths;
    unsigned seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int p = 0; p < pupils; ++p) {
        const fs::path folder = dir / ("kind" + std::to_string(p + 1));
        fs::create_directories(folder);
        std::ofstream out(folder / zolm::kHistoryFile, std::ios::binary | std::ios::trunc);
        out << zolm::kHistoryHeader << '\n';
        char line[96];
        for (int r = 0; r < runs; ++r) {
            const bool divide = r % 3 == 2;
            char start[24];
            std::snprintf(start, sizeof start, "2026-%02d-%02dT%02d:%02d:07", 1 + r / 28 % 12,
                          1 + r % 28, 8 + r % 6, r % 60);
            for (int n = 1; n <= answers; ++n) {
                const int a = 2 + static_cast<int>(next() % 8);
                const int b = 2 + static_cast<int>(next() % 8);
                const bool right = next() % 10 != 0;
                const int answer = divide ? a : a * b;
                const int typed = right ? answer : answer + 1;
                const unsigned ms = 500 + next() % 11500 / 10 * 10;
                if (divide) {
                    std::snprintf(line, sizeof line, "%s;T%d;%d;%d:%d;%d;%d;%u\n", start, 1 + r % 3,
                                  n, a * b, b, typed, right ? 1 : 0, ms);
                } else {
                    std::snprintf(line, sizeof line, "%s;M%d;%d;%dx%d;%d;%d;%u\n", start, 1 + r % 4,
                                  n, a, b, typed, right ? 1 : 0, ms);
                }
                out << line;
            }
        }
        paths.push_back(folder.string());
    }
    return paths;
}

void report_class(benchmark::State& state, int pupils, int runs, int answers) {
    const zolm::test::ScratchFolder scratch(zolm::test::ScratchFolder::Enter::no,
                                            "zolm-report-bench");
    const std::vector<std::string> paths = make_class(scratch.path, pupils, runs, answers);
    const long before = peak_rss_kb();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<zolm::report::Pupil> read;
        std::vector<std::string> messages;
        const bool all = zolm::report::report_read(zolm::posix_file_layer(), paths, read, messages);
        const std::string text =
            zolm::report::report_text(read, false, {zolm::learning::day_of(2026, 12, 31), ""});
        bytes = text.size();
        if (!all || read.size() != static_cast<std::size_t>(pupils))
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(text.data());
    }
    const double lines = static_cast<double>(pupils) * runs * answers;
    state.counters["lines"] = lines;
    state.counters["lines_per_s"] =
        benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["report_bytes"] = static_cast<double>(bytes);
    state.counters["peak_growth_kb"] = static_cast<double>(peak_rss_kb() - before);
}

// A school year of a class: 30 pupils x 200 runs x 70 answers.
void BM_ReportSchoolYear(benchmark::State& state) { report_class(state, 30, 200, 70); }
BENCHMARK(BM_ReportSchoolYear)->Unit(benchmark::kMillisecond);

// A million lines: 30 pupils x 476 runs x 70 answers (999,600 lines).
void BM_ReportMillionLines(benchmark::State& state) { report_class(state, 30, 476, 70); }
BENCHMARK(BM_ReportMillionLines)->Unit(benchmark::kMillisecond);

// A million lines in one pupil's history.
void BM_ReportMillionLinesOnePupil(benchmark::State& state) { report_class(state, 1, 14286, 70); }
BENCHMARK(BM_ReportMillionLinesOnePupil)->Unit(benchmark::kMillisecond);

}  // namespace
