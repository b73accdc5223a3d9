// The drill run: asks the tasks of the loaded set in random order until all
// are answered right or the pupil leaves with ESC. It never returns: it ends
// by starting over.
#pragma once

namespace zolm {

struct Program;

// Run a drill run over the loaded task set; ends by starting over.
[[noreturn]] void drill_run(Program& p);

}  // namespace zolm
