#include "control/program.hpp"

#include "control/menu.hpp"

namespace zolm {

Program::Program(Platform& platform, FileLayer& file_layer)
    : console(platform), files(file_layer) {}

void start_over() { throw StartOver{}; }

ProgramEnd program_run(Program& p) {
    for (;;) {
        try {
            try {
                start_step(p);
            } catch (const Error& e) {
                // Raised outside every trapped step.
                trap_enter(p, e);
            }
        } catch (const StartOver&) {
        } catch (const ProgramEnd& end) {
            try {
                file_close_all(p.files);
            } catch (const Error& e) {
                if (end.status == 0) return ProgramEnd{1, error_report(e.number)};
            }
            return end;
        }
    }
}

void program_reset(Program& p) {
    p.drill = DrillState{};
    p.console.random = Random{};
    p.trap = ErrorTrap{};
    p.write_failure = 0;
}

}  // namespace zolm
