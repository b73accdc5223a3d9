// The one rule of the results file routines for a failed file step: error
// 70 (a write-protected medium, a lock) is reported on the screen and the
// routine goes on with its next step; any other error ends the routine,
// which returns it to control (control/error_trap.hpp). When the wait at
// a report brings the end of the program, the routine does no more and
// returns that end.
#pragma once

#include "platform/key.hpp"

namespace zolm {

struct Console;

// The 70 reports of one call of a file routine.
struct ProtectedReports {
    bool key_taken = false;  // the first report waited for its key
    Ending ending;           // the end of the program that its wait brought
};

// Returns 0 when the step went through (`error` 0) or failed with 70, which
// is reported: the light blue message near the bottom and, the first time
// in this routine, a wait for a key typed after it, which may bring the end
// of the program into `reports`. Returns any other error number as it is.
int results_go_on(Console& c, ProtectedReports& reports, int error);

}  // namespace zolm
