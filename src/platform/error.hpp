// The German message text of each error number the console and file
// services raise.
#pragma once

#include <string_view>

namespace zolm {

// The German message text that belongs to an error number (UTF-8), or an
// empty view for a number without one.
std::string_view error_message(int number);

}  // namespace zolm
