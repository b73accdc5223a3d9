// The answer entry: one or two digits typed into the answer box, ended by
// itself when as many digits are typed as the correct answer has, or early
// by Enter; Backspace starts afresh and ESC leaves the drill run.
#pragma once

#include <string>

#include "platform/key.hpp"

namespace zolm {

struct Console;
struct DrillState;

// What the answer entry brought.
struct Answer {
    enum class Kind { typed, esc, end } kind = Kind::typed;
    std::string typed;  // for typed: the digits
    int signal = 0;     // for end: the ending signal
};

// Collect the answer to the current task of `d` and leave it at row 15,
// column 35; ESC, or the end of the program, leaves it without an answer.
[[nodiscard]] Answer answer_entry(Console& c, const DrillState& d);

}  // namespace zolm
