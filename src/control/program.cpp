#include "control/program.hpp"

#include <utility>

#include "control/error_trap.hpp"
#include "control/menu.hpp"
#include "results/results_file.hpp"

namespace zolm {

Program::Program(Platform& platform, FileLayer& file_layer)
    : console(platform), files(file_layer) {}

namespace {

// Close what is still open as the program ends; a failure turns a normal
// end into an error report.
ProgramEnd program_finish(Program& p, ProgramEnd end) {
    const FileStatus closed = file_close_all(p.files);
    if (!closed.ok() && end.status == 0) return ProgramEnd{1, error_report(closed.error)};
    return end;
}

}  // namespace

// An error the grid noted ends the program, whatever the activity made of
// the end event that its next key wait brought.
ProgramEnd program_run(Program& p) {
    for (;;) {
        Next next = start_step(p);
        if (p.console.screen.error != 0)
            next = trap_grid_error(p, std::exchange(p.console.screen.error, 0));
        if (next.end) return program_finish(p, next.how);
    }
}

void program_save_run_so_far(Program& p) {
    if (!p.run_under_way) return;
    DrillState so_far = p.drill;
    so_far.run_end = console_clock(p.console);
    // A failure is the next save's to report: the run goes on as it was.
    (void)results_file_write(p.console, so_far, p.files);
}

void program_reset(Program& p) {
    p.drill = DrillState{};
    p.console.random = Random{};
}

}  // namespace zolm
