// The file error trap's part inside the file routines: the results file
// writer and viewer run their work as numbered steps, and arm the trap
// before they open the file. Error 70 (a write-protected medium, a lock)
// is reported on the screen and the routine goes on with its next step;
// every other error ends the routine and goes up to control, which decides
// (control/error_trap.hpp). Once armed the trap stays armed until control
// resets the program.
#pragma once

#include <utility>

#include "platform/error.hpp"

namespace zolm {

struct Console;

struct FileTrap {
    bool armed = false;
    bool message_read = false;  // the 70 message of this file routine had its key
};

// Arm the trap before a file routine; arming an armed trap leaves it armed
// and lets the routine's first 70 message wait for a key again.
void file_trap_arm(FileTrap& t);

// Report error 70 on the screen: the light blue message near the bottom,
// and in the first report of a routine a wait for a key typed after it.
void file_trap_write_protected(Console& c, FileTrap& t);

// Run one numbered step of a file routine: true when it went through,
// false when it failed with error 70 and the routine is to go on with its
// next step. Every other error goes on up.
template <class Step>
bool file_step(Console& c, FileTrap& t, Step&& step) {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const Error& e) {
        if (e.number != 70 || !t.armed) throw;
        file_trap_write_protected(c, t);
        return false;
    }
}

}  // namespace zolm
