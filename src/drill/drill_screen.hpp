// The drill screen: the task box, the answer box, the feedback line, the
// three-row status bar and the run summary.
//
// The screen is cleared only before the first task of a run; after that
// every step overwrites exactly the cells it names, so whatever a step does
// not redraw stays visible. Nothing is printed on row 25 with a line end,
// so the drill screen never scrolls. The steps read the drill state and
// write only its status MI value.
#pragma once

namespace zolm {

struct Console;
struct DrillState;

// Clear the screen for the first task, else blank the old task, answer and
// feedback.
void drill_screen_prepare(Console& c, const DrillState& d);

// The task box with the current task in red, and the empty answer box.
void drill_screen_put_up(Console& c, const DrillState& d);

// The rule and the task form of the status bar, with the program name and
// version on the first task of a run.
void drill_screen_status_bar(Console& c, const DrillState& d);

// "richtig", or "falsch; richtig ist: " and the correct answer, from the
// cursor position (row 15, column 40).
void drill_screen_feedback(Console& c, const DrillState& d, bool right);

// The after-task form of the status bar: last task time, solved count,
// "weiter mit ENTER" and the running MI, which it updates first.
void drill_screen_after_task(Console& c, DrillState& d);

// Blank the last task time at the start of row 25.
void drill_screen_blank_time(Console& c);

// The run summary of a complete run, in place of the status bar.
void drill_screen_summary(Console& c, const DrillState& d);

}  // namespace zolm
