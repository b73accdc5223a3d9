// Drawing helpers shared by the menus and the info pages.
#pragma once

#include <string_view>

namespace zolm {

struct Console;

// A key label: `before` in black, `key` in red, `after` in black and a line
// end, all on light grey.
void menu_label(Console& c, std::string_view before, std::string_view key, std::string_view after);

// The start step: reset the drill state, set up the screen, draw the main
// menu and run its key loop. Returns or throws StartOver to start over.
void start_step(struct Program& p);

}  // namespace zolm
