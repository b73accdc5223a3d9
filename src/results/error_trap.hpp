// The file error trap: the program's one error handler once the results
// file writer or viewer has armed it. Error 70 is reported and the failed
// routine goes on with its next step; error 53 is reported and the program
// is reset and starts over; every other number ends the program with a
// report. An error that reaches no trap (not armed, or already handling)
// ends the program with the number and its message text.
#pragma once

#include <string>
#include <utility>

#include "platform/error.hpp"

namespace zolm {

struct Program;

struct ErrorTrap {
    bool armed = false;
    bool handling = false;
    int error_number = 0;
    bool message_read = false;  // the 70 message of this file routine had its key
};

// Arm the trap before a file routine; arming an armed trap leaves it armed
// and lets the routine's first 70 message wait for a key again.
void trap_arm(Program& p);

// Hand a raised error to the trap. Returns only when the trap resumes:
// the caller then goes on with the step after the one that failed.
void trap_enter(Program& p, const Error& e);

// Run one numbered step of a file routine under the trap.
template <class Step>
void trap_step(Program& p, Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (const Error& e) {
        trap_enter(p, e);
    }
}

// The report for an error that no trap takes (UTF-8).
std::string error_report(int number);

}  // namespace zolm
