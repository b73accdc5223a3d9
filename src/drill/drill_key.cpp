#include "drill/drill_key.hpp"

#include <csignal>

#include "control/program.hpp"
#include "drill/drill_screen.hpp"
#include "results/results_file.hpp"

namespace zolm {

std::string drill_key(Program& p, DrillWait wait) {
    try {
        return console_key(p.console);
    } catch (const Signalled& s) {
        // SIGINT is the pupil's own interrupt and saves nothing.
        const bool hang_up = s.signal == SIGHUP || s.signal == SIGTERM;
        if (hang_up && wait != DrillWait::summary) {
            if (wait == DrillWait::after_task) drill_screen_blank_time(p.console);
            results_file_write(p);
        }
        throw;
    }
}

}  // namespace zolm
