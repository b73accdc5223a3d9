// Whether the terminal type that ncurses has set up can carry the grid.
// This is a file of its own because term.h defines every capability name
// (lines, columns, ...) as a macro.
#include <cstdint>

#include "terminal/terminal.hpp"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace zolm {

bool terminal_type_addressable() {
    const char* cup = tigetstr("cup");
    return cup != nullptr && reinterpret_cast<std::intptr_t>(cup) != -1;
}

}  // namespace zolm
