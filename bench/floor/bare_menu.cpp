// The floor that the terminal benchmarks measure the program against: a
// bare ncursesw program that takes the terminal over as the program does
// and draws its main menu, black on light grey with the keys in red, then
// ends at the first key. It stands for what ncursesw itself costs; it is
// built for the benchmarks only, never installed.
#include <clocale>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace {

// The menu's lines: row, column, text, and where the red key is in it.
struct Line {
    int row;
    int column;
    const char* text;
    int key_from;
    int key_length;
};

constexpr Line kLines[] = {
    {3, 7, "ZOLM", 0, 0},
    {4, 7, "Rechnen im Zahlenraum bis 100", 0, 0},
    {7, 13, "Auswahl:", 0, 0},
    {9, 13, "< 0 >   Info", 2, 1},
    {10, 13, "< 1 >   Malnehmen", 2, 1},
    {11, 13, "< 2 >   Teilen", 2, 1},
    {13, 13, "< E >   Ergebnis ansehen", 2, 1},
    {18, 13, "<ESC>   Ende", 1, 3},
};

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) return 2;
    set_term(screen);
    cbreak();
    noecho();
    nonl();
    leaveok(stdscr, TRUE);
    keypad(stdscr, TRUE);
    curs_set(0);
    const bool many = has_colors() && start_color() == OK && COLORS >= 256;
    init_pair(1, many ? 16 : COLOR_BLACK, many ? 248 : COLOR_WHITE);
    init_pair(2, many ? 124 : COLOR_RED, many ? 248 : COLOR_WHITE);
    wbkgdset(stdscr, COLOR_PAIR(1) | ' ');
    werase(stdscr);
    for (const Line& line : kLines) {
        wattrset(stdscr, COLOR_PAIR(1));
        mvwaddstr(stdscr, line.row, line.column, line.text);
        if (line.key_length > 0) {
            wattrset(stdscr, COLOR_PAIR(2));
            mvwaddnstr(stdscr, line.row, line.column + line.key_from, line.text + line.key_from,
                       line.key_length);
        }
    }
    wrefresh(stdscr);
    wgetch(stdscr);
    endwin();
    delscreen(screen);
    return 0;
}
