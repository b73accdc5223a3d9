// Which files a report reads: a PATH is a pupil's folder (its history, or
// its results file where the history gives no answer), a history or
// results file, or a class folder whose sub-folders are pupils' folders.
// A pupil is named by a history's file name where it gives one, else after
// the folder that holds the file; files of one name are one pupil.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_model.hpp"

namespace zolm {
struct FileLayer;  // files/file_layer.hpp
}  // namespace zolm

namespace zolm::report {

// Read the pupils of `paths` through `files` for a report made on `today`
// (each keeps its model as it was 7 and 28 days before), sorted by name as
// a German reader expects (`name_before`). Problems and notes go to
// `messages`; false when some input could not be read, or not whole.
bool report_read(FileLayer& files, const std::vector<std::string>& paths, Day today,
                 std::vector<Pupil>& pupils, std::vector<std::string>& messages);

// The same, handing each pupil to `pupil` as soon as it is read, in the
// same order, and keeping none.
bool report_read_each(FileLayer& files, const std::vector<std::string>& paths, Day today,
                      const std::function<void(Pupil&)>& pupil, std::vector<std::string>& messages);

// The pupil that a history's file name names: "Anna" for the page's
// download ZOLM-VERLAUF-Anna.CSV and for a browser's second copy of it,
// ZOLM-VERLAUF-Anna (1).CSV (the letters of ZOLM-VERLAUF- and .CSV in any
// case); nothing for another name.
std::optional<std::string> history_file_pupil(std::string_view file);

}  // namespace zolm::report
