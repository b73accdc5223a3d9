// A scripted pupil for drill runs: when the queued keys run out, it looks at
// the screen to see where the run waits (answer entry, after-task prompt,
// run summary, or elsewhere) and asks the test for the keys to type there,
// so a test can answer whatever task the run has drawn.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "drill/drill_state.hpp"
#include "drill/task_catalogue.hpp"
#include "harness/scripted_platform.hpp"

namespace zolm::test {

using Keys = std::vector<ScriptedKey>;

struct Pupil {
    // At the answer entry of a freshly put-up task: the keys of the answer.
    std::function<Keys(const DrillState&)> answer = {};
    // At the after-task prompt; Enter by default.
    std::function<Keys(const DrillState&)> prompt = {};
    // At the run summary, and at any wait after the last task was solved
    // (a file error reported by the writer); ESC by default.
    std::function<Keys(const DrillState&)> summary = {};
    // Anywhere else (main menu, sub-menu); ends the script by default.
    std::function<Keys(const DrillState&)> elsewhere = {};
};

// Answer the current task right: its digits, all arriving `seconds` after
// the task was put up (the first digit takes the time).
Keys answer_right(const DrillState& d, double seconds = 0);

// A wrong answer: a digit string that differs from the correct answer.
Keys answer_wrong(const DrillState& d, double seconds = 0);

// The keys of `text` as typed, the first after `seconds`.
Keys typed(const std::string& text, double seconds = 0);

// Let `pupil` answer for the rest of the script.
void pupil_install(Harness& h, Pupil pupil);

// The task a draw would pick `seconds` from now with the program's current
// random state, over the tasks of `d`.
int draw_after(Harness& h, const DrillState& d, double seconds);
// The same with the random state `random`.
int draw_after(Harness& h, const DrillState& d, double seconds, const Random& random);

// The shortest delay (in hundredths, from `from` on) after which a draw
// picks `task`.
double delay_for_task(Harness& h, const DrillState& d, int task, double from = 0);

// The drill state of `set` freshly loaded, as the run will see it.
DrillState loaded(SubMenu menu, char key);

}  // namespace zolm::test
