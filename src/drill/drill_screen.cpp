// Layout: task box rows 7 to 9 from column 30 (task text at 8/32), answer
// box rows 14 to 16 from column 32 (typed digits at 15/35), feedback from
// 15/40, summary rows 17 to 21 from column 3, status bar rows 23 to 25.
#include "drill/drill_screen.hpp"

#include <string>

#include "grid/console.hpp"
#include "drill/drill_state.hpp"
#include "drill/elapsed.hpp"

namespace zolm {

namespace {

constexpr float kStatusMiCap = 99.0f;

constexpr const char* kFirstHeader =
    " Lösungsdauer  │ Anzahl gelöster Aufgaben  │   Lösung   │ Abbruch mit │ ZOLM";
constexpr const char* kHeader =
    " Lösungsdauer  │ Anzahl gelöster Aufgaben  │   Lösung   │ Abbruch mit │";
constexpr const char* kFirstValueRow =
    "         Sek.  │                           │  eingeben  │    ESC      │ ";
constexpr const char* kValueRow =
    "         Sek.  │                           │  eingeben  │    ESC      │";

// Print `text` at (row, column) without a line end.
void screen_text_at(Console& c, int row, int column, const char* text) {
    console_locate(c, row, column);
    console_print(c, text);
}

// The solved count and the task count at row 25, column 25.
void drill_screen_solved(Console& c, const DrillState& d) {
    console_locate(c, 25, 25);
    console_print_picture(c, "###", static_cast<float>(d.solved_count));
    console_print(c, "/");
    console_print_picture(c, "##", static_cast<float>(d.task_count));
}

// The rule of row 23: 80 lower half blocks.
std::string status_rule() {
    std::string rule;
    for (int i = 0; i < kColumns; ++i) rule += "▄";
    return rule;
}

}  // namespace

void drill_screen_prepare(Console& c, const DrillState& d) {
    if (d.attempt_count == 0) {
        console_clear(c);
        return;
    }
    console_locate(c, 8, 31);
    console_print(c, std::string(9, ' '));
    console_locate(c, 15, 33);
    console_print(c, std::string(35, ' '));
}

void drill_screen_put_up(Console& c, const DrillState& d) {
    console_colour(c, kBlack, kLightGrey);
    screen_text_at(c, 7, 30, "┌─────────┐");
    screen_text_at(c, 8, 30, "│         │");
    screen_text_at(c, 9, 30, "└─────────┘");
    console_colour(c, kRed, kLightGrey);
    console_locate(c, 8, 32);
    console_print(c, d.tasks[static_cast<std::size_t>(d.current)].text);
    console_colour(c, kBlack, kLightGrey);
    screen_text_at(c, 14, 32, "┌─────┐");
    screen_text_at(c, 15, 32, "│     │");
    screen_text_at(c, 16, 32, "└─────┘");
}

void drill_screen_status_bar(Console& c, const DrillState& d) {
    console_locate(c, 23, 1);
    console_print(c, status_rule(), true);
    if (d.attempt_count == 1) {
        screen_text_at(c, 24, 1, kFirstHeader);
        screen_text_at(c, 25, 1, kFirstValueRow);
        console_print(c, d.version);
    } else {
        screen_text_at(c, 24, 1, kHeader);
    }
    screen_text_at(c, 25, 1, kValueRow);
    drill_screen_solved(c, d);
}

void drill_screen_feedback(Console& c, const DrillState& d, bool right) {
    if (right) {
        console_print(c, "richtig", true);
        return;
    }
    console_print(c, "falsch; richtig ist: ");
    console_print_number(c,
                         static_cast<float>(d.tasks[static_cast<std::size_t>(d.current)].answer));
    screen_line_end(c.screen);
}

void drill_screen_after_task(Console& c, DrillState& d) {
    console_locate(c, 25, 4);
    console_print_picture(c, "##.##", d.last_task_time);
    drill_screen_solved(c, d);
    screen_text_at(c, 24, 46, "weiter mit");
    screen_text_at(c, 25, 47, " ENTER  ");
    screen_text_at(c, 24, 72, "   MI ");
    if (d.solved_count > 0) {
        d.status_mi = run_average(d);
        if (d.status_mi > kStatusMiCap) d.status_mi = kStatusMiCap;
    }
    console_locate(c, 25, 72);
    console_print_picture(c, "####.## ", d.status_mi);
}

void drill_screen_blank_time(Console& c) { screen_text_at(c, 25, 1, "         "); }

void drill_screen_summary(Console& c, const DrillState& d) {
    const std::string blanks(79, ' ');
    console_locate(c, 24, 1);
    console_print(c, blanks);
    console_locate(c, 25, 1);
    console_print(c, blanks);
    screen_text_at(c, 17, 3, "Fertig!");
    console_colour(c, kBlack, kLightGrey);

    screen_text_at(c, 18, 3, "Gelöste Aufgaben:            ");
    console_print_picture(c, "### ", static_cast<float>(d.solved_count));
    console_print(c, "/");
    console_print_picture(c, "###", static_cast<float>(d.task_count));
    screen_line_end(c.screen);

    screen_text_at(c, 19, 3, "Anzahl Versuche:             ");
    console_print_picture(c, "###", static_cast<float>(d.attempt_count));
    screen_line_end(c.screen);

    screen_text_at(c, 20, 3, "Gesamtdauer:                 ");
    console_print_picture(c, "###.##", run_duration(d));
    console_print(c, " Sek.", true);

    // The summary's average is not capped, unlike the status bar's MI.
    const float average = run_average(d);
    screen_text_at(c, 21, 3, "Durchschnittl. Lösungsdauer: ");
    console_print_picture(c, "###.##", average);
    console_print(c, " Sek.   =   ZOLM-Index (MI):");
    console_colour(c, kMagenta, kLightGrey);
    console_print_picture(c, "####.##", average);
    screen_line_end(c.screen);
    console_colour(c, kBlack, kLightGrey);

    screen_text_at(c, 25, 30, "weiter mit < ");
    console_colour(c, kRed, kLightGrey);
    console_print(c, "ESC");
    console_colour(c, kBlack, kLightGrey);
    console_print(c, " >");
}

}  // namespace zolm
