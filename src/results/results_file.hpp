// The results file writer: every task of the run with the time of its
// latest answer, the run's counters, duration and MI, and the date and
// time of writing, into "ZOLM.TXT" through the file channel, replacing its content.
#pragma once

#include <string_view>

#include "platform/key.hpp"

namespace zolm {

// The results file's name.
inline constexpr std::string_view kResultsFile = "ZOLM.TXT";

struct Console;
struct DrillState;
struct FileChannel;

// How the writer ended.
struct [[nodiscard]] WriterOutcome {
    int error = 0;  // 0, or the error number that ended it
    Ending ending;  // the end of the program, when it came at a 70 report
};

// Write the results file from the drill state of a run that has ended;
// nothing at all while no task of the run has been answered right. Error 70 is reported on the
// screen and the writer goes on; when it refused the open, the writer
// clears the screen light grey on black and writes nothing. Returns error
// 0, or the error number that ended the writer (any other of the channel's;
// see files/channel.hpp), the channel free again and the old file kept.
// The end of the program at a 70 report's wait ends the writer too, the
// new file dropped and the old one kept: that end is returned.
WriterOutcome results_file_write(Console& c, const DrillState& d, FileChannel& files);

}  // namespace zolm
