/*
 * Derives spans and the average from the drill state's clock readings and sums, changing nothing.
 */
#include "drill/run_figures.hpp"

#include "drill/drill_state.hpp"

namespace zolm {

float elapsed_seconds(float from, float to) {
    float span = to - from;
    // From 86390 to 5 the difference is -86385, and the day added makes it 15.
    if (span < 0.0f) span += kSecondsPerDay;
    return span;
}

float run_duration(const DrillState& d) { return elapsed_seconds(d.run_start, d.run_end); }

float run_average(const DrillState& d) { return d.total_time / static_cast<float>(d.solved_count); }

}  // namespace zolm
