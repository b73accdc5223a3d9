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
            // A results file still being written is incomplete: the old one
            // stays.
            file_discard_all(p.files);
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
