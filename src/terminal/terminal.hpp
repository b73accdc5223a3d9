// The terminal backend: the platform over a real terminal through ncursesw.
// It shows the 80 x 25 grid at the top left of the terminal, reads the
// keyboard itself and decodes the bytes with the key decoder, and takes the
// time of day from the C library.
//
// While it is started the terminal is in the alternate screen with the
// cursor hidden, the keypad in application mode, no echo and no line
// buffering; terminal_stop gives all of that back as it was found. A wait
// for a key sleeps in poll() on the keyboard and on a pipe that the signal
// handlers write to; signal handlers do nothing else. A terminal smaller
// than 80 x 25 shows a notice instead of the grid, and keys typed while it
// is shown are dropped, since the pupil cannot see what they would do.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "base/status.hpp"
#include "grid/screen.hpp"
#include "platform/platform.hpp"

namespace zolm {

// How many colours the terminal shows, and so how text colours are drawn.
enum class TerminalColours {
    none,     // no colours: light backgrounds reversed, coloured text bold
    eight,    // the eight ANSI colours; bright foregrounds as bold
    sixteen,  // the sixteen ANSI colours
    xterm256  // the nearest of the xterm 256-colour palette
};

struct Terminal final : Platform {
    Terminal() = default;
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    KeyEvent wait_key(const Screen& screen) override;
    KeyEvent wait_new_key(const Screen& screen) override;
    LocalTime local_time() override;

    bool started = false;
    TerminalColours colours = TerminalColours::none;
    int rows = 0;  // the terminal's size
    int columns = 0;
    std::string input;                             // bytes read but not decoded yet
    std::deque<Key> keys;                          // keys decoded but not taken yet
    Screen shown;                                  // the grid as the terminal shows it
    bool shown_valid = false;                      // false: the terminal shows something else
    bool notice_shown = false;                     // the too-small notice is on the terminal
    std::array<wchar_t, 256> glyphs{};             // what each byte is drawn as
    std::array<short, 16> palette{};               // the curses colour of each text colour
    std::array<std::array<short, 8>, 16> pairs{};  // colour pair by fg, bg; 0: none yet
    short next_pair = 1;
    // Why the keyboard could not be waited on; the waits then bring the
    // end of a hang-up, and the program ends with this as its fault.
    std::string failure;
};

// Take the terminal over: ok when it is, else why it cannot be used (the
// errno value, or kStatusRefused for a terminal type that cannot carry the
// grid).
Status terminal_start(Terminal& t);

// Give the terminal back as it was found; nothing when it is not started.
void terminal_stop(Terminal& t);

// Whether the terminal type that ncurses has just set up can place the
// cursor; one that cannot (dumb, a printing terminal) would show nothing of
// the grid.
bool terminal_type_addressable();

}  // namespace zolm
