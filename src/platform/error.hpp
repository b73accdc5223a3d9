// A raised error: the console and file services never return failures,
// they raise a numbered error that the one handler (the file error trap,
// or the top loop when the trap is not armed) decides about.
#pragma once

#include <string_view>

namespace zolm {

// A numbered error raised by the console or file services.
struct Error {
    int number;
};

// Raise error `number`; never returns.
[[noreturn]] void raise_error(int number);

// The German message text that belongs to an error number (UTF-8), or an
// empty view for a number without one.
std::string_view error_message(int number);

}  // namespace zolm
