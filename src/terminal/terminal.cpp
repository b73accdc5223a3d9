// The ncursesw side of the terminal backend. ncurses keeps its one current
// screen in globals, so one Terminal is started at a time; the signal
// handlers' pipe and flags are file-wide for the same reason.
//
// Cells are drawn only where the grid differs from what the terminal shows,
// then one refresh sends them. ncurses would find the same cells itself,
// but handing it all 2000 on every key costs it some 10 ms. Every byte 0 to 255 is drawn as a
// printable glyph of one cell (the code page 437 glyph where the locale can show it, plain ASCII
// otherwise), so no grid byte reaches the terminal as a control code. Program cells always use a
// colour pair of their own, never pair 0, which is whatever the terminal's default colours are.
// ncurses never reads the keyboard here (no getch), so none of its input handling is involved; a
// read follows only a poll() that reported bytes, so it never blocks, and O_NONBLOCK is left alone
// because it would stick to the shell's terminal.
#include "terminal/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string_view>
#include <vector>

#include "grid/colours.hpp"
#include "grid/cp437.hpp"
#include "platform/interrupt.hpp"
#include "terminal/keys.hpp"
#include "terminal/terminal_look.hpp"
#include "text/locale_text.hpp"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zolm {

namespace {

constexpr int kEscWaitMs = 50;

int g_wake_read = -1;  // the pipe that the signal handlers write to
int g_wake_write = -1;
volatile std::sig_atomic_t g_resized = 0;    // SIGWINCH arrived
volatile std::sig_atomic_t g_continued = 0;  // SIGCONT arrived: back from a stop
SCREEN* g_screen = nullptr;

constexpr std::array<int, 6> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT};
std::array<struct sigaction, kSignals.size()> g_old_actions{};

// Note the signal and wake the key wait; the wait does the work.
void terminal_on_signal(int signo) {
    const int saved = errno;
    if (signo == SIGWINCH) {
        g_resized = 1;
    } else if (signo == SIGCONT) {
        g_continued = 1;
    } else {
        interrupt_note(signo);
    }
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(g_wake_write, &byte, 1);
    errno = saved;
}

// Install the handlers; a signal the program was started to ignore (nohup,
// a background job) stays ignored.
void terminal_catch_signals() {
    struct sigaction action {};
    action.sa_handler = terminal_on_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], nullptr, &g_old_actions[i]);
        const bool ending = kSignals[i] != SIGWINCH && kSignals[i] != SIGCONT;
        if (ending && g_old_actions[i].sa_handler == SIG_IGN) continue;
        sigaction(kSignals[i], &action, nullptr);
    }
}

// Put the handlers back that were there before, and close the pipe.
void terminal_release_signals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &g_old_actions[i], nullptr);
    }
    ::close(g_wake_read);
    ::close(g_wake_write);
    g_wake_read = g_wake_write = -1;
}

// Empty the pipe; the flags say what the signals were.
void terminal_drain_wake() {
    char bytes[64];
    while (::read(g_wake_read, bytes, sizeof bytes) > 0) {}
}

// What `byte` is drawn as: its code page 437 glyph where the locale shows
// it in one cell, else its ASCII stand-in. Bytes 0 and 255 are blanks.
wchar_t terminal_glyph(unsigned char byte) {
    if (byte == 0 || byte == 0xff) return L' ';
    const auto glyph = static_cast<wchar_t>(cp437_glyph(byte));
    if (wcwidth(glyph) == 1) return glyph;
    return static_cast<wchar_t>(look_ascii(byte));
}

// The curses colour that draws each text colour on a terminal of
// `colours`, worked out once: the nearest palette entry is a search.
std::array<short, 16> terminal_palette(TerminalColours colours) {
    std::array<short, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const TextColour& c = kTextColours[i];
        switch (colours) {
        case TerminalColours::none: break;
        case TerminalColours::eight: palette[i] = static_cast<short>(c.ansi & 7); break;
        case TerminalColours::sixteen: palette[i] = c.ansi; break;
        case TerminalColours::xterm256: palette[i] = look_nearest_256(c.rgb); break;
        }
    }
    return palette;
}

// The colour pair for text colour fg on bg, made when first needed. Should
// the terminal run out of pairs, the last one made stands in.
short terminal_pair(Terminal& t, int fg, int bg) {
    short& pair = t.pairs[static_cast<std::size_t>(fg)][static_cast<std::size_t>(bg)];
    if (pair != 0) return pair;
    if (t.next_pair >= COLOR_PAIRS) return static_cast<short>(t.next_pair - 1);
    init_pair(t.next_pair, t.palette[static_cast<std::size_t>(fg)],
              t.palette[static_cast<std::size_t>(bg)]);
    pair = t.next_pair++;
    return pair;
}

// The attributes and colour pair that draw text colour fg on bg.
void terminal_colour_of(Terminal& t, int fg, int bg, attr_t& attrs, short& pair) {
    attrs = A_NORMAL;
    pair = 0;
    if (t.colours == TerminalColours::none) {
        // Black on light grey is the usual screen: reversed, like the
        // light background; any other colour of text stands out in bold.
        if (bg != 0) attrs |= A_REVERSE;
        if (fg != 0 && fg != 7) attrs |= A_BOLD;
        return;
    }
    // Eight colours show the bright ones as bold.
    if (t.colours == TerminalColours::eight && fg >= 8) attrs |= A_BOLD;
    pair = terminal_pair(t, fg, bg);
}

// A cell of the grid as ncurses keeps it.
cchar_t terminal_cell(Terminal& t, const Cell& cell) {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    terminal_colour_of(t, cell.fg & 15, cell.bg & 7, attrs, pair);
    const wchar_t text[2] = {t.glyphs[cell.ch], L'\0'};
    cchar_t c{};
    setcchar(&c, text, attrs, pair, nullptr);
    return c;
}

// Bring the terminal to show `s`: only the cells that changed are drawn,
// each run of them in a row handed over at once (cell by cell, ncurses
// would move its cursor and look at every character as typed text).
void terminal_present(Terminal& t, const Screen& s) {
    if (t.notice_shown) {
        werase(stdscr);
        t.notice_shown = false;
        t.shown_valid = false;
    }
    bool changed = false;
    std::array<cchar_t, kColumns> run{};
    // Most cells are blanks of one colour: the last one made is kept.
    Cell last{};
    cchar_t last_made{};
    bool made = false;
    for (int r = 0; r < kRows; ++r) {
        const auto& row = s.cells[static_cast<std::size_t>(r)];
        const auto& shown = t.shown.cells[static_cast<std::size_t>(r)];
        auto same = [&](int c) {
            const auto i = static_cast<std::size_t>(c);
            return t.shown_valid && row[i] == shown[i];
        };
        for (int c = 0; c < kColumns;) {
            if (same(c)) {
                ++c;
                continue;
            }
            const int from = c;
            for (; c < kColumns && !same(c); ++c) {
                const Cell& cell = row[static_cast<std::size_t>(c)];
                if (!made || cell != last) {
                    last = cell;
                    last_made = terminal_cell(t, cell);
                    made = true;
                }
                run[static_cast<std::size_t>(c - from)] = last_made;
            }
            mvwadd_wchnstr(stdscr, r, from, run.data(), c - from);
            changed = true;
        }
    }
    if (!changed) return;
    t.shown.cells = s.cells;
    t.shown_valid = true;
    wrefresh(stdscr);
}

// Show the notice that the terminal is too small, in the terminal's own
// colours, wrapped to its width.
void terminal_notice(Terminal& t) {
    if (t.notice_shown) return;
    const std::string text =
        locale_text("ZOLM braucht ein Terminal mit mindestens 80~x~25 Zeichen; dieses hat " +
                    std::to_string(t.columns) + "~x~" + std::to_string(t.rows) +
                    ". Bitte vergrößern. Beenden mit Strg+C.");
    werase(stdscr);
    const std::vector<std::string> lines = text_wrap(text, static_cast<std::size_t>(t.columns));
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < t.rows; ++i) {
        std::wstring wide(lines[i].size(), L' ');
        const std::size_t n = std::mbstowcs(wide.data(), lines[i].c_str(), wide.size());
        if (n == static_cast<std::size_t>(-1)) continue;
        mvwaddnwstr(stdscr, static_cast<int>(i), 0, wide.c_str(), static_cast<int>(n));
    }
    wrefresh(stdscr);
    t.notice_shown = true;
    t.shown_valid = false;
}

// Take the terminal's size anew and have everything redrawn.
void terminal_resize(Terminal& t) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resizeterm(size.ws_row, size.ws_col);
    }
    t.rows = LINES;
    t.columns = COLS;
    werase(stdscr);
    clearok(curscr, TRUE);
    t.shown_valid = false;
    t.notice_shown = false;
}

// Decode the bytes read so far into keys.
void terminal_decode(Terminal& t, bool more_coming) {
    while (!t.input.empty()) {
        KeyDecoded d = keys_decode(t.input, more_coming);
        if (d.status == KeyStatus::need_more) return;
        if (d.status == KeyStatus::key) t.keys.push_back(d.key);
        t.input.erase(0, d.used);
    }
}

// The keyboard cannot be waited on: the program ends as at a hang-up,
// with `why` as its fault (the first one kept).
void terminal_fail(Terminal& t, const std::string& why) {
    if (t.failure.empty()) t.failure = why;
    interrupt_note(SIGHUP);
}

// Sleep until bytes arrive, a signal comes or an ESC has waited long
// enough for what may follow it; then decode what came. A terminal that
// has gone away counts as a hang-up.
void terminal_read(Terminal& t) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_read, POLLIN, 0}};
    const int ready = poll(fds, 2, t.input.empty() ? -1 : kEscWaitMs);
    if (ready < 0) {
        if (errno == EINTR) return;
        terminal_fail(
            t, std::string("Auf die Tastatur kann nicht gewartet werden: ") + std::strerror(errno));
        return;
    }
    if (ready == 0) {
        terminal_decode(t, false);
        return;
    }
    if (fds[1].revents != 0) terminal_drain_wake();
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return;
    char bytes[4096];
    const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (got > 0) {
        t.input.append(bytes, static_cast<std::size_t>(got));
        terminal_decode(t, true);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        interrupt_note(SIGHUP);
    }
}

// No XON/XOFF: Ctrl+S would freeze the screen, and the program would look
// hung to a pupil. ncurses takes the mode as the program's own.
void terminal_no_flow_control() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) def_prog_mode();
}

// A screen for the terminal type in TERM, or null when ncurses does not
// know the type.
SCREEN* terminal_new_screen() {
#if defined(__SANITIZE_ADDRESS__)
    // For a type it does not know, ncurses keeps the memory of the screen it
    // began to set up, and the program ends right after saying so; the leak
    // check of a sanitizer build is told that this memory is the library's.
    __lsan_disable();
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    __lsan_enable();
    return screen;
#else
    return newterm(nullptr, stdout, stdin);
#endif
}

// Undo a start that cannot go on, and say why the terminal type fails.
// The screen is only set up, nothing drawn yet: the terminal modes go back
// as they were without endwin, which would write to the terminal.
Status terminal_refuse(const std::string& why) {
    if (g_screen != nullptr) {
        reset_shell_mode();
        delscreen(g_screen);
        g_screen = nullptr;
    }
    terminal_release_signals();
    const char* type = std::getenv("TERM");
    return status_failed(kStatusRefused, "Der Terminaltyp '" +
                                             std::string(type != nullptr ? type : "") + "' " + why);
}

// The descriptors the program needs besides the terminal's: the wake pipe,
// the terminal database while it starts, the results file and the one a
// save writes. Fewer free ones give errno EMFILE or ENFILE here, before
// they could make a start fail for some other-looking reason.
constexpr int kDescriptorsNeeded = 6;

// 0, or the errno that says too few descriptors are free. One open finds
// whether the system has a file to spare; duplicates of it, which look up
// no path, take the other descriptors.
int terminal_descriptors_short() {
    std::array<int, kDescriptorsNeeded> fds{};
    fds.fill(-1);
    int error = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        fds[i] = i == 0 ? ::open("/dev/null", O_RDONLY | O_CLOEXEC)
                        : ::fcntl(fds[0], F_DUPFD_CLOEXEC, 0);
        if (fds[i] < 0) {
            if (errno == EMFILE || errno == ENFILE) error = errno;
            break;
        }
    }
    for (const int fd : fds) {
        if (fd >= 0) ::close(fd);
    }
    return error;
}

}  // namespace

Terminal::~Terminal() { terminal_stop(*this); }

Status terminal_start(Terminal& t) {
    if (t.started) return status_ok();
    if (const int error = terminal_descriptors_short())
        return status_failed(
            error, std::string("Zu wenige freie Dateideskriptoren: ") + std::strerror(error));
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        return status_failed(error, std::string("Das Terminal kann nicht eingerichtet werden: ") +
                                        std::strerror(error));
    }
    g_wake_read = wake[0];
    g_wake_write = wake[1];
    interrupt_clear();
    g_resized = 0;
    g_continued = 0;
    terminal_catch_signals();
    // newterm reads the terminal type's entry; it is asked of that entry,
    // not read a second time, whether the type can carry the grid.
    g_screen = terminal_new_screen();
    if (g_screen == nullptr) return terminal_refuse("ist unbekannt.");
    set_term(g_screen);
    if (!terminal_type_addressable()) return terminal_refuse("kann den Cursor nicht setzen.");
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    typeahead(-1);  // an update is never cut short because keys are waiting
    leaveok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    keypad(stdscr, TRUE);  // sends smkx: the keypad in application mode
    curs_set(0);
    terminal_no_flow_control();
    t.colours = TerminalColours::none;
    if (has_colors() && start_color() == OK && COLOR_PAIRS >= 2) {
        t.colours = COLORS >= 256  ? TerminalColours::xterm256
                    : COLORS >= 16 ? TerminalColours::sixteen
                    : COLORS >= 8  ? TerminalColours::eight
                                   : TerminalColours::none;
    }
    t.palette = terminal_palette(t.colours);
    for (int b = 0; b < 256; ++b)
        t.glyphs[static_cast<std::size_t>(b)] = terminal_glyph(static_cast<unsigned char>(b));
    t.pairs = {};
    t.next_pair = 1;
    t.input.clear();
    t.keys.clear();
    tzset();
    t.failure.clear();
    t.started = true;
    terminal_resize(t);
    return status_ok();
}

void terminal_stop(Terminal& t) {
    if (!t.started) return;
    t.started = false;
    keypad(stdscr, FALSE);  // sends rmkx
    curs_set(1);
    endwin();
    delscreen(g_screen);
    g_screen = nullptr;
    terminal_release_signals();
}

KeyEvent Terminal::wait_key(const Screen& screen) {
    if (!started) {
        if (failure.empty()) failure = "Das Terminal ist nicht eingerichtet.";
        return event_end(SIGHUP);
    }
    for (;;) {
        if (const int signal = interrupt_pending(); signal != 0) return event_end(signal);
        if (g_continued != 0) {
            // ncurses' own Ctrl+Z handling gives the terminal back and takes
            // it again, but leaves the keypad out of application mode.
            g_continued = 0;
            keypad(stdscr, TRUE);
        }
        if (g_resized != 0) {
            g_resized = 0;
            terminal_resize(*this);
        }
        const bool fits = rows >= kRows && columns >= kColumns;
        if (fits) {
            terminal_present(*this, screen);
            if (!keys.empty()) {
                const Key key = keys.front();
                keys.pop_front();
                return event_key(key);
            }
        } else {
            terminal_notice(*this);
            keys.clear();
        }
        terminal_read(*this);
    }
}

// What is typed so far is read without waiting and set aside, so that the
// wait takes only a key typed later; the keys set aside go back in front.
KeyEvent Terminal::wait_new_key(const Screen& screen) {
    if (!started) return wait_key(screen);
    pollfd typed{STDIN_FILENO, POLLIN, 0};
    while (interrupt_pending() == 0 && poll(&typed, 1, 0) > 0 && (typed.revents & POLLIN) != 0)
        terminal_read(*this);
    std::deque<Key> earlier;
    earlier.swap(keys);
    const KeyEvent event = wait_key(screen);
    keys.insert(keys.begin(), earlier.begin(), earlier.end());
    return event;
}

LocalTime Terminal::local_time() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t seconds = now.tv_sec;
    tm parts{};
    localtime_r(&seconds, &parts);
    // A leap second (60) would put the clock past the minute.
    return LocalTime{parts.tm_year + 1900,
                     parts.tm_mon + 1,
                     parts.tm_mday,
                     parts.tm_hour,
                     parts.tm_min,
                     parts.tm_sec > 59 ? 59 : parts.tm_sec,
                     static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace zolm
