/*
 * Turns the failures of the results writer, the viewer and the grid into the Next that control
 * goes on with. Error 53 from the viewer waits for a key and leads back to the start; other error
 * numbers end the program with next_end(1) and a report. A signal that arrives during a wait goes
 * ahead of both.
 */
#include "control/error_trap.hpp"

#include <string>

#include "control/program.hpp"
#include "platform/console.hpp"
#include "platform/error.hpp"
#include "results/results_viewer.hpp"
#include "text/numbers.hpp"

namespace zolm {

namespace {

// Error 53: report that there are no results yet, reset, start over.
Next trap_no_results(Program& p) {
    Screen& s = p.console.screen;
    screen_locate(s, 16, 13);
    screen_set_colour(s, kMagenta, kLightGrey);
    screen_print_text(s, " ... es sind noch keine Ergebnisse vorhanden ... ");
    screen_set_colour(s, kRed, kLightGrey);
    screen_print_text(s, "Taste drücken...", true);
    screen_set_colour(s, kBlack, kLightGrey);
    // A signal here ends the program before the files are closed or the program is reset.
    if (const KeyEvent event = console_key(p.console); event_ends(event))
        return next_end_signal(event.signal);
    screen_clear(s);
    // The close comes before the reset, and its failure ends the program instead of starting over.
    if (const FileStatus closed = file_close_all(p.files); !closed.ok())
        return next_end(1, error_report(closed.error));
    program_reset(p);
    return next_start_over();
}

// Any other number: report it and end the program. A results file still
// being written is incomplete: the old one stays.
Next trap_unhandled(Program& p, int number) {
    Screen& s = p.console.screen;
    file_discard_all(p.files);
    screen_clear(s);
    const std::string head = "Nicht abgefangener Fehler: Nr.:";
    const std::string tail = ";   bitte melden ...";
    screen_print_text(s, head);
    // number_print_text brings its own blanks, 70 giving " 70 "; the report below adds them by
    // hand.
    screen_print(s, number_print_text(number), false);
    screen_print_text(s, tail, true);
    std::string report = head + " " + std::to_string(number) + " " + tail;
    const std::string_view message = error_message(number);
    if (!message.empty()) report += " (" + std::string(message) + ")";
    return next_end(1, report);
}

}  // namespace

std::string error_report(int number) {
    // Without a message text the report stays at the number, as in "Fehler 70".
    std::string report = "Fehler " + std::to_string(number);
    const std::string_view message = error_message(number);
    if (!message.empty()) report += ": " + std::string(message);
    return report;
}

Next trap_save_failed(Program& p, int error) { return trap_unhandled(p, error); }

Next trap_after_viewer(Program& p, ViewerOutcome viewed) {
    switch (viewed.end) {
    case ViewerEnd::shown: break;
    case ViewerEnd::no_results: return trap_no_results(p);
    case ViewerEnd::failed: return trap_unhandled(p, viewed.error);
    case ViewerEnd::ended: return next_end_signal(viewed.signal);
    }
    return next_start_over();
}

Next trap_grid_error(Program& p, int number) {
    // Discarded, not closed, as in trap_unhandled, so that an unfinished results file does not
    // replace the old one.
    file_discard_all(p.files);
    const std::string report = error_report(number);
    screen_clear(p.console.screen);
    screen_print_text(p.console.screen, report, true);
    return next_end(1, report);
}

}  // namespace zolm
