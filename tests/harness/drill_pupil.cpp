/*
 * Supplies keys to a scripted drill run on demand and forecasts which task the run will draw.
 * pupil_install hooks a function into the platform that sorts each wait by drill state and screen,
 * calls the matching pupil callback, returns its first key and queues the others. The typing
 * helpers build the key lists such callbacks return. The forecasts run on a platform and console
 * of their own, so the program's clock and random state stay as they are.
 */
#include "harness/drill_pupil.hpp"

#include <cmath>
#include <stdexcept>

#include "drill/drill_run.hpp"
#include "drill/task_catalogue.hpp"
#include "harness/grid_text.hpp"
#include "platform/console.hpp"

namespace zolm::test {

namespace {

// Where the run waits, told from the drill state and the screen.
enum class Place { answer, prompt, summary, elsewhere };

// True when `text` stands at (row, column) of `s`.
bool screen_has(const Screen& s, int row, int column, const std::string& text) {
    return screen_row_bytes(s, row).compare(static_cast<std::size_t>(column - 1), text.size(),
                                            text) == 0;
}

// The order decides when several marks hold at once: a finished run counts as summary whatever the
// screen shows, and the prompt wins over the row 23 rule. Requiring task_count above 0 keeps a
// state without tasks, 0 solved of 0, from passing as finished.
Place place_of(const DrillState& d, const Screen& s) {
    // Every wait once the last task is solved, the writer's own included.
    if (d.task_count > 0 && d.solved_count == d.task_count) return Place::summary;
    if (screen_has(s, 24, 46, "weiter mit")) return Place::prompt;
    if (screen_has(s, 23, 1, "\xDC\xDC\xDC")) return Place::answer;
    return Place::elsewhere;
}

// The correct answer of the current task as digits.
std::string answer_digits(const DrillState& d) {
    return std::to_string(drill_task(d, d.current).answer);
}

}  // namespace

Keys typed(const std::string& text, double seconds) {
    Keys keys;
    // Only the first key carries the delay: "42" after 1.5 seconds becomes 4 at 1.5 and 2 at 0.
    for (char ch : text) keys.push_back({key_char(ch), keys.empty() ? seconds : 0});
    return keys;
}

Keys answer_right(const DrillState& d, double seconds) { return typed(answer_digits(d), seconds); }

Keys answer_wrong(const DrillState& d, double seconds) {
    const std::string right = answer_digits(d);
    // Same length, so the entry ends by itself; never a leading "0".
    std::string wrong = right;
    // Only the last digit changes: 12 becomes 13 and 19 becomes 18.
    wrong.back() = wrong.back() == '9' ? '8' : static_cast<char>(wrong.back() + 1);
    return typed(wrong, seconds);
}

void pupil_install(Harness& h, Pupil pupil) {
    // The answer callback gets no default, so a test that reaches the answer entry must supply
    // one.
    if (!pupil.prompt) pupil.prompt = [](const DrillState&) { return Keys{{kKeyEnter}}; };
    if (!pupil.summary) pupil.summary = [](const DrillState&) { return Keys{{kKeyEsc}}; };
    if (!pupil.elsewhere) pupil.elsewhere = [](const DrillState&) { return Keys{script_end()}; };
    // The harness is held by reference and must outlive the hook, while the pupil is copied. The
    // program is looked up anew at each call.
    h.platform.next = [&h, pupil](const Screen& s) {
        const DrillState& d = h.program->drill;
        Keys keys;
        switch (place_of(d, s)) {
        case Place::answer: keys = pupil.answer(d); break;
        case Place::prompt: keys = pupil.prompt(d); break;
        case Place::summary: keys = pupil.summary(d); break;
        case Place::elsewhere: keys = pupil.elsewhere(d); break;
        }
        // An empty list has no front to return, so it ends the test with a clear message.
        if (keys.empty()) throw std::logic_error("the pupil has no key to type");
        for (std::size_t i = 1; i < keys.size(); ++i) h.platform.keys.push_back(keys[i]);
        return keys.front();
    };
}

int draw_after(Harness& h, const DrillState& d, double seconds) {
    return draw_after(h, d, seconds, h.program->console.random);
}

int draw_after(Harness& h, const DrillState& d, double seconds, const Random& random) {
    ScriptedPlatform future;
    future.start = h.platform.start;
    future.elapsed = h.platform.elapsed;
    future.advance(seconds);
    // The probe works on a copy of the random state and a clock moved ahead, so trying a draw uses
    // up nothing of the program's.
    Console probe(future);
    probe.random = random;
    return drill_draw(probe, d);
}

double delay_for_task(Harness& h, const DrillState& d, int task, double from) {
    // Counting whole hundredths avoids the drift of adding 0.01 repeatedly, and rounding turns
    // 0.29 * 100, slightly below 29 in binary, into 29. The search includes its starting point and
    // gives up after 999.99 seconds.
    for (long hundredths = std::lround(from * 100); hundredths < 100000; ++hundredths) {
        const double delay = static_cast<double>(hundredths) / 100.0;
        if (draw_after(h, d, delay) == task) return delay;
    }
    throw std::logic_error("no delay draws the task");
}

DrillState loaded(SubMenu menu, char key) {
    DrillState d;
    // Menu and key must name an existing set, as the result of the search is dereferenced at once.
    task_set_load(d, *task_set_find(menu, key));
    return d;
}

}  // namespace zolm::test
