// A raised error: a numbered fault that cannot be handled where it happens
// (a screen position or colour out of range), which goes up to the top
// loop and ends the program with its report. File failures are no such
// errors: the file channel returns them. Every layer may raise one, the
// grid too, so the type lives on the ground floor.
#pragma once

namespace zolm {

// A numbered error raised by the console.
struct Error {
    int number;
};

// Raise error `number`; never returns.
[[noreturn]] void raise_error(int number);

}  // namespace zolm
