// The start step, the main menu and its two sub-menus: the program's spine,
// from which every activity is started and to which each returns.
#pragma once

namespace zolm {

struct Next;
struct Program;

// The start step: reset the drill state, set up the screen, draw the main
// menu and run its key loop and whatever the pupil chooses there.
Next start_step(Program& p);

}  // namespace zolm
