// Reading the answer history back, beside its writer: one line into a
// HistoryAnswer, and a whole file streamed block by block through the file
// layer, so that memory stays bounded however long the file grows.
//
// - The first line must be the header; a header line met again later (two
//   programs that created the file at the same moment) is passed over, and
//   so are empty lines.
// - A line that is the start of a history line (the writer's line end after
//   a line cut short, by a full disk say) is an answer written only in
//   part: skipped, and counted apart from damaged lines.
// - A line longer than any history line, or one holding control bytes, ends
//   the reading at once: the file is no history from there on, and reading
//   it through could take hours (a sparse file of zeros).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "history/history_answer.hpp"

namespace zolm {

struct FileLayer;  // files/file_layer.hpp

// Parse one history line (without its line end) into `out`; "" when it is
// a history line, else why not (German, UTF-8).
std::string history_parse_line(std::string_view line, HistoryAnswer& out);

// Parse `line` quickly when it is written exactly as the writer writes
// it; false for anything else, which history_parse_line then judges. What
// it takes, history_parse_line takes the same way; the reader of a file
// tries it first.
bool history_parse_written(std::string_view line, HistoryAnswer& out);

// True when `line` is no history line but the start of one, cut short
// anywhere after its first byte.
bool history_line_cut_short(std::string_view line);

// Lines of one kind that the reader passed over: the first and how many.
struct HistorySkipped {
    long first_line = 0;
    std::string first_reason;  // German, UTF-8
    long count = 0;
};

// What reading one history file met.
struct HistoryRead {
    long answers = 0;        // handed on
    long lines = 0;          // read, the header included
    bool empty = false;      // not a single byte
    HistorySkipped damaged;  // lines that are no history line
    HistorySkipped cut;      // answers written only in part
    std::string stop;        // why the rest of the file was not read; "" when it was
    long stop_line = 0;      // the line of `stop`; 0 when the file could not be opened
};

// Read the history `name` through `files`, handing each answer to
// `answer` in the order of the file.
HistoryRead history_read_file(FileLayer& files, const std::string& name,
                              const std::function<void(const HistoryAnswer&)>& answer);

}  // namespace zolm
