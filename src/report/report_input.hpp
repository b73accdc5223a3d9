// Reading a pupil's files for the report: the answer history line by line,
// or, where there is none, the one run of the results file. Nothing read
// here stops the report: a damaged line is skipped and told about once per
// file, with its line number, in German.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_model.hpp"

namespace zolm::report {

// One answer of the history.
struct Answer {
    std::int64_t start = 0;  // lauf as YYYYMMDDhhmmss
    char set[2] = {};        // reihe: 'M' or 'T' and the digit
    Fact fact;
    std::uint32_t ms = 0;
    bool right = false;
};

// Parse one history line (without its line end) into `out`; "" when it is
// a history line, else why not (German).
std::string history_parse_line(std::string_view line, Answer& out);

// Add `a` to `p`.
void pupil_add(Pupil& p, const Answer& a);

// Read the history `path` into `p`. Problems are added to `messages` as
// "zolm-report: FILE, Zeile N: ..."; false when any part of the file could
// not be read.
bool history_read(const std::string& path, Pupil& p, std::vector<std::string>& messages);

// Read the results file `path` (its last run, without right or wrong) into
// `p`, item by item as the results viewer reads it; false as above.
bool results_read(const std::string& path, Pupil& p, std::vector<std::string>& messages);

}  // namespace zolm::report
