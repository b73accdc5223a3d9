// The drill screen: the task box, the answer box, the feedback line, the
// three-row status bar and the run summary.
//
// The screen is cleared only before the first task of a run; after that
// every step overwrites exactly the cells it names, so whatever a step does
// not redraw stays visible. Nothing is printed on row 25 with a line end,
// so the drill screen never scrolls. The steps only read the drill state.
#pragma once

namespace zolm {

struct Screen;
struct DrillState;

// Clear the screen for the first task, else blank the old task, answer and
// feedback.
void drill_screen_prepare(Screen& s, const DrillState& d);

// The task box with the current task in red, and the empty answer box.
void drill_screen_put_up(Screen& s, const DrillState& d);

// Clear the answer box after Backspace, leaving the cursor below it.
void drill_screen_clear_answer(Screen& s);

// The rule and the task form of the status bar, with the program name and
// version on the first task of a run.
void drill_screen_status_bar(Screen& s, const DrillState& d);

// "richtig", or "falsch; richtig ist: " and the correct answer, from the
// cursor position (row 15, column 40).
void drill_screen_feedback(Screen& s, const DrillState& d, bool right);

// The after-task form of the status bar: last task time, solved count,
// "weiter mit ENTER" and the status MI.
void drill_screen_after_task(Screen& s, const DrillState& d);

// Blank the last task time at the start of row 25.
void drill_screen_blank_time(Screen& s);

// The run summary of a complete run, in place of the status bar.
void drill_screen_summary(Screen& s, const DrillState& d);

}  // namespace zolm
