// The results viewer: lists the results file on up to two pages, then waits
// for Arrow Up (read and show it again) or ESC (back to the main menu).
#pragma once

#include <string_view>

namespace zolm {

struct Console;
struct FileChannel;
struct FileTrap;

// Show the results file `results_file` until the pupil presses ESC. Error
// 70 is reported through `trap` and the viewer goes on; any other error
// ends it and goes up.
void results_viewer_run(Console& c, FileChannel& files, FileTrap& trap,
                        std::string_view results_file);

}  // namespace zolm
