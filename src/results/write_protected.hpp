// The one rule of the results file routines for a failed file step: error
// 70 (a write-protected medium, a lock) is reported on the screen and the
// routine goes on with its next step; any other error ends the routine,
// which returns it to control (control/error_trap.hpp).
#pragma once

namespace zolm {

struct Console;

// The 70 reports of one call of a file routine.
struct ProtectedReports {
    bool key_taken = false;  // the first report waited for its key
};

// Returns 0 when the step went through (`error` 0) or failed with 70, which
// is reported: the light blue message near the bottom and, the first time
// in this routine, a wait for a key typed after it. Returns any other error
// number as it is.
int results_go_on(Console& c, ProtectedReports& reports, int error);

}  // namespace zolm
