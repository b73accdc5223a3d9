// The answer entry: one or two digits typed into the answer box, ended by
// itself when as many digits are typed as the correct answer has, or early
// by Enter; Backspace starts afresh and ESC abandons the drill run.
#pragma once

#include <string>
#include <string_view>

namespace zolm {

struct Program;

// True when `key` is a single digit from `low` to '9' (two-character keys
// never are).
bool answer_is_digit(std::string_view key, char low);

// Collect the answer to the current task and leave it at row 15, column 35.
// On ESC the results file is written and the program starts over.
std::string answer_entry(Program& p);

}  // namespace zolm
