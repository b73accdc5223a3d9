// The drill run's key waits. A signal that ends the program while the
// pupil is in a run (Ctrl+C or Ctrl+\ pressed by accident, the terminal
// gone, the program told to stop) must not lose the run: it writes the
// results file as ESC at that wait would, then lets the signal go on to
// end the program.
#pragma once

#include <string>

namespace zolm {

struct Program;

// Where in a drill run a key is awaited.
enum class DrillWait {
    answer,      // the answer entry: ESC writes the results file
    after_task,  // the after-task prompt: ESC blanks the last time, then writes
    summary,     // the run summary: the results file is already written
};

// Wait for the next key at `wait`. On a signal that ends the program the
// results are saved as ESC at `wait` would save them, and the Signalled is
// rethrown.
std::string drill_key(Program& p, DrillWait wait);

}  // namespace zolm
