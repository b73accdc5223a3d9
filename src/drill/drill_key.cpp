/*
 * Keys pass straight through; only a Signalled is caught, and the bare throw hands the same
 * exception on once any saving is done.
 */
#include "drill/drill_key.hpp"

#include "control/program.hpp"
#include "drill/drill_screen.hpp"
#include "results/results_file.hpp"

namespace zolm {

std::string drill_key(Program& p, DrillWait wait) {
    try {
        return console_key(p.console);
    } catch (const Signalled&) {
        if (wait != DrillWait::summary) {
            if (wait == DrillWait::after_task) drill_screen_blank_time(p.console);
            results_file_write(p);
        }
        throw;
    }
}

}  // namespace zolm
