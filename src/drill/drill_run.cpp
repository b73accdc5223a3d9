#include "drill/drill_run.hpp"

#include "control/program.hpp"

namespace zolm {

// Placeholder until the drill run lands: back to the main menu.
void drill_run(Program&) { start_over(); }

}  // namespace zolm
