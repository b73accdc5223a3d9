// The answer entry: one or two digits typed into the answer box, ended by
// itself when as many digits are typed as the correct answer has, or early
// by Enter; Backspace starts afresh and ESC leaves the drill run.
#pragma once

#include <optional>
#include <string>

namespace zolm {

struct Console;
struct DrillState;

// Collect the answer to the current task of `d` and leave it at row 15,
// column 35; no answer when the pupil pressed ESC.
std::optional<std::string> answer_entry(Console& c, const DrillState& d);

}  // namespace zolm
