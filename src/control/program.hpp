// The program: the console, the drill state, the file channels and the file
// error trap, and the one loop at the top to which every activity returns.
//
// Starting over and ending the program are exceptions that unwind to
// program_run, so that starting over any number of times never grows the
// call depth and leaves nothing of the abandoned activity behind.
#pragma once

#include <string>

#include "console/console.hpp"
#include "drill/drill_state.hpp"
#include "files/channel.hpp"
#include "results/error_trap.hpp"

namespace zolm {

struct FileLayer;
struct History;

struct Program {
    Program(Platform& platform, FileLayer& files);
    Console console;
    DrillState drill;
    FileChannels files;
    ErrorTrap trap;
    int write_failure = 0;       // set by the trap on error 70 during the writer
    History* history = nullptr;  // the answer history, when one is kept
};

// Thrown to return to the start step.
struct StartOver {};

// Thrown to end the program with `status`; `report` (UTF-8, may be empty)
// is printed again on the normal screen once the terminal is restored.
struct ProgramEnd {
    int status;
    std::string report;
};

// Return to the start step from wherever the program is.
[[noreturn]] void start_over();

// Run the program until it ends; returns how it ended.
ProgramEnd program_run(Program& p);

// Set every variable of the program back to its start value (the reset of
// the missing-results path): drill state, status MI value, random state.
void program_reset(Program& p);

}  // namespace zolm
