// The drill run: asks the tasks of the loaded set in random order until all
// are answered right or the pupil leaves, and says how the run ended; what
// happens then (saving, the main menu) is not the run's business.
#pragma once

#include "platform/key.hpp"

namespace zolm {

struct Console;
struct DrillState;
struct History;

// How a drill run ended.
enum class RunEnd {
    complete,     // every task answered right; the run summary is shown
    aborted,      // ESC in the answer entry or at the after-task prompt
    interrupted,  // a signal that ends the program came during the run
};

struct RunOutcome {
    RunEnd end = RunEnd::complete;
    int signal = 0;  // for interrupted: the signal
};

// Run a drill run over the loaded task set or practice round; every
// judged answer goes into `history` as well, unless it is null. The run
// end time is read as the run ends, however it ends.
RunOutcome drill_run(Console& c, DrillState& d, History* history);

// At the run summary: wait for ESC, or the end of the program.
[[nodiscard]] Ending drill_summary_wait(Console& c);

// Draw an unsolved task of the set: reseed from the clock and draw, again
// and again, until the drawn task is unsolved. At least one task must be
// unsolved.
int drill_draw(Console& c, const DrillState& d);

}  // namespace zolm
