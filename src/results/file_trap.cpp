#include "results/file_trap.hpp"

#include <string>

#include "platform/console.hpp"

namespace zolm {

namespace {

// Show in red on row 25 that a key is awaited, and wait for one typed from
// now on; then the screen is as before the prompt.
void file_trap_await_key(Console& c) {
    const Screen before = c.screen;
    screen_locate(c.screen, 25, 26);
    screen_set_colour(c.screen, kRed, kLightGrey);
    screen_print_text(c.screen, "Taste drücken...");
    console_new_key(c);
    c.screen = before;
}

}  // namespace

void file_trap_arm(FileTrap& t) {
    t.armed = true;
    t.message_read = false;
}

void file_trap_write_protected(Console& c, FileTrap& t) {
    const std::string blanks(23, ' ');
    screen_set_colour(c.screen, kLightBlue, kLightGrey);
    screen_locate(c.screen, 25, 3);
    screen_print_text(c.screen, blanks);
    screen_print_text(c.screen, "Datenträger ist schreibgeschützt !");
    screen_print_text(c.screen, blanks);
    // The message must be read before the routine goes on and draws over it,
    // once per file routine.
    if (!t.message_read) {
        file_trap_await_key(c);
        t.message_read = true;
    }
}

}  // namespace zolm
