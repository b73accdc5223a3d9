// Drawing helpers shared by the menus and the info pages.
#pragma once

#include <string_view>

namespace zolm {

struct Console;

// A key label: `before` in black, `key` in red, `after` in black and a line
// end, all on light grey.
void menu_label(Console& c, std::string_view before, std::string_view key, std::string_view after);

struct Next;
struct Program;

// The start step: reset the drill state, set up the screen, draw the main
// menu and run its key loop and whatever the pupil chooses there.
Next start_step(Program& p);

}  // namespace zolm
