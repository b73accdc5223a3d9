// The drill run: asks the tasks of the loaded set in random order until all
// are answered right or the pupil leaves with ESC. It never returns: it ends
// by starting over.
#pragma once

namespace zolm {

struct Console;
struct DrillState;
struct Program;

// Run a drill run over the loaded task set; ends by starting over.
[[noreturn]] void drill_run(Program& p);

// Draw an unsolved task of the set: reseed from the clock and draw, again
// and again, until the drawn task is unsolved. At least one task must be
// unsolved.
int drill_draw(Console& c, const DrillState& d);

}  // namespace zolm
