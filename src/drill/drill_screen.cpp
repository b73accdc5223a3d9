// Layout: task box rows 7 to 9 from column 30 (task text at 8/32), answer
// box rows 14 to 16 from column 32 (typed digits at 15/35), feedback from
// 15/40, a practice round's way to a missed task at 18/32, summary rows 17
// to 21 from column 3, status bar rows 23 to 25.
#include "drill/drill_screen.hpp"

#include <string>

#include "base/version.hpp"
#include "drill/drill_state.hpp"
#include "drill/run_figures.hpp"
#include "grid/screen.hpp"
#include "text/numbers.hpp"

namespace zolm {

namespace {

// The first task's rows carry two fields more than the later ones: the name from column 72 and,
// below it, a blank before the version.
constexpr const char* kFirstHeader =
    " Lösungsdauer  │ Anzahl gelöster Aufgaben  │   Lösung   │ Abbruch mit │ ZOLM";
// Ends at column 71, so reprinting it for a later task leaves the MI heading from column 72
// standing.
constexpr const char* kHeader =
    " Lösungsdauer  │ Anzahl gelöster Aufgaben  │   Lösung   │ Abbruch mit │";
constexpr const char* kFirstValueRow =
    "         Sek.  │                           │  eingeben  │    ESC      │ ";
constexpr const char* kValueRow =
    "         Sek.  │                           │  eingeben  │    ESC      │";

// Print `value` with `picture` at the cursor.
void drill_screen_picture(Screen& s, std::string_view picture, float value) {
    screen_write(s, number_picture(picture, value));
}

// The solved count and the task count at row 25, column 25.
void drill_screen_solved(Screen& s, const DrillState& d) {
    // The count fills columns 25 to 27, the slash 28 and the task count 29 and 30, inside the
    // bar's second field (columns 17 to 43).
    screen_locate(s, 25, 25);
    drill_screen_picture(s, "###", static_cast<float>(d.solved_count));
    screen_print_text(s, "/");
    drill_screen_picture(s, "##", static_cast<float>(d.task_count));
}

// The rule of row 23: 80 lower half blocks.
std::string status_rule() {
    std::string rule;
    // The block is several bytes in UTF-8, so it is appended as a string; a fill with a single
    // char could not build the rule.
    for (int i = 0; i < kColumns; ++i) rule += "▄";
    return rule;
}

}  // namespace

// Must be called before the attempt count goes up: 0 here means the first task, while the status
// bar, drawn after the increment, tests for 1.
void drill_screen_prepare(Screen& s, const DrillState& d) {
    if (d.attempt_count == 0) {
        screen_clear(s);
        return;
    }
    screen_locate(s, 8, 31);
    screen_print_text(s, std::string(9, ' '));
    // Blanks columns 33 to 67, which takes the typed digits, the feedback and also the answer
    // box's right border in column 38; drill_screen_put_up draws that border again.
    screen_locate(s, 15, 33);
    screen_print_text(s, std::string(35, ' '));
    // Only a practice round writes a hint to row 18, so a task set has nothing to blank there.
    if (!d.plan.empty()) {
        screen_locate(s, 18, 32);
        screen_print_text(s, std::string(48, ' '));
    }
}

// Reads the working text, so the task must be chosen and its factors exchanged before this call.
// The box goes first because its middle row is blanks that would wipe the text; the 7 characters
// then fill columns 32 to 38, one blank inside each border.
void drill_screen_put_up(Screen& s, const DrillState& d) {
    screen_set_colour(s, kBlack, kLightGrey);
    screen_print_at(s, 7, 30, "┌─────────┐");
    screen_print_at(s, 8, 30, "│         │");
    screen_print_at(s, 9, 30, "└─────────┘");
    screen_set_colour(s, kRed, kLightGrey);
    screen_locate(s, 8, 32);
    screen_print_text(s, drill_task(d, d.current).text);
    screen_set_colour(s, kBlack, kLightGrey);
    screen_print_at(s, 14, 32, "┌─────┐");
    screen_print_at(s, 15, 32, "│     │");
    screen_print_at(s, 16, 32, "└─────┘");
}

void drill_screen_clear_answer(Screen& s) {
    screen_locate(s, 15, 32);
    screen_print_text(s, "│     │", true);
}

// Later tasks rewrite only columns 1 to 71, so the MI of the last prompt stays in view during the
// next task.
void drill_screen_status_bar(Screen& s, const DrillState& d) {
    screen_locate(s, 23, 1);
    screen_print_text(s, status_rule(), true);
    if (d.attempt_count == 1) {
        screen_print_at(s, 24, 1, kFirstHeader);
        screen_print_at(s, 25, 1, kFirstValueRow);
        screen_print_text(s, kProgramVersion);
    } else {
        screen_print_at(s, 24, 1, kHeader);
    }
    // Blanks the old task time and solved count and puts "eingeben" back over "ENTER", so the
    // count has to be printed after it. On the first task it repeats the same cells and stops
    // short of the version.
    screen_print_at(s, 25, 1, kValueRow);
    drill_screen_solved(s, d);
}

// Prints from wherever the cursor stands; drill_check places it at 15/40 just before.
void drill_screen_feedback(Screen& s, const DrillState& d, bool right) {
    if (right) {
        screen_print_text(s, "richtig", true);
        return;
    }
    screen_print_text(s, "falsch; richtig ist: ");
    screen_print(s, number_print_text(drill_task(d, d.current).answer), false);
    screen_line_end(s);
    const std::string& way = drill_task(d, d.current).way;
    // drill_screen_prepare blanks 48 cells from here, columns 32 to 79. The prefix takes 6, which
    // leaves 42 for the way if it is to vanish whole before the next task.
    if (!d.plan.empty() && !way.empty()) screen_print_at(s, 18, 32, "Tipp: " + way);
}

void drill_screen_after_task(Screen& s, const DrillState& d) {
    screen_locate(s, 25, 4);
    // Five places, columns 4 to 8, are enough because drill_check caps the time at 99.
    drill_screen_picture(s, "##.##", d.last_task_time);
    drill_screen_solved(s, d);
    // These two texts cover "Lösung" and "eingeben" in the third field without touching its
    // borders in columns 44 and 57.
    screen_print_at(s, 24, 46, "weiter mit");
    screen_print_at(s, 25, 47, " ENTER  ");
    // Heading and value start in column 72, over the name and version that the first task put
    // there.
    screen_print_at(s, 24, 72, "   MI ");
    screen_locate(s, 25, 72);
    drill_screen_picture(s, "####.## ", d.status_mi);
}

// Nine blanks reach just up to "Sek." in column 10, which stays.
void drill_screen_blank_time(Screen& s) { screen_print_at(s, 25, 1, "         "); }

// Needs the run end time, which drill_run reads before calling this. Rows 17 to 21 are free by
// then: the last answer was right, and any earlier hint on row 18 was blanked when that task was
// prepared.
void drill_screen_summary(Screen& s, const DrillState& d) {
    const std::string blanks(79, ' ');
    screen_locate(s, 24, 1);
    screen_print_text(s, blanks);
    screen_locate(s, 25, 1);
    screen_print_text(s, blanks);
    screen_print_at(s, 17, 3, "Fertig!");
    screen_set_colour(s, kBlack, kLightGrey);

    // Each label of rows 18 to 21 is padded to 29 characters, so the figures all begin in column
    // 32; keep that width when changing a text.
    screen_print_at(s, 18, 3, "Gelöste Aufgaben:            ");
    drill_screen_picture(s, "### ", static_cast<float>(d.solved_count));
    screen_print_text(s, "/");
    drill_screen_picture(s, "###", static_cast<float>(d.task_count));
    screen_line_end(s);

    screen_print_at(s, 19, 3, "Anzahl Versuche:             ");
    drill_screen_picture(s, "###", static_cast<float>(d.attempt_count));
    screen_line_end(s);

    screen_print_at(s, 20, 3, "Gesamtdauer:                 ");
    drill_screen_picture(s, "###.##", run_duration(d));
    screen_print_text(s, " Sek.", true);

    // The summary's average is not capped, unlike the status bar's MI.
    const float average = run_average(d);
    screen_print_at(s, 21, 3, "Durchschnittl. Lösungsdauer: ");
    drill_screen_picture(s, "###.##", average);
    screen_print_text(s, " Sek.   =   ZOLM-Index (MI):");
    screen_set_colour(s, kMagenta, kLightGrey);
    drill_screen_picture(s, "####.##", average);
    screen_line_end(s);
    // Back to black before the prompt, since the colour set stays in force until the next change.
    screen_set_colour(s, kBlack, kLightGrey);

    // Names the one key that drill_summary_wait accepts; Enter does nothing here, unlike at the
    // after-task prompt.
    screen_print_at(s, 25, 30, "weiter mit < ");
    screen_set_colour(s, kRed, kLightGrey);
    screen_print_text(s, "ESC");
    screen_set_colour(s, kBlack, kLightGrey);
    screen_print_text(s, " >");
}

}  // namespace zolm
