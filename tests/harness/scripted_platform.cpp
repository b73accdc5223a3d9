/*
 * Drives the whole program from a queue of scripted events and a simulated clock, then reads the
 * screen and files back. Each key wait of the program ends in scripted_wait, which takes one
 * event, moves the clock by its advance and returns a key or the end. Time stands still between
 * waits, so clock readings depend on the script alone. A test queues its events on the harness
 * before run(), and looks at the grid afterwards.
 */
#include "harness/scripted_platform.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "grid/cp437.hpp"
#include "text/clock.hpp"

namespace zolm::test {

namespace {

// More waits after the end than any way out can take.
constexpr int kWaitsAfterEnd = 100;

// Days in `month` of `year`.
int month_days(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month counts from 1. February has 29 days in 2000 but 28 in 1900, as full centuries need
    // to divide by 400.
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

KeyEvent ScriptedPlatform::wait_key(const Screen& screen) { return scripted_wait(screen, false); }

KeyEvent ScriptedPlatform::wait_new_key(const Screen& screen) {
    return scripted_wait(screen, true);
}

KeyEvent ScriptedPlatform::scripted_wait(const Screen& screen, bool new_only) {
    ++waits;
    // The address of a local variable stands for the stack depth at this wait; the span from
    // lowest to highest shows whether calls pile up.
    volatile char here = 0;
    const auto sp = reinterpret_cast<std::uintptr_t>(&here);
    stack_low = std::min(stack_low, sp);
    stack_high = std::max(stack_high, sp);
    if (record) shown.push_back(screen);
    if (ended != 0) {
        // A loop that waits on after the end would never stop.
        if (++waits_after_end > kWaitsAfterEnd)
            throw std::logic_error("a key loop goes on waiting after the end of the program");
        return event_end(ended);
    }
    // Keys typed ahead are skipped, not dropped: they stay queued for a later wait_key. If nothing
    // else is queued, the search counts as empty and `next` is asked.
    const auto queued = new_only ? std::find_if(keys.begin(), keys.end(),
                                                [](const ScriptedKey& k) { return !k.ahead; })
                                 : keys.begin();
    // Stands when the queue gives nothing and `next` is not set.
    ScriptedKey k = script_end();
    if (queued != keys.end()) {
        // Copied before the erase, which invalidates the iterator.
        k = *queued;
        keys.erase(queued);
    } else if (next) {
        k = next(screen);
    }
    if (k.last) {
        ran_out = true;
        ended = kScriptEndSignal;
        return event_end(ended);
    }
    advance(k.advance);
    // The clock has already moved by now, and `ran_out` stays false, so run() counts a scripted
    // signal as a regular end.
    if (k.signal != 0) {
        ended = k.signal;
        return event_end(ended);
    }
    return event_key(k.key);
}

// Each step is rounded to whole hundredths by itself: 1.5 seconds add 150.
void ScriptedPlatform::advance(double seconds) { elapsed += std::llround(seconds * 100); }

float ScriptedPlatform::clock_after(double seconds) {
    const long long now = elapsed;
    advance(seconds);
    const float reading = clock_seconds(local_time());
    // Puts the clock back, though the reading itself still counts in `readings`.
    elapsed = now;
    return reading;
}

LocalTime ScriptedPlatform::local_time() {
    ++readings;
    LocalTime t = start;
    // All in hundredths since midnight of the start day. From 10:00 (3,600,000), an elapsed
    // 5,040,000 gives 8,640,000, exactly one day, so the loop moves on to 00:00 of the next date.
    long long h = ((t.hour * 60LL + t.minute) * 60 + t.second) * 100 + t.hundredths + elapsed;
    const long long day = 24LL * 3600 * 100;
    while (h >= day) {
        h -= day;
        if (++t.day > month_days(t.year, t.month)) {
            t.day = 1;
            if (++t.month > 12) t.month = 1, ++t.year;
        }
    }
    t.hundredths = static_cast<int>(h % 100);
    h /= 100;
    t.second = static_cast<int>(h % 60);
    h /= 60;
    t.minute = static_cast<int>(h % 60);
    t.hour = static_cast<int>(h / 60);
    return t;
}

Harness::Harness(FileLayer* layer) {
    // Without a folder the current directory was never changed, and the program would work in the
    // caller's.
    if (dir.empty()) throw std::runtime_error("no scratch folder for the harness");
    program = std::make_unique<Program>(platform, layer ? *layer : posix_file_layer());
}

// The program goes before its scratch folder does.
Harness::~Harness() { program.reset(); }

Harness& Harness::keys(std::initializer_list<Key> ks) {
    for (const Key k : ks) platform.keys.push_back({k, 0});
    return *this;
}

Harness& Harness::key(Key k, double advance) {
    platform.keys.push_back({k, advance});
    return *this;
}

Harness& Harness::typed_ahead(Key k) {
    platform.keys.push_back({k, 0, 0, true});
    return *this;
}

Harness& Harness::signal(int signo, double advance) {
    platform.keys.push_back({{}, advance, signo});
    return *this;
}

bool Harness::run() {
    end = program_run(*program);
    return !platform.ran_out;
}

std::string Harness::text(int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c)
        append_utf8(out, cp437_glyph(screen_cell(program->console.screen, row, c).ch));
    return out;
}

std::string Harness::row(int r) const { return text(r, 1, kColumns); }

std::string Harness::fg(int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c)
        out.push_back("0123456789ABCDEF"[screen_cell(program->console.screen, row, c).fg]);
    // The colour is used as an index into the sixteen digits, so 10 reads as A.
    return out;
}

std::string Harness::bg(int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c)
        out.push_back("0123456789ABCDEF"[screen_cell(program->console.screen, row, c).bg]);
    return out;
}

std::string Harness::screen_text() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) out += row(r) + "\n";
    return out;
}

std::string Harness::file(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    // A missing file and an empty one both read as "".
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Harness::write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace zolm::test
