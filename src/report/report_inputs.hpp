// Which files a report reads: a PATH is a pupil's folder (its history, or
// its results file where there is none), a history or results file, or a
// class folder whose sub-folders are pupils' folders. A pupil is named
// after the folder that holds the file.
#pragma once

#include <string>
#include <vector>

#include "report/report_model.hpp"

namespace zolm::report {

// Read the pupils of `paths`, in the order given (a class folder's pupils
// by name). Problems go to `messages`; false when some input could not be
// read.
bool report_read(const std::vector<std::string>& paths, std::vector<Pupil>& pupils,
                 std::vector<std::string>& messages);

// `text` (a folder or file name) with every control character shown as
// "?", so that a name cannot send a terminal escape sequences.
std::string report_printable(std::string_view text);

}  // namespace zolm::report
