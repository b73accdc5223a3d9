/*
 * Thin calls that join the platform, the clock and text helpers and the screen grid, with all
 * state held in the Console passed in.
 */
#include "grid/console.hpp"

#include "grid/cp437.hpp"
#include "text/clock.hpp"
#include "text/numbers.hpp"

namespace zolm {

Key console_key(Console& c) { return c.platform.wait_key(c.screen); }

Key console_new_key(Console& c) { return c.platform.wait_new_key(c.screen); }

float console_clock(Console& c) { return clock_seconds(c.platform.local_time()); }

std::string console_date(Console& c) { return date_text(c.platform.local_time()); }

std::string console_time(Console& c) { return time_text(c.platform.local_time()); }

void console_print(Console& c, std::string_view utf8, bool line_end) {
    // Converting first matters because the screen counts one byte as one cell: "ä" is two bytes in
    // UTF-8 but one in code page 437, so unconverted text would upset the fit rule.
    screen_print(c.screen, cp437(utf8), line_end);
}

void console_print_number(Console& c, float value) {
    screen_print(c.screen, number_print_text(value), false);
}

void console_print_picture(Console& c, std::string_view picture, float value) {
    screen_write(c.screen, number_picture(picture, value));
}

void console_locate(Console& c, int row, int column) { screen_locate(c.screen, row, column); }

void console_colour(Console& c, int fg, int bg) { screen_set_colour(c.screen, fg, bg); }

void console_clear(Console& c) { screen_clear(c.screen); }

}  // namespace zolm
