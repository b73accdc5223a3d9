// A raised error: the console and file services never return failures,
// they raise a numbered error that the one handler (the file error trap,
// or the top loop when the trap is not armed) decides about. Every layer
// may raise one, the grid too, so the type lives on the ground floor.
#pragma once

namespace zolm {

// A numbered error raised by the console or file services.
struct Error {
    int number;
};

// Raise error `number`; never returns.
[[noreturn]] void raise_error(int number);

}  // namespace zolm
