// One drill run over the drill state's task set.
//
// - A solved task is never put up again in the same run, so the solved
//   count reaches the task count exactly once.
// - The attempt count goes up when a task is put up, before its answer.
// - Every time value is a single-precision number of seconds; a task time
//   is at most 99.
// - The keyboard is never flushed: a key typed ahead is taken by the next
//   wait.
#include "drill/drill_run.hpp"

#include <string_view>

#include "console/clock.hpp"
#include "console/console.hpp"
#include "console/numbers.hpp"
#include "control/program.hpp"
#include "drill/answer_entry.hpp"
#include "drill/drill_key.hpp"
#include "drill/drill_screen.hpp"
#include "drill/elapsed.hpp"
#include "history/history.hpp"
#include "results/results_file.hpp"

namespace zolm {

namespace {

constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kEnter = "\r";
constexpr float kTaskTimeCap = 99.0f;

// The current task of the run.
Task& drill_task(DrillState& d) { return d.tasks[static_cast<std::size_t>(d.current)]; }

// Learning mode (modes 1 and 2): a task answered wrong comes back at once.
bool drill_learning(const DrillState& d) { return d.mode < 3; }

// Factor swap (multiplication modes 3 and 4).
bool drill_swapping(const DrillState& d) { return d.division == 0 && d.mode > 2; }

// Exchange the two factors of the current task with a chance of one half;
// the working text keeps the form that was put up.
void drill_swap(Console& c, DrillState& d) {
    random_reseed(c.random, console_clock(c));
    if (static_cast<int>(random_draw(c.random) * 2.0f) != 1) return;
    std::string& text = drill_task(d).text;
    text = text.substr(5, 2) + text.substr(2, 3) + text.substr(0, 2);
}

// Choose the next task and put it up with the status bar.
void drill_put_up(Program& p) {
    Console& c = p.console;
    DrillState& d = p.drill;
    drill_screen_prepare(c, d);
    d.current = drill_draw(c, d);
    if (d.last_answer_right == 0 && drill_learning(d)) d.current = d.previous;
    d.previous = d.current;
    ++d.attempt_count;
    if (drill_swapping(d)) drill_swap(c, d);
    drill_screen_put_up(c, d);
    d.task_start = console_clock(c);
    drill_screen_status_bar(c, d);
}

// Time the answer, count it and show whether it was right.
void drill_check(Program& p) {
    Console& c = p.console;
    DrillState& d = p.drill;
    d.typed_value = text_to_number(d.typed_text);
    float time = elapsed_seconds(d.task_start, console_clock(c));
    if (time > kTaskTimeCap) time = kTaskTimeCap;
    d.last_task_time = time;
    drill_task(d).solving_time = time;
    d.total_time += time;

    console_locate(c, 15, 40);
    const bool right = d.typed_value == static_cast<float>(drill_task(d).answer);
    drill_screen_feedback(c, d, right);
    history_record(p.history, d, right);
    if (right) {
        ++d.solved_count;
        d.last_answer_right = 1;
        drill_task(d).solved = 1;
    } else {
        d.last_answer_right = 0;
    }
}

// The last task is solved: summary, results file, wait for ESC.
[[noreturn]] void drill_finish(Program& p) {
    DrillState& d = p.drill;
    d.run_end = console_clock(p.console);
    drill_screen_summary(p.console, d);
    results_file_write(p);
    while (drill_key(p, DrillWait::summary) != kEsc) {}
    d.finished = 1;
    start_over();
}

// The after-task prompt: Enter goes on, ESC saves and starts over.
void drill_prompt(Program& p) {
    drill_screen_after_task(p.console, p.drill);
    for (;;) {
        const std::string key = drill_key(p, DrillWait::after_task);
        if (key == kEnter) return;
        if (key == kEsc) {
            drill_screen_blank_time(p.console);
            results_file_write(p);
            start_over();
        }
    }
}

}  // namespace

int drill_draw(Console& c, const DrillState& d) {
    int drawn;
    do {
        random_reseed(c.random, console_clock(c));
        drawn = random_pick(c.random, d.task_count);
    } while (d.tasks[static_cast<std::size_t>(drawn)].solved == 1);
    return drawn;
}

void drill_run(Program& p) {
    DrillState& d = p.drill;
    d.last_answer_right = 1;
    const LocalTime start = p.console.platform.local_time();
    d.run_start = clock_seconds(start);
    history_start_run(p.history, start, d);
    for (;;) {
        drill_put_up(p);
        d.typed_text = answer_entry(p);
        drill_check(p);
        if (d.solved_count == d.task_count) drill_finish(p);
        drill_prompt(p);
    }
}

}  // namespace zolm
