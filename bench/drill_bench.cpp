// The drill run's two costly spots: finding the last unsolved task of 64
// while the clock stands still (every draw reseeds from the same reading),
// and the platform file calls that writing a results file takes.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <string>

#include "control/program.hpp"
#include "drill/drill_run.hpp"
#include "drill/task_catalogue.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/scratch_folder.hpp"
#include "harness/scripted_platform.hpp"
#include "platform/console.hpp"
#include "results/results_file.hpp"
#include "text/clock.hpp"

namespace zolm {
namespace {

// The draw with one task of 64 left and the clock standing still.
void BM_DrawLastUnsolvedOf64(benchmark::State& state) {
    // No keys: the clock stands still.
    test::ScriptedPlatform clock;
    Console c(clock);
    DrillState d;
    task_set_load(d, *task_set_find(SubMenu::multiplication, '3'));
    int last = 1;
    long long calls = 0;
    for (auto _ : state) {
        for (int i = 1; i <= 64; ++i) drill_task(d, i).solved = i != last;
        const int drawn = drill_draw(c, d);
        benchmark::DoNotOptimize(drawn);
        if (drawn != last) state.SkipWithError("drew a solved task");
        last = last % 64 + 1;
        ++calls;
    }
    state.counters["draws_per_find"] =
        benchmark::Counter(static_cast<double>(clock.readings) / static_cast<double>(calls));
}
BENCHMARK(BM_DrawLastUnsolvedOf64);

// Writing the worked example's results file (813 bytes): the platform
// calls per write, counted through the file layer.
void BM_WriteResultsFile(benchmark::State& state) {
    const test::ScratchFolder folder(test::ScratchFolder::Enter::yes, "zolm-bench");
    if (folder.path.empty()) {
        state.SkipWithError("no scratch directory");
        return;
    }

    test::ScriptedPlatform clock;
    clock.start = {1993, 6, 15, 10, 5, 7, 0};
    test::FaultFileLayer layer;
    Program p(clock, layer);
    DrillState& d = p.drill;
    task_set_load(d, *task_set_find(SubMenu::multiplication, '1'));
    d.solved_count = 3;
    d.attempt_count = 4;
    drill_task(d, 1).solving_time = 3.46f;
    drill_task(d, 3).solving_time = 12.0f;
    drill_task(d, 32).solving_time = 99.0f;
    d.total_time = 3.46f + 9.0f + 12.0f + 99.0f;
    d.run_start = clock_seconds({1993, 6, 15, 10, 2, 46, 63});
    d.run_end = clock_seconds(clock.start);

    long long runs = 0;
    for (auto _ : state) {
        if (results_file_write(p.console, p.drill, p.files).error != 0) {
            state.SkipWithError("the results file could not be written");
            break;
        }
        ++runs;
    }
    const auto size = std::filesystem::file_size("ZOLM.TXT");
    if (size != 813) state.SkipWithError("the file is not the 813-byte example");

    const auto per_run = [runs](long long n) {
        return benchmark::Counter(static_cast<double>(n) / static_cast<double>(runs));
    };
    using test::FileCall;
    state.counters["creates"] = per_run(layer.count(FileCall::create_new));
    state.counters["writes"] = per_run(layer.count(FileCall::write));
    state.counters["syncs"] = per_run(layer.count(FileCall::sync));
    state.counters["closes"] = per_run(layer.count(FileCall::close));
    state.counters["replaces"] = per_run(layer.count(FileCall::replace));
    state.counters["bytes"] = per_run(layer.bytes_written);
}
BENCHMARK(BM_WriteResultsFile);

}  // namespace
}  // namespace zolm
