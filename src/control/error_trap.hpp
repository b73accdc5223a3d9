// The file error trap's decisions: where a numbered error ends up when it
// is not the 70 that a file routine goes on after (results/file_trap.hpp).
// Error 53 (no results file yet) is reported, and after a key the program
// is reset and starts over; every other number ends the program with a
// report. An error that no armed trap takes ends the program with the
// number and its message text.
#pragma once

#include <string>

#include "platform/error.hpp"

namespace zolm {

struct Next;
struct Program;

// What comes after error `e` reached the top of the program.
Next trap_handle(Program& p, const Error& e);

// The report for an error that no trap takes (UTF-8).
std::string error_report(int number);

}  // namespace zolm
