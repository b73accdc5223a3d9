// The results file writer: every task of the run with the time of its
// latest answer, the run's counters, duration and MI, and the date and
// time of writing, into "ZOLM.TXT" through the file channel, replacing its content.
#pragma once

namespace zolm {

struct Console;
struct DrillState;
struct FileChannel;
struct FileTrap;

// Write the results file from the drill state; nothing at all while no
// task of the run has been answered right. Error 70 is reported through
// `trap` and the writer goes on; any other error ends it and goes up.
void results_file_write(Console& c, DrillState& d, FileChannel& files, FileTrap& trap);

}  // namespace zolm
