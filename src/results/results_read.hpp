// The results file read back as a record: its task lines and its summary,
// item by item through the text file channel as the results viewer reads
// it, on the layout the writer writes (results/results_format.hpp).
//
// Figures are read as the writer writes them, a point before the decimals
// whatever the locale, and each must lie in the range a run can give;
// anything else, and a line not laid out as the writer lays it out, is
// damage, told in German with the number of its line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/clock.hpp"

namespace zolm {

struct FileChannel;  // files/channel.hpp

// No results file is larger; a larger one is not a results file.
inline constexpr std::size_t kResultsMostBytes = std::size_t{16} * 1024;

// A task line: the task as put up and its solving time.
struct ResultsTaskLine {
    std::string text;  // 7 characters, as task_text makes them: " 6 x  4", "24 :  6"
    int first = 0;     // first op second: a factor, or the product : the divisor
    char op = 'x';     // 'x' or ':'
    int second = 0;
    int answer = 0;              // the right answer, from the catalogue
    std::optional<double> time;  // seconds, two decimals; none when the line has none
};

struct ResultsRecord {
    // The task set's code from the catalogue ("M1" to "T3"), or
    // kPracticeSetCode for a practice round's distinct tasks.
    std::string set;
    std::vector<ResultsTaskLine> tasks;  // N, in file order
    int solved = 0;                      // of N
    int attempts = 0;
    double duration = 0;  // seconds
    double mi = 0;        // the total time per task answered right
    // When the file was written, to the second; 24:00:00 in the last half
    // second of a day, as the time text rounds.
    LocalTime written;
    std::string version;  // "V 1.0a"
};

// What reading the results file gave.
struct [[nodiscard]] ResultsRead {
    int error = 0;         // not 0: the channel's error number that ended the reading
    std::size_t line = 0;  // not 0: the file is damaged in this line (from 1) ...
    std::string damage;    // ... for this reason
    ResultsRecord record;  // when neither

    bool ok() const { return error == 0 && line == 0; }
};

// Read the results file `name` through `files`, which must be free; it is
// free again afterwards. Returns the channel's error number of the open
// (53 for a missing file; see files/channel.hpp) or of a read, or the first
// damaged line, or the record.
ResultsRead results_file_read(FileChannel& files, std::string_view name);

}  // namespace zolm
