// The results file writer: every task of the run with the time of its
// latest answer, the run's counters, duration and MI, and the date and
// time of writing, into "ZOLM.TXT" through the file channel, replacing its content.
#pragma once

#include "files/file_result.hpp"

namespace zolm {

struct Console;
struct DrillState;
struct FileChannel;

// Write the results file from the drill state; nothing at all while no
// task of the run has been answered right. Error 70 is reported on the
// screen and the writer goes on; when it refused the open, the writer
// clears the screen light grey on black and writes nothing. Returns 0, or
// the error number that ended the writer (any other of the channel's; see
// files/channel.hpp), the channel free again and the old file kept.
FileStatus results_file_write(Console& c, DrillState& d, FileChannel& files);

}  // namespace zolm
