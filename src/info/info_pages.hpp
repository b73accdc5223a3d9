// The four info pages: fixed German text about the program, its teaching
// idea and its task sets; any key moves on to the next page.
#pragma once

#include <string_view>

namespace zolm {

struct Console;

// Show the four pages one after another, then return; the first names the
// results file.
void info_pages_show(Console& c, std::string_view results_file);

}  // namespace zolm
