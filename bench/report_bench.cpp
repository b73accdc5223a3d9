// zolm-report on a school year and on a million lines: the histories are
// generated into a scratch folder (one folder per pupil), then read and
// reported whole. The counters give the lines per second and how far the
// peak resident memory grew, which stays bounded by pupils x facts. A
// class of 10,000 pupils is reported by the program itself, as a teacher
// runs it, on the terminal and as the page: its peak resident memory, which
// must stay under 64 MB, is the counter peak_mb.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/file_layer.hpp"
#include "harness/scratch_folder.hpp"
#include "history/history.hpp"
#include "report/report_output.hpp"
#include "report/report_paths.hpp"

namespace {

namespace fs = std::filesystem;

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A class of `pupils` folders, each with a history of `runs` runs of
// `answers` answers: mixed sets, some wrong answers, times up to 12 s.
std::vector<std::string> make_class(const fs::path& dir, int pupils, int runs, int answers,
                                    const std::string& lead = "kind") {
    std::vector<std::string> paths;
    unsigned seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int p = 0; p < pupils; ++p) {
        const fs::path folder = dir / (lead + std::to_string(p + 1));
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
        const zolm::learning::Day today = zolm::learning::day_of(2026, 12, 31);
        const bool all =
            zolm::report::report_read(zolm::posix_file_layer(), paths, today, read, messages);
        const std::string text = zolm::report::report_text(read, false, {today, ""});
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

namespace {

// Run zolm-report with `args` in `dir`, its output to /dev/null; its peak
// resident memory in KB, or -1 when it failed.
long report_program_peak_kb(const fs::path& dir, const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (::chdir(dir.c_str()) != 0 || null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
            ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(ZOLM_REPORT_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(ZOLM_REPORT_BINARY, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage used{};
    while (::wait4(pid, &status, 0, &used) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? used.ru_maxrss : -1;
}

// 10,000 pupils' folders of one small history each (one run of 20
// answers), reported by the program; `html` for the page.
void report_ten_thousand(benchmark::State& state, bool html) {
    const zolm::test::ScratchFolder scratch(zolm::test::ScratchFolder::Enter::no,
                                            "zolm-report-class-bench");
    const fs::path klasse = scratch.path / "klasse";
    make_class(klasse, 10000, 1, 20);
    std::vector<std::string> args{"klasse"};
    if (html) args = {"--html", "bericht.html", "klasse"};
    long peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, report_program_peak_kb(scratch.path, args));
        if (peak < 0) state.SkipWithError("zolm-report failed");
    }
    state.counters["pupils"] = 10000;
    state.counters["peak_mb"] = static_cast<double>(peak) / 1024.0;
    if (peak > 64 * 1024) state.SkipWithError("over 64 MB");
}

void BM_ReportTenThousandPupilsText(benchmark::State& state) { report_ten_thousand(state, false); }
BENCHMARK(BM_ReportTenThousandPupilsText)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReportTenThousandPupilsHtml(benchmark::State& state) { report_ten_thousand(state, true); }
BENCHMARK(BM_ReportTenThousandPupilsHtml)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
