// Reading a pupil's files for the report: the answer history line by line,
// or, where there is none, the one run of the results file. Nothing read
// here stops the report: a damaged line is skipped and told about once per
// file, with its line number, in German; an answer the program wrote only
// in part is a note.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "history/history_read.hpp"
#include "report/report_model.hpp"

namespace zolm {
struct FileLayer;  // files/file_layer.hpp
}  // namespace zolm

namespace zolm::report {

// Add `a` to `p`.
void pupil_add(Pupil& p, const HistoryAnswer& a);

// Read the history `path` through `files` into `p`. Problems and notes are
// added to `messages` as "zolm-report: FILE, Zeile N: ...".
HistoryRead history_read(FileLayer& files, const std::string& path, Pupil& p,
                         std::vector<std::string>& messages);

// The same, handing each answer to `answer` in the order of the file.
HistoryRead history_read_each(FileLayer& files, const std::string& path,
                              const std::function<void(const HistoryAnswer&)>& answer,
                              std::vector<std::string>& messages);

// Add the answers of one pupil's several files to `p` in time order, by
// run and then by number in the run (stable), each answer once: the same
// run, number, task, answer and time in two files is one answer.
void pupil_add_merged(Pupil& p, std::vector<HistoryAnswer>& answers);

// True when the file of `r` was read whole: no damaged line, read to its end.
bool history_read_whole(const HistoryRead& r);

// Read the results file `path` (its last run, without right or wrong) into
// `p`, item by item as the results viewer reads it; false when it could not
// be read or is damaged, told in `messages`.
bool results_read(FileLayer& files, const std::string& path, Pupil& p,
                  std::vector<std::string>& messages);

}  // namespace zolm::report
