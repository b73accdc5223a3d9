#include "results/results_viewer.hpp"

#include "control/program.hpp"

namespace zolm {

// Placeholder until the viewer lands: back to the main menu.
void results_viewer_run(Program&) { start_over(); }

}  // namespace zolm
