// The program's version, as the first task's status bar and the last line
// of the results file name it.
#pragma once

#include <string_view>

namespace zolm {

inline constexpr std::string_view kProgramVersion = "V 1.0a";

}  // namespace zolm
