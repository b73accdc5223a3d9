// The results viewer: lists the results file on up to two pages, then waits
// for Arrow Up (read and show it again) or ESC (back to the main menu).
#pragma once

namespace zolm {

struct Program;

// Show the results file until the pupil presses ESC.
void results_viewer_run(Program& p);

}  // namespace zolm
