#include "results/error_trap.hpp"

#include <string>

#include "control/program.hpp"
#include "grid/console.hpp"
#include "grid/cp437.hpp"

namespace zolm {

namespace {

// Show in red on row 25 that a key is awaited, and wait for one typed from
// now on; then the screen is as before the prompt.
void trap_await_key(Console& c) {
    const Screen before = c.screen;
    console_locate(c, 25, 26);
    console_colour(c, kRed, kLightGrey);
    console_print(c, "Taste drücken...");
    console_new_key(c);
    c.screen = before;
}

// Error 70: report the write-protected medium, then resume.
void trap_write_protected(Program& p) {
    Console& c = p.console;
    const std::string blanks(23, ' ');
    console_colour(c, kLightBlue, kLightGrey);
    console_locate(c, 25, 3);
    console_print(c, blanks);
    console_print(c, "Datenträger ist schreibgeschützt !");
    console_print(c, blanks);
    p.write_failure = 1;
    // The message must be read before the routine goes on and draws over it,
    // once per file routine.
    if (!p.trap.message_read) {
        trap_await_key(c);
        p.trap.message_read = true;
    }
    p.trap.error_number = 0;
    p.trap.handling = false;
}

// Error 53: report that there are no results yet, reset, start over.
[[noreturn]] void trap_no_results(Program& p) {
    Console& c = p.console;
    console_locate(c, 16, 13);
    console_colour(c, kMagenta, kLightGrey);
    console_print(c, " ... es sind noch keine Ergebnisse vorhanden ... ");
    console_colour(c, kRed, kLightGrey);
    console_print(c, "Taste drücken...", true);
    console_colour(c, kBlack, kLightGrey);
    console_key(c);
    console_clear(c);
    try {
        file_close_all(p.files);
    } catch (const Error& e) {
        throw ProgramEnd{1, error_report(e.number)};
    }
    program_reset(p);
    start_over();
}

// Any other number: report it and end the program.
[[noreturn]] void trap_unhandled(Program& p, int number) {
    Console& c = p.console;
    console_clear(c);
    const std::string head = "Nicht abgefangener Fehler: Nr.:";
    const std::string tail = ";   bitte melden ...";
    console_print(c, head);
    console_print_number(c, static_cast<float>(number));
    console_print(c, tail, true);
    std::string report = head + " " + std::to_string(number) + " " + tail;
    const std::string_view message = error_message(number);
    if (!message.empty()) report += " (" + std::string(message) + ")";
    throw ProgramEnd{1, report};
}

}  // namespace

void trap_arm(Program& p) {
    p.trap.armed = true;
    p.trap.message_read = false;
}

std::string error_report(int number) {
    std::string report = "Fehler " + std::to_string(number);
    const std::string_view message = error_message(number);
    if (!message.empty()) report += ": " + std::string(message);
    return report;
}

void trap_enter(Program& p, const Error& e) {
    if (!p.trap.armed || p.trap.handling) {
        Console& c = p.console;
        const std::string report = error_report(e.number);
        console_clear(c);
        console_print(c, report, true);
        throw ProgramEnd{1, report};
    }
    p.trap.handling = true;
    p.trap.error_number = e.number;
    if (e.number == 70) {
        trap_write_protected(p);
        return;
    }
    if (e.number == 53) trap_no_results(p);
    trap_unhandled(p, e.number);
}

}  // namespace zolm
