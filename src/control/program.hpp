// The program: the console, the drill state and the file channel, and the
// one loop at the top to which every activity returns.
//
// Each activity returns what comes next: the start step again, or the end
// of the program. program_run's loop is the only place that starts over,
// so starting over any number of times never grows the call depth and
// leaves nothing of the abandoned activity behind.
#pragma once

#include <string>
#include <utility>

#include "control/practice.hpp"
#include "drill/drill_state.hpp"
#include "files/channel.hpp"
#include "platform/console.hpp"

namespace zolm {

struct FileLayer;
struct History;

struct Program {
    Program(Platform& platform, FileLayer& files);
    Console console;
    DrillState drill;
    FileChannel files;
    History* history = nullptr;  // the answer history, when one is kept
    PracticeOption practice;     // the practice round, when offered
    bool run_under_way = false;  // a drill run has begun and not yet ended
};

// How the program ends: its exit status, and a report (UTF-8, may be
// empty) that is printed again on the normal screen once the terminal is
// restored.
struct ProgramEnd {
    int status = 0;
    std::string report;
};

// What comes after an activity.
struct Next {
    bool end = false;  // false: the start step again
    ProgramEnd how;    // for the end
};

inline Next next_start_over() { return {}; }
inline Next next_end(int status, std::string report = {}) {
    return {true, {status, std::move(report)}};
}
// The end for an ending signal: status 128 plus the signal, no report.
inline Next next_end_signal(int signal) { return next_end(128 + signal); }

// Run the program until it ends; returns how it ended.
ProgramEnd program_run(Program& p);

// Save the run under way as ESC would save it now, and let it go on: the
// page's answer to being hidden, closed or reloaded in the middle of a
// run, where a terminal would get a hang-up. Nothing without a run under
// way; its end saves it whole as before.
void program_save_run_so_far(Program& p);

// Set every variable of the program back to its start value (the reset of
// the missing-results path): drill state, status MI value, random state.
void program_reset(Program& p);

}  // namespace zolm
