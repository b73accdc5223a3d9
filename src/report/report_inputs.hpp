// Which files a report reads: a PATH is a pupil's folder (its history, or
// its results file where the history gives no answer), a history or
// results file, or a class folder whose sub-folders are pupils' folders.
// A pupil is named after the folder that holds the file.
#pragma once

#include <string>
#include <vector>

#include "report/report_model.hpp"

namespace zolm {
struct FileLayer;  // files/file_layer.hpp
}  // namespace zolm

namespace zolm::report {

// Read the pupils of `paths` through `files`, sorted by name as a German
// reader expects (`name_before`). Problems and notes go to `messages`; false
// when some input could not be read, or not whole.
bool report_read(FileLayer& files, const std::vector<std::string>& paths,
                 std::vector<Pupil>& pupils, std::vector<std::string>& messages);

}  // namespace zolm::report
