// One drill run over the drill state's task set, or over the places of a
// practice round in their order.
//
// - A solved task is never put up again in the same run, so the solved
//   count reaches the task count exactly once.
// - The attempt count goes up when a task is put up, before its answer.
// - Every time value is a single-precision number of seconds; a task time
//   is at most 99.
// - The keyboard is never flushed: a key typed ahead is taken by the next
//   wait.
// - The end of the program that a key wait brings (Ctrl+C pressed by
//   accident, the terminal gone) ends the run like ESC, so that it is saved
//   all the same; at the after-task prompt the last time is blanked first,
//   as for ESC.
#include "drill/drill_run.hpp"

#include <algorithm>
#include <utility>

#include "drill/answer_entry.hpp"
#include "drill/drill_screen.hpp"
#include "drill/drill_state.hpp"
#include "drill/run_figures.hpp"
#include "history/history.hpp"
#include "learning/learning_rules.hpp"
#include "platform/console.hpp"
#include "text/clock.hpp"

namespace zolm {

namespace {

constexpr float kTaskTimeCap = 99.0f;
constexpr float kStatusMiCap = 99.0f;

// The typed answer's digits as a number.
float drill_typed_value(const std::string& typed) {
    int value = 0;
    for (const char digit : typed) value = value * 10 + (digit - '0');
    return static_cast<float>(value);
}

// Exchange the two factors of the current task with a chance of one half;
// the working text keeps the form that was put up.
void drill_swap(Console& c, DrillState& d) {
    random_reseed(c.random, console_clock(c));
    if (static_cast<int>(random_draw(c.random) * 2.0f) != 1) return;
    std::string& text = drill_task(d, d.current).text;
    text = text.substr(5, 2) + text.substr(2, 3) + text.substr(0, 2);
}

// The task of a practice round's next place, put into the form the round
// shows it in. Places are done in order, each once answered right, so the
// next one is the one after the places solved (a place answered wrong has
// been moved further back).
int drill_place(DrillState& d) {
    const PlannedTask& place = d.plan.at(static_cast<std::size_t>(d.solved_count));
    drill_task(d, place.task).text = place.text;
    return place.task;
}

// Choose the next task and put it up with the status bar.
void drill_put_up(Console& c, DrillState& d) {
    drill_screen_prepare(c.screen, d);
    d.current = d.plan.empty() ? drill_draw(c, d) : drill_place(d);
    if (!d.last_answer_right && d.learning) d.current = d.previous;
    d.previous = d.current;
    ++d.attempt_count;
    if (d.swaps) drill_swap(c, d);
    drill_screen_put_up(c.screen, d);
    d.task_start = console_clock(c);
    drill_screen_status_bar(c.screen, d);
}

// A practice round's place answered wrong comes back after a few other
// tasks (after all the others left, when fewer are), so that it is asked
// from memory again, not from the feedback just read.
void drill_place_later(DrillState& d) {
    const auto here = static_cast<std::ptrdiff_t>(d.solved_count);
    const auto last = static_cast<std::ptrdiff_t>(d.plan.size()) - 1;
    const std::ptrdiff_t later = std::min(here + learning::kRules.miss_comes_back, last);
    std::rotate(d.plan.begin() + here, d.plan.begin() + here + 1, d.plan.begin() + later + 1);
}

// Time the answer, count it and show whether it was right.
void drill_check(Console& c, DrillState& d, History* history) {
    d.typed_value = drill_typed_value(d.typed_text);
    float time = elapsed_seconds(d.task_start, console_clock(c));
    if (time > kTaskTimeCap) time = kTaskTimeCap;
    d.last_task_time = time;
    drill_task(d, d.current).solving_time = time;
    d.total_time += time;

    screen_locate(c.screen, 15, 40);
    const bool right = d.typed_value == static_cast<float>(drill_task(d, d.current).answer);
    drill_screen_feedback(c.screen, d, right);
    history_record(history, {d.attempt_count, drill_task(d, d.current).text, d.typed_text, right,
                             d.last_task_time});
    d.last_answer_right = right;
    if (right) {
        ++d.solved_count;
        drill_task(d, d.current).solved = true;
    } else if (!d.plan.empty()) {
        drill_place_later(d);
    }
}

// The after-task prompt, with the status MI brought up to date first while
// a task is solved (else the MI of an earlier run stays): the event of
// Enter (go on), of ESC, or the end.
KeyEvent drill_prompt(Console& c, DrillState& d) {
    if (d.solved_count > 0) {
        d.status_mi = run_average(d);
        if (d.status_mi > kStatusMiCap) d.status_mi = kStatusMiCap;
    }
    drill_screen_after_task(c.screen, d);
    for (;;) {
        const KeyEvent event = console_key(c);
        if (event_ends(event) || event.key == kKeyEnter || event.key == kKeyEsc) return event;
    }
}

}  // namespace

int drill_draw(Console& c, const DrillState& d) {
    int drawn;
    do {
        random_reseed(c.random, console_clock(c));
        drawn = random_pick(c.random, d.task_count);
    } while (drill_task(d, drawn).solved);
    return drawn;
}

RunOutcome drill_run(Console& c, DrillState& d, History* history) {
    d.last_answer_right = true;
    const LocalTime start = c.platform.local_time();
    d.run_start = clock_seconds(start);
    history_start_run(history, start, d.set_code);
    for (;;) {
        drill_put_up(c, d);
        Answer answer = answer_entry(c, d);
        if (answer.kind != Answer::Kind::typed) {
            d.run_end = console_clock(c);
            if (answer.kind == Answer::Kind::esc) return {RunEnd::aborted};
            return {RunEnd::interrupted, answer.signal};
        }
        d.typed_text = std::move(answer.typed);
        drill_check(c, d, history);
        if (d.solved_count == d.task_count) {
            d.run_end = console_clock(c);
            drill_screen_summary(c.screen, d);
            return {RunEnd::complete};
        }
        const KeyEvent event = drill_prompt(c, d);
        if (event_is(event, kKeyEnter)) continue;
        drill_screen_blank_time(c.screen);
        d.run_end = console_clock(c);
        if (event_ends(event)) return {RunEnd::interrupted, event.signal};
        return {RunEnd::aborted};
    }
}

Ending drill_summary_wait(Console& c) {
    for (;;) {
        const KeyEvent event = console_key(c);
        if (event_ends(event) || event.key == kKeyEsc) return ending_of(event);
    }
}

}  // namespace zolm
