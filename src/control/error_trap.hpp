// The file error trap: what control does with the failures that the
// results writer and viewer return (they report error 70 themselves and go
// on, see results/write_protected.hpp). No results file yet (53) is
// reported, and after a key the program is reset and starts over; every
// other number ends the program with a report. An error that the grid
// noted (a fault the program cannot go on after) ends it with the number
// and its message text.
#pragma once

#include <string>

namespace zolm {

struct Next;
struct Program;
struct ViewerOutcome;

// What comes after the results writer ended with error `error` (not 0).
Next trap_save_failed(Program& p, int error);

// What comes after the results viewer ended as `viewed`.
Next trap_after_viewer(Program& p, ViewerOutcome viewed);

// What comes after the grid noted error `number`.
Next trap_grid_error(Program& p, int number);

// The report for an error that the trap does not take (UTF-8).
std::string error_report(int number);

}  // namespace zolm
