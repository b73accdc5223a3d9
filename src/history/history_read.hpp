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
// - A damaged stretch (the zeros a power loss leaves where the last block
//   was, binary data, a line longer than any history line, bytes that are
//   no UTF-8) is passed over up to the next line end, and reading goes on
//   with the whole line after it; stretches that follow one another are
//   one. A stretch costs no more than its own bytes, read in bounded
//   blocks, and a hole in a sparse file costs nothing: it is skipped.
// - Only a first line that is no header ends the reading: the file is no
//   history at all.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/status.hpp"
#include "history/history_answer.hpp"

namespace zolm {

struct FileLayer;  // files/file_layer.hpp
struct History;    // history/history.hpp

// Parse one history line (without its line end) into `out`; ok when it is
// a history line, else kStatusMalformed and why not.
Status history_parse_line(std::string_view line, HistoryAnswer& out);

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

// Damaged stretches that the reader passed over: the first, and how many.
struct HistoryStretches {
    long count = 0;
    long first_line = 0;                  // the line it begins in
    unsigned long long first_offset = 0;  // its first byte in the file, from 0
    unsigned long long first_bytes = 0;   // its length, up to its line end
};

// What reading one history file met.
struct HistoryRead {
    long answers = 0;            // handed on
    long lines = 0;              // read, the header included
    bool empty = false;          // not a single byte
    HistorySkipped damaged;      // lines that are no history line
    HistorySkipped cut;          // answers written only in part
    HistoryStretches stretches;  // damaged stretches passed over
    Status stop;         // why the rest of the file was not read (the errno value of a failed
                         // call, else kStatusMalformed); ok when it was read to its end
    long stop_line = 0;  // the line of `stop`; 0 when the file could not be opened
};

// Read the history `name` through `files`, handing each answer to
// `answer` in the order of the file.
HistoryRead history_read_file(FileLayer& files, const std::string& name,
                              const std::function<void(const HistoryAnswer&)>& answer);

// How long the first damaged stretch that `read` passed over is and where
// it begins (German, UTF-8, its line left to the caller), or "" when it
// met none.
std::string history_stretch_text(const HistoryRead& read);

// Keep the damaged stretch that `read` met in `h`, for the program to tell
// when it ends. Does nothing when `h` is null.
void history_note_read(History* h, const HistoryRead& read);

}  // namespace zolm
