// The four info pages: fixed German text about the program, its teaching
// idea and its task sets; any key moves on to the next page.
#pragma once

namespace zolm {

struct Program;

// Show the four pages one after another, then return.
void info_pages_show(Program& p);

}  // namespace zolm
