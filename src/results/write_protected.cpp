#include "results/write_protected.hpp"

#include <string>

#include "platform/console.hpp"

namespace zolm {

namespace {

// Show in red on row 25 that a key is awaited, and wait for one typed from
// now on; then the screen is as before the prompt.
Ending protected_await_key(Console& c) {
    const Screen before = c.screen;
    screen_locate(c.screen, 25, 26);
    screen_set_colour(c.screen, kRed, kLightGrey);
    screen_print_text(c.screen, "Taste drücken...");
    const Ending ending = ending_of(console_new_key(c));
    c.screen = before;
    return ending;
}

// Report error 70 on the screen.
void protected_report(Console& c, ProtectedReports& reports) {
    const std::string blanks(23, ' ');
    screen_set_colour(c.screen, kLightBlue, kLightGrey);
    screen_locate(c.screen, 25, 3);
    screen_print_text(c.screen, blanks);
    screen_print_text(c.screen, "Datenträger ist schreibgeschützt !");
    screen_print_text(c.screen, blanks);
    // The message must be read before the routine goes on and draws over it,
    // once per file routine.
    if (!reports.key_taken) {
        reports.ending = protected_await_key(c);
        reports.key_taken = true;
    }
}

}  // namespace

int results_go_on(Console& c, ProtectedReports& reports, int error) {
    if (error != 70) return error;
    protected_report(c, reports);
    return 0;
}

}  // namespace zolm
