// The real program under a pseudo terminal of 80 x 25 (TERM=xterm-256color,
// LANG=C.UTF-8), measured as a pupil would meet it: the time from start to
// the whole main menu, against a bare ncursesw program that draws the same
// menu in the same run, the time from each key to the screen it brings, the
// bytes that a menu switch, a task and a full redraw send to the terminal,
// the CPU used while the program waits for a key, and its peak memory.
// ZOLM_BENCH_BINARY in the environment measures another build of the
// program instead of this one's.
//
// ncurses ends every update by putting the attributes back to the
// terminal's own (pair 0, white on black); the program draws no cell in
// pair 0, so the output since a key ending in that sequence is the whole
// screen the key brought.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The last text of the main menu and of the multiplication sub-menu.
constexpr std::string_view kMenuEnd = "Ende";
constexpr std::string_view kSubMenuEnd = "spezial";
// What ends each update on xterm-256color: sgr0, then op, then pair 0.
constexpr std::string_view kUpdateEnd = "\x1b(B\x1b[m\x1b[39;49m\x1b[37m\x1b[40m";
// How much longer than the bare ncursesw program the start may take.
constexpr double kStartRatioGoal = 1.5;

// The program measured: ZOLM_BENCH_BINARY, or this build's.
const char* zolm_binary() {
    const char* other = std::getenv("ZOLM_BENCH_BINARY");
    return other != nullptr && *other != '\0' ? other : ZOLM_BINARY;
}

// The program on the other side of a pseudo terminal.
struct Child {
    pid_t pid = -1;
    int fd = -1;      // the terminal's master side
    std::string out;  // everything the program wrote
};

// Start `binary` (the program unless told otherwise) on a new 80 x 25
// pseudo terminal.
Child child_start(const char* binary = zolm_binary()) {
    Child c;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    c.pid = forkpty(&c.fd, nullptr, nullptr, &size);
    if (c.pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        execl(binary, binary, static_cast<char*>(nullptr));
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

// Read until `marker` has come after position `from` and the update it is
// part of has ended; false after 5 s.
bool child_wait_screen(Child& c, std::string_view marker, std::size_t from) {
    if (!child_wait_for(c, marker, from)) return false;
    return child_wait_for(c, kUpdateEnd, c.out.find(marker, from) + marker.size());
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

// The time from the start of `binary` to its whole main menu, in ms, and
// the bytes it wrote; a negative time when the menu did not appear.
double start_to_menu_ms(const char* binary, std::size_t& bytes) {
    const auto start = Clock::now();
    Child c = child_start(binary);
    const bool shown = child_wait_screen(c, kMenuEnd, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    child_drain(c, 30);
    bytes = c.out.size();
    child_stop(c);
    return shown ? ms : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Start to the whole main menu on the terminal, for the program and for
// the bare ncursesw program in turn, the one started first changing from
// round to round. Fails when the program takes more than kStartRatioGoal
// times as long as the bare program.
void BM_StartToMainMenu(benchmark::State& state) {
    std::vector<double> zolm_ms, bare_ms;
    std::size_t bytes = 0, bare_bytes = 0;
    bool shown = true;
    for (auto _ : state) {
        const bool zolm_first = zolm_ms.size() % 2 == 0;
        double zolm = 0, bare = 0;
        if (zolm_first) zolm = start_to_menu_ms(zolm_binary(), bytes);
        bare = start_to_menu_ms(ZOLM_BARE_MENU, bare_bytes);
        if (!zolm_first) zolm = start_to_menu_ms(zolm_binary(), bytes);
        if (zolm < 0 || bare < 0) {
            shown = false;
            break;
        }
        zolm_ms.push_back(zolm);
        bare_ms.push_back(bare);
        state.SetIterationTime(zolm / 1000);
    }
    if (!shown) {
        state.SkipWithError("a main menu did not appear");
        return;
    }
    // Each round's two starts are close in time, so a round's ratio is
    // little moved by what else the machine does; their median is the
    // figure.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < zolm_ms.size(); ++i) ratios.push_back(zolm_ms[i] / bare_ms[i]);
    const double ratio = median(ratios);
    state.counters["median_ms"] = median(zolm_ms);
    state.counters["bare_ncurses_median_ms"] = median(bare_ms);
    state.counters["ratio"] = ratio;
    state.counters["first_screen_bytes"] = static_cast<double>(bytes);
    state.counters["bare_ncurses_bytes"] = static_cast<double>(bare_bytes);
    if (ratio > kStartRatioGoal) {
        char why[200];
        std::snprintf(why, sizeof why,
                      "start to the main menu: median %.2f ms against %.2f ms for the bare "
                      "ncursesw program, %.2f times as long, more than %.1f",
                      median(zolm_ms), median(bare_ms), ratio, kStartRatioGoal);
        state.SkipWithError(why);
    }
}
BENCHMARK(BM_StartToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// Type `keys` and read until `marker` and the end of its update have come;
// the time that took in ms, or a negative time after 5 s.
double child_key_ms(Child& c, std::string_view keys, std::string_view marker) {
    const std::size_t from = c.out.size();
    const auto start = Clock::now();
    child_type(c, keys);
    if (!child_wait_screen(c, marker, from)) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// The times of one kind of key, and the benchmark's counter for their mean.
struct KeyTimes {
    const char* counter;
    std::vector<double> ms;
};

// Each key of the menus to the whole screen it brings: "1" to the
// sub-menu, ESC back to the main menu, "0" to the first info page, a key
// to each further page and the last one back to the main menu. ESC waits
// 50 ms for a key sequence that it might begin; its counter is the time
// beyond that wait.
void BM_KeyToScreen(benchmark::State& state) {
    Child c = child_start();
    if (!child_wait_screen(c, kMenuEnd, 0)) state.SkipWithError("the main menu did not appear");
    child_drain(c, 30);
    KeyTimes sub_menu{"key_1_to_sub_menu_ms", {}}, esc{"esc_beyond_its_wait_ms", {}},
        info{"key_0_to_info_ms", {}}, page{"page_turn_ms", {}};
    double esc_whole = 0;
    for (auto _ : state) {
        double walk = 0;
        auto key = [&](KeyTimes& kind, std::string_view keys, std::string_view marker) {
            const double ms = child_key_ms(c, keys, marker);
            if (ms < 0) return false;
            walk += ms;
            kind.ms.push_back(ms);
            return true;
        };
        bool ok = key(sub_menu, "1", kSubMenuEnd) && key(esc, "\x1b", kMenuEnd) &&
                  key(info, "0", "") && key(page, " ", "") && key(page, " ", "") &&
                  key(page, " ", "") && key(page, " ", kMenuEnd);
        if (!ok) {
            state.SkipWithError("a screen did not appear");
            break;
        }
        state.SetIterationTime(walk / 1000);
    }
    child_stop(c);
    esc_whole = mean(esc.ms);
    for (double& ms : esc.ms) ms -= 50;
    double slowest = 0;
    for (const KeyTimes* kind : {&sub_menu, &esc, &info, &page}) {
        state.counters[kind->counter] = mean(kind->ms);
        slowest = std::max(slowest, mean(kind->ms));
    }
    state.counters["esc_to_main_menu_ms"] = esc_whole;
    state.counters["slowest_key_ms"] = slowest;
}
BENCHMARK(BM_KeyToScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The number after "richtig ist:" in `out` from `from`, or -1. The blanks
// before it may be skipped by a cursor movement.
int feedback_answer(const std::string& out, std::size_t from) {
    std::size_t i = out.find("richtig ist:", from);
    if (i == std::string::npos) return -1;
    i += 12;
    while (i < out.size() && (out[i] == ' ' || out[i] == '\x1b')) {
        if (out[i++] == ' ') continue;
        while (i < out.size() && !(out[i] >= '@' && out[i] <= '~' && out[i] != '[')) ++i;
        ++i;
    }
    int answer = -1;
    for (; i < out.size() && out[i] >= '0' && out[i] <= '9'; ++i)
        answer = (answer < 0 ? 0 : answer * 10) + (out[i] - '0');
    return answer;
}

// Task cycles of the multiplication set 1 (learning mode): the answer
// typed right digit by digit, its feedback, Enter and the next task put
// up. Each task is first answered "1", which no task of the set has, so
// that its feedback tells the right answer; then Enter puts it up again.
// The bytes and the key times are those of the right answer and after.
void BM_TaskCycle(benchmark::State& state) {
    Child c = child_start();
    bool ok = child_wait_screen(c, kMenuEnd, 0) && child_key_ms(c, "1", kSubMenuEnd) >= 0 &&
              child_key_ms(c, "1", "eingeben") >= 0;
    KeyTimes digit{"answer_digit_ms", {}}, enter{"enter_to_next_task_ms", {}};
    std::size_t bytes = 0, cycles = 0;
    for (auto _ : state) {
        if (!ok) break;
        std::size_t from = c.out.size();
        ok = child_key_ms(c, "1", "") >= 0;
        if (ok && c.out.find("falsch", from) == std::string::npos)
            ok = child_key_ms(c, "\r", "falsch") >= 0;
        const int answer = feedback_answer(c.out, from);
        ok = ok && answer > 0 && child_key_ms(c, "\r", "eingeben") >= 0;
        if (!ok) break;
        from = c.out.size();
        const std::string digits = std::to_string(answer);
        double cycle = 0;
        for (std::size_t i = 0; ok && i < digits.size(); ++i) {
            const double ms =
                child_key_ms(c, digits.substr(i, 1), i + 1 == digits.size() ? "richtig" : "");
            ok = ms >= 0;
            cycle += ms;
            digit.ms.push_back(ms);
        }
        const double ms = ok ? child_key_ms(c, "\r", "eingeben") : -1;
        ok = ms >= 0;
        cycle += ms;
        enter.ms.push_back(ms);
        bytes += c.out.size() - from;
        ++cycles;
        state.SetIterationTime(cycle / 1000);
    }
    child_stop(c);
    if (!ok) {
        state.SkipWithError("a task screen did not appear");
        return;
    }
    state.counters[digit.counter] = mean(digit.ms);
    state.counters[enter.counter] = mean(enter.ms);
    state.counters["bytes_per_task_cycle"] =
        static_cast<double>(bytes) / static_cast<double>(cycles);
}
// The set has 32 tasks; every cycle solves one.
BENCHMARK(BM_TaskCycle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(24);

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
