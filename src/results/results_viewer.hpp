// The results viewer: lists the results file on up to two pages, then waits
// for Arrow Up (read and show it again) or ESC (start over).
#pragma once

namespace zolm {

struct Program;

// Show the results file; ends by starting over.
[[noreturn]] void results_viewer_run(Program& p);

}  // namespace zolm
