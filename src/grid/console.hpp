// The console services: the text screen, the keyboard, the clock and
// calendar, and the random generator, over the platform.
#pragma once

#include <string>
#include <string_view>

#include "grid/screen.hpp"
#include "platform/platform.hpp"
#include "text/random.hpp"

namespace zolm {

struct Console {
    explicit Console(Platform& p) : platform(p) {}
    Platform& platform;
    Screen screen;
    Random random;
};

// Wait for the next key.
Key console_key(Console& c);

// Wait for a key typed from now on; keys typed earlier stay queued.
Key console_new_key(Console& c);

// Clock reading: seconds since midnight, single precision.
float console_clock(Console& c);

// Date text "MM-DD-YYYY" and time text "HH:MM:SS" of now.
std::string console_date(Console& c);
std::string console_time(Console& c);

// Print a UTF-8 program text (converted to code page 437) with or without
// a line end.
void console_print(Console& c, std::string_view utf8, bool line_end = false);

// Print `value` as a plain number (sign, digits, a blank), fit rule included.
void console_print_number(Console& c, float value);

// Print `value` with `picture`, character by character without the fit rule.
void console_print_picture(Console& c, std::string_view picture, float value);

// Shorthands for the screen operations.
void console_locate(Console& c, int row, int column);
void console_colour(Console& c, int fg, int bg);
void console_clear(Console& c);

}  // namespace zolm
