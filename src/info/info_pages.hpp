// The four info pages: fixed German text about the program, its teaching
// idea and its task sets; any key moves on to the next page.
#pragma once

#include <string_view>

#include "platform/key.hpp"

namespace zolm {

struct Console;

// Show the four pages one after another, then return; the first names the
// results file. The end of the program leaves them at the page it came at.
[[nodiscard]] Ending info_pages_show(Console& c, std::string_view results_file);

}  // namespace zolm
