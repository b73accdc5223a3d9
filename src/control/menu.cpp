// The start step, the main menu and its two sub-menus.
//
// Every screen is black on light grey with the key of each label in red.
// Each label's "<" stands in column 14 and its ">" in column 18.
#include "control/menu.hpp"

#include <optional>
#include <string>

#include "control/error_trap.hpp"
#include "control/practice.hpp"
#include "control/program.hpp"
#include "drill/drill_run.hpp"
#include "drill/practice_tasks.hpp"
#include "drill/task_catalogue.hpp"
#include "history/history.hpp"
#include "info/info_pages.hpp"
#include "platform/console.hpp"
#include "results/results_file.hpp"
#include "results/results_viewer.hpp"

namespace zolm {

namespace {

constexpr std::string_view kEscLabel = "ESC";

// Reset the drill state for a new run: counters and per-task solved flags
// and times.
void start_reset(DrillState& d) {
    d.task_count = 0;
    d.solved_count = 0;
    d.attempt_count = 0;
    d.total_time = 0;
    for (Task& t : d.tasks) {
        t.solved = false;
        t.solving_time = 0;
    }
}

// Set the screen up: window rows 1 to 25, then all of it light grey.
void start_screen(Console& c) {
    screen_set_window(c.screen, 1, kRows);
    screen_clear(c.screen);
    screen_set_colour(c.screen, kBlack, kLightGrey);
    screen_clear(c.screen);
}

// A row of plain black text at (row, 8), with a line end.
void menu_text_row(Console& c, int row, std::string_view text) {
    screen_locate(c.screen, row, 8);
    screen_print_text(c.screen, text, true);
}

// A key label row at (row, 8).
void menu_label_row(Console& c, int row, std::string_view key, std::string_view after) {
    screen_locate(c.screen, row, 8);
    screen_print_label(c.screen, key == kEscLabel ? "      <" : "      < ", key, after);
}

// Print 77 blanks with a line end at column 1 of each row from..to.
void menu_blank_rows(Console& c, int from, int to) {
    for (int row = from; row <= to; ++row) {
        screen_locate(c.screen, row, 1);
        screen_print_text(c.screen, std::string(77, ' '), true);
    }
}

// The task set rows of one sub-menu, from `first_row` down.
void menu_set_rows(Console& c, SubMenu menu, int first_row) {
    int row = first_row;
    for (const TaskSet& s : task_sets()) {
        if (s.sub_menu != menu) continue;
        menu_label_row(c, row++, std::string_view(&s.key, 1), s.menu_text);
    }
}

// What comes after a loop that was left as `e` says: the end of the
// program for its signal, else the start step.
Next menu_next(Ending e) { return ending_ends(e) ? next_end_signal(e.signal) : next_start_over(); }

// A drill run has ended: save it (nothing is written without a right
// answer), then wait at the summary of a complete run, or end the program
// for the signal that interrupted it.
Next menu_after_run(Program& p, RunOutcome run) {
    // A run that an error of the grid ended is not saved: the program ends with the error.
    if (p.console.screen.error != 0) return next_end(1);
    const WriterOutcome saved = results_file_write(p.console, p.drill, p.files);
    if (saved.error != 0) return trap_save_failed(p, saved.error);
    if (ending_ends(saved.ending)) return menu_next(saved.ending);
    switch (run.end) {
    case RunEnd::complete: return menu_next(drill_summary_wait(p.console));
    case RunEnd::aborted: break;
    case RunEnd::interrupted: return next_end_signal(run.signal);
    }
    return next_start_over();
}

// Run the drill on what is loaded; meanwhile it is the program's run under way.
RunOutcome menu_run(Program& p) {
    p.run_under_way = true;
    const RunOutcome run = drill_run(p.console, p.drill, p.history);
    p.run_under_way = false;
    return run;
}

// Wait for a set key of `menu` (ESC goes back), load that set and run it.
Next menu_choose_set(Program& p, SubMenu menu) {
    for (;;) {
        const KeyEvent event = console_key(p.console);
        if (event_ends(event)) return next_end_signal(event.signal);
        const Key key = event.key;
        if (key == kKeyEsc) return next_start_over();
        if (key.scan != 0) continue;
        if (const TaskSet* set = task_set_find(menu, key.ch)) {
            task_set_load(p.drill, *set);
            return menu_after_run(p, menu_run(p));
        }
    }
}

// Put a practice round together from the pupil's history and run it. A
// round always has its places: every fact has one by need.
Next menu_practice(Program& p) {
    Console& c = p.console;
    // The history of the folder, also when none is being kept.
    const std::string history = p.history != nullptr ? p.history->path : std::string(kHistoryFile);
    const learning::PupilModel model = practice_model(p.files.layer, history, p.history);
    random_reseed(c.random, console_clock(c));
    const learning::PracticeRound round =
        practice_round_of(model, c.platform.local_time(), p.practice, c.random);
    round_load(p.drill, round);
    return menu_after_run(p, menu_run(p));
}

// The multiplication sub-menu, drawn over the main menu.
Next menu_multiplication(Program& p) {
    Console& c = p.console;
    screen_set_colour(c.screen, kBlack, kLightGrey);
    menu_blank_rows(c, 8, 11);
    menu_set_rows(c, SubMenu::multiplication, 9);
    menu_blank_rows(c, 14, 23);
    menu_label_row(c, 14, kEscLabel, ">                 zurück");
    return menu_choose_set(p, SubMenu::multiplication);
}

// The division sub-menu, drawn over the main menu.
Next menu_division(Program& p) {
    Console& c = p.console;
    screen_set_colour(c.screen, kBlack, kLightGrey);
    menu_blank_rows(c, 8, 23);
    menu_set_rows(c, SubMenu::division, 10);
    menu_label_row(c, 14, kEscLabel, ">                   zurück");
    return menu_choose_set(p, SubMenu::division);
}

// Draw the main menu screen, with the practice round's entry when it is
// offered.
void menu_main_draw(Console& c, bool practice) {
    menu_text_row(c, 4, "ZOLM");
    menu_text_row(c, 5, "Rechnen im Zahlenraum bis 100");
    menu_text_row(c, 8, "      Auswahl:");
    menu_label_row(c, 10, "0", " >   Info");
    menu_label_row(c, 11, "1", " >   Malnehmen");
    menu_label_row(c, 12, "2", " >   Teilen");
    menu_label_row(c, 14, "E", " >   Ergebnis ansehen");
    if (practice) menu_label_row(c, 16, "3", " >   Üben");
    menu_label_row(c, 19, kEscLabel, ">   Ende");
}

}  // namespace

Next start_step(Program& p) {
    start_reset(p.drill);
    start_screen(p.console);
    menu_main_draw(p.console, p.practice.offered);
    for (;;) {
        const KeyEvent event = console_key(p.console);
        if (event_ends(event)) return next_end_signal(event.signal);
        const Key key = event.key;
        if (key == key_char('0')) return menu_next(info_pages_show(p.console, kResultsFile));
        if (key == key_char('1')) return menu_multiplication(p);
        if (key == key_char('2')) return menu_division(p);
        if (key == key_char('3') && p.practice.offered) return menu_practice(p);
        if (key == key_char('E') || key == key_char('e')) {
            return trap_after_viewer(p, results_viewer_run(p.console, p.files, kResultsFile));
        }
        if (key == kKeyEsc) {
            screen_clear(p.console.screen);
            screen_set_colour(p.console.screen, kBlack, kLightGrey);
            screen_clear(p.console.screen);
            return next_end(0);
        }
    }
}

}  // namespace zolm
