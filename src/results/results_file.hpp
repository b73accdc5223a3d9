// The results file writer: every task of the run with the time of its
// latest answer, the run's counters, duration and MI, and the date and
// time of writing, into "ZOLM.TXT" on channel 1, replacing its content.
#pragma once

namespace zolm {

struct Program;

// Write the results file from the drill state; nothing at all while no
// task of the run has been answered right.
void results_file_write(Program& p);

}  // namespace zolm
