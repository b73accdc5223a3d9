// The real program under a pseudo terminal of 80 x 25 (TERM=xterm-256color,
// LANG=C.UTF-8), measured as a pupil would meet it: the time from start to
// the whole main menu, the time from a key to the screen it brings, the
// bytes that a menu switch and a full redraw send to the terminal, the CPU
// used while the program waits for a key, and its peak memory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The last text of the main menu and of the multiplication sub-menu.
constexpr std::string_view kMenuEnd = "Ende";
constexpr std::string_view kSubMenuEnd = "spezial";

// The program on the other side of a pseudo terminal.
struct Child {
    pid_t pid = -1;
    int fd = -1;      // the terminal's master side
    std::string out;  // everything the program wrote
};

// Start the program on a new 80 x 25 pseudo terminal.
Child child_start() {
    Child c;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    c.pid = forkpty(&c.fd, nullptr, nullptr, &size);
    if (c.pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        execl(ZOLM_BINARY, ZOLM_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

// Read what the program writes within `timeout_ms`; false if nothing came.
bool child_read(Child& c, int timeout_ms) {
    pollfd p{c.fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char bytes[65536];
    const ssize_t got = read(c.fd, bytes, sizeof bytes);
    if (got <= 0) return false;
    c.out.append(bytes, static_cast<std::size_t>(got));
    return true;
}

// Read until `marker` has come after position `from`; false after 5 s.
bool child_wait_for(Child& c, std::string_view marker, std::size_t from) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (c.out.find(marker, from) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !child_read(c, static_cast<int>(left))) return false;
    }
    return true;
}

// Read until the program has been quiet for `quiet_ms`.
void child_drain(Child& c, int quiet_ms) {
    while (child_read(c, quiet_ms)) {}
}

// Type `keys` on the terminal.
void child_type(Child& c, std::string_view keys) {
    [[maybe_unused]] const ssize_t n = write(c.fd, keys.data(), keys.size());
}

// End the program and wait for it.
void child_stop(Child& c) {
    kill(c.pid, SIGTERM);
    child_drain(c, 50);
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.fd);
}

// A number from the program's /proc/<pid>/status, such as VmHWM (kB).
long child_status_field(const Child& c, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(c.pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

// The CPU time the program has used so far, in seconds (user + system).
double child_cpu_seconds(const Child& c) {
    std::ifstream in("/proc/" + std::to_string(c.pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Start to the whole main menu on the terminal.
void BM_StartToMainMenu(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Child c = child_start();
        const bool shown = child_wait_for(c, kMenuEnd, 0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        child_drain(c, 30);
        bytes = c.out.size();
        child_stop(c);
        if (!shown) {
            state.SkipWithError("the main menu did not appear");
            break;
        }
    }
    state.counters["first_screen_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StartToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// "1" to the whole sub-menu, then ESC to the whole main menu again. ESC
// waits 50 ms for a key sequence that it might begin.
void BM_KeyToScreen(benchmark::State& state) {
    Child c = child_start();
    if (!child_wait_for(c, kMenuEnd, 0)) state.SkipWithError("the main menu did not appear");
    child_drain(c, 30);
    double to_sub_menu = 0, to_menu = 0;
    for (auto _ : state) {
        std::size_t from = c.out.size();
        const auto start = Clock::now();
        child_type(c, "1");
        if (!child_wait_for(c, kSubMenuEnd, from)) {
            state.SkipWithError("the sub-menu did not appear");
            break;
        }
        const auto sub_menu = Clock::now();
        from = c.out.size();
        child_type(c, "\x1b");
        if (!child_wait_for(c, kMenuEnd, from)) {
            state.SkipWithError("the main menu did not come back");
            break;
        }
        const auto menu = Clock::now();
        to_sub_menu += std::chrono::duration<double, std::milli>(sub_menu - start).count();
        to_menu += std::chrono::duration<double, std::milli>(menu - sub_menu).count();
        state.SetIterationTime(std::chrono::duration<double>(menu - start).count());
    }
    child_stop(c);
    const auto n = static_cast<double>(state.iterations());
    state.counters["key_1_to_sub_menu_ms"] = to_sub_menu / n;
    state.counters["esc_to_main_menu_ms"] = to_menu / n;
}
BENCHMARK(BM_KeyToScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Start the program and let it draw its whole main menu; false, with the
// benchmark skipped and the program ended, when the menu does not appear.
bool child_start_at_menu(benchmark::State& state, Child& c) {
    c = child_start();
    if (!child_wait_for(c, kMenuEnd, 0)) {
        state.SkipWithError("the main menu did not appear");
        child_stop(c);
        return false;
    }
    child_drain(c, 100);
    return true;
}

// Bytes sent for a switch to the sub-menu and back, against a redraw of
// the whole grid (the terminal's size changed and changed back).
void BM_BytesPerScreen(benchmark::State& state) {
    for (auto _ : state) {
        Child c;
        if (!child_start_at_menu(state, c)) break;
        std::size_t mark = c.out.size();
        state.counters["first_screen_bytes"] = static_cast<double>(mark);
        child_type(c, "1");
        child_drain(c, 100);
        state.counters["to_sub_menu_bytes"] = static_cast<double>(c.out.size() - mark);
        mark = c.out.size();
        child_type(c, "\x1b");
        child_drain(c, 150);
        state.counters["back_to_menu_bytes"] = static_cast<double>(c.out.size() - mark);
        mark = c.out.size();
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ioctl(c.fd, TIOCSWINSZ, &size);
        size.ws_col = 81;
        ioctl(c.fd, TIOCSWINSZ, &size);
        child_drain(c, 100);
        mark = c.out.size();
        size.ws_col = 80;
        ioctl(c.fd, TIOCSWINSZ, &size);
        child_drain(c, 100);
        state.counters["full_redraw_bytes"] = static_cast<double>(c.out.size() - mark);
        child_stop(c);
    }
}
BENCHMARK(BM_BytesPerScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU used and wake-ups while the main menu waits 5 s for a key.
void BM_IdleWait(benchmark::State& state) {
    for (auto _ : state) {
        Child c;
        if (!child_start_at_menu(state, c)) break;
        const double cpu_before = child_cpu_seconds(c);
        const long switches_before = child_status_field(c, "voluntary_ctxt_switches");
        std::this_thread::sleep_for(std::chrono::seconds(5));
        state.counters["cpu_ms_in_5s"] = (child_cpu_seconds(c) - cpu_before) * 1000.0;
        state.counters["wakeups_in_5s"] =
            static_cast<double>(child_status_field(c, "voluntary_ctxt_switches") - switches_before);
        child_stop(c);
    }
}
BENCHMARK(BM_IdleWait)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Peak memory after the main menu, both sub-menus and the four info pages.
void BM_PeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        Child c = child_start();
        bool ok = child_wait_for(c, kMenuEnd, 0);
        for (std::string_view keys : {"1", "\x1b", "2", "\x1b"}) {
            child_drain(c, 30);
            const std::size_t from = c.out.size();
            child_type(c, keys);
            ok = ok && child_wait_for(c, keys == "\x1b" ? kMenuEnd : "zur", from);
        }
        std::size_t from = c.out.size();
        child_type(c, "0");
        ok = ok && child_wait_for(c, "Taste", from);
        from = c.out.size();
        child_type(c, "    ");
        ok = ok && child_wait_for(c, kMenuEnd, from);
        if (!ok) state.SkipWithError("the screens did not appear");
        state.counters["peak_kB"] = static_cast<double>(child_status_field(c, "VmHWM"));
        child_stop(c);
    }
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
