// The results viewer: lists the results file on up to two pages, then waits
// for Arrow Up (read and show it again) or ESC (back to the main menu).
#pragma once

#include <string_view>

namespace zolm {

struct Console;
struct FileChannel;

// How the viewer ended.
enum class ViewerEnd {
    shown,       // the pupil pressed ESC
    no_results,  // there is no results file yet: nothing was shown
    failed,      // a file step failed with `error`
    ended,       // a key wait, or a read that an ending signal stopped,
                 // brought the end of the program, for `signal`
};

struct [[nodiscard]] ViewerOutcome {
    ViewerEnd end = ViewerEnd::shown;
    int error = 0;   // failed: the error number
    int signal = 0;  // ended: the ending signal
};

// Show the results file `results_file` until the pupil presses ESC, or a
// key wait or an ending signal noted during the reading brings the end of
// the program (ended). Error 70 is reported on the screen and the viewer
// goes on. Returns no_results when the open finds no file (53), failed
// with any other error number of the channel (see files/channel.hpp) that
// ended it, the channel free again.
ViewerOutcome results_viewer_run(Console& c, FileChannel& files, std::string_view results_file);

}  // namespace zolm
