// Whether the terminal type in TERM can carry the grid, asked of the
// terminfo database before ncurses sets up a screen for it: ncurses keeps
// the memory of a screen it failed to set up. This is a file of its own
// because term.h defines every capability name (lines, columns, ...) as a
// macro.
#include <unistd.h>

#include <cstdint>

#include "terminal/terminal.hpp"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace zolm {

std::string terminal_type_problem() {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return "ist unbekannt.";
    const char* cup = tigetstr("cup");
    const bool addressable = cup != nullptr && reinterpret_cast<std::intptr_t>(cup) != -1;
    del_curterm(cur_term);
    return addressable ? "" : "kann den Cursor nicht setzen.";
}

}  // namespace zolm
