// The start step, the main menu and its two sub-menus.
//
// Every screen is black on light grey with the key of each label in red.
// Each label's "<" stands in column 14 and its ">" in column 18.
#include "control/menu.hpp"

#include "grid/console.hpp"
#include "control/program.hpp"
#include "drill/drill_run.hpp"
#include "drill/task_catalogue.hpp"
#include "info/info_pages.hpp"
#include "results/results_viewer.hpp"

namespace zolm {

namespace {

constexpr std::string_view kEsc = "\x1b";

// Step 1 and 2 of the start step: counters, flags and per-task fields.
void start_reset(DrillState& d) {
    d.task_count = 0;
    d.solved_count = 0;
    d.attempt_count = 0;
    d.total_time = 0;
    d.finished = 0;
    d.division = 0;
    for (Task& t : d.tasks) {
        t.solved = 0;
        t.solving_time = 0;
    }
    d.version = "V 1.0a";
    d.results_file = "ZOLM.TXT";
}

// Step 3: text mode, 80 x 25, window rows 1 to 25, all light grey.
void start_screen(Console& c) {
    screen_set_window(c.screen, 1, kRows);
    console_clear(c);
    console_colour(c, kBlack, kLightGrey);
    console_clear(c);
}

// A row of plain black text at (row, 8), with a line end.
void menu_text_row(Console& c, int row, std::string_view text) {
    console_locate(c, row, 8);
    console_print(c, text, true);
}

// A key label row at (row, 8).
void menu_label_row(Console& c, int row, std::string_view key, std::string_view after) {
    console_locate(c, row, 8);
    menu_label(c, key == kEsc ? "      <" : "      < ", key == kEsc ? "ESC" : key, after);
}

// Print 77 blanks with a line end at column 1 of each row from..to.
void menu_blank_rows(Console& c, int from, int to) {
    for (int row = from; row <= to; ++row) {
        console_locate(c, row, 1);
        console_print(c, std::string(77, ' '), true);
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

// Wait for a set key of `menu` (ESC starts over), load it and run it.
[[noreturn]] void menu_choose_set(Program& p, SubMenu menu) {
    for (;;) {
        const std::string key = console_key(p.console);
        if (key == kEsc) start_over();
        if (key.size() != 1) continue;
        if (const TaskSet* set = task_set_find(menu, key[0])) {
            task_set_load(p.drill, *set);
            drill_run(p);
        }
    }
}

// The multiplication sub-menu, drawn over the main menu.
[[noreturn]] void menu_multiplication(Program& p) {
    Console& c = p.console;
    console_colour(c, kBlack, kLightGrey);
    menu_blank_rows(c, 8, 11);
    console_colour(c, kBlack, kLightGrey);
    menu_set_rows(c, SubMenu::multiplication, 9);
    menu_blank_rows(c, 14, 23);
    menu_label_row(c, 14, kEsc, ">                 zurück");
    menu_choose_set(p, SubMenu::multiplication);
}

// The division sub-menu, drawn over the main menu.
[[noreturn]] void menu_division(Program& p) {
    Console& c = p.console;
    p.drill.division = 1;
    console_colour(c, kBlack, kLightGrey);
    menu_blank_rows(c, 8, 23);
    menu_set_rows(c, SubMenu::division, 10);
    menu_label_row(c, 14, kEsc, ">                   zurück");
    menu_choose_set(p, SubMenu::division);
}

// Draw the main menu screen.
void menu_main_draw(Console& c) {
    menu_text_row(c, 4, "ZOLM");
    menu_text_row(c, 5, "Rechnen im Zahlenraum bis 100");
    menu_text_row(c, 8, "      Auswahl:");
    menu_label_row(c, 10, "0", " >   Info");
    menu_label_row(c, 11, "1", " >   Malnehmen");
    menu_label_row(c, 12, "2", " >   Teilen");
    menu_label_row(c, 14, "E", " >   Ergebnis ansehen");
    menu_label_row(c, 19, kEsc, ">   Ende");
}

}  // namespace

void menu_label(Console& c, std::string_view before, std::string_view key, std::string_view after) {
    console_colour(c, kBlack, kLightGrey);
    console_print(c, before);
    console_colour(c, kRed, kLightGrey);
    console_print(c, key);
    console_colour(c, kBlack, kLightGrey);
    console_print(c, after, true);
}

void start_step(Program& p) {
    start_reset(p.drill);
    start_screen(p.console);
    menu_main_draw(p.console);
    for (;;) {
        const std::string key = console_key(p.console);
        if (key == "0") {
            info_pages_show(p);
            return;
        }
        if (key == "1") menu_multiplication(p);
        if (key == "2") menu_division(p);
        if (key == "E" || key == "e") results_viewer_run(p);
        if (key == kEsc) {
            console_clear(p.console);
            console_colour(p.console, kBlack, kLightGrey);
            console_clear(p.console);
            throw ProgramEnd{0, {}};
        }
    }
}

}  // namespace zolm
