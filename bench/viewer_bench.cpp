// The results viewer on huge hand-made results files: a 100 MB file of
// ordinary lines and a 100 MB file that is one single line. Both are read
// and shown whole; the counters give the peak resident memory of the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "control/program.hpp"
#include "files/file_layer.hpp"
#include "harness/scratch_folder.hpp"
#include "harness/scripted_platform.hpp"

namespace {

using namespace zolm;

// Write a file of `bytes` bytes made of `line` repeated.
void make_file(const std::filesystem::path& path, const std::string& line, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block;
    while (block.size() < (1u << 20)) block += line;
    for (std::size_t written = 0; written < bytes; written += block.size()) out << block;
}

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void view_file(benchmark::State& state, const std::string& line) {
    const test::ScratchFolder folder(test::ScratchFolder::Enter::yes, "zolm-bench");
    make_file(folder.path / "ZOLM.TXT", line, 100u << 20);
    const long before = peak_rss_kb();
    for (auto _ : state) {
        // Keys for the viewer: "E", a key at the page prompt, then the end.
        test::ScriptedPlatform platform;
        platform.keys = {{key_char('E')}, {key_char('x')}};
        Program p(platform, posix_file_layer());
        program_run(p);
        benchmark::DoNotOptimize(p.console.screen.cells);
    }
    state.counters["peak_rss_growth_kb"] = static_cast<double>(peak_rss_kb() - before);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (100 << 20));
}

void BM_ViewerHundredMegabytesOfLines(benchmark::State& state) {
    view_file(state, "\xFF\xFF\xFF 2 x  2      3.46 s\r\n");
}

void BM_ViewerOneHundredMegabyteLine(benchmark::State& state) { view_file(state, "q"); }

BENCHMARK(BM_ViewerHundredMegabytesOfLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ViewerOneHundredMegabyteLine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
