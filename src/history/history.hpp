// The answer history: every answer the drill run judges, one line each,
// appended at once to ZOLM-VERLAUF.CSV beside the results file, so that a
// teacher can see every answer of every run, right or wrong.
//
// - The file is ASCII, fields separated by ";", lines ended by 10; a file
//   created here comes into being at once with the header line and its
//   first line, so that two programs never both write a header. Lines are
//   only ever added, one append of the file layer each; the file is never
//   rewritten or cut, not even after a line that a full medium cut short.
// - A name that is a link, or anything but a regular file, is not written
//   to, and neither is a file whose first line is not the header.
// - Keeping the history never changes the drill: no failure is raised. The
//   first reason an answer could not be written is kept, with the number of
//   answers lost, for the program to tell when it ends; so is a damaged
//   stretch that a reading of the history passed over.
#pragma once

#include <string>
#include <string_view>

#include "files/file_layer.hpp"
#include "platform/platform.hpp"

namespace zolm {

inline constexpr std::string_view kHistoryFile = "ZOLM-VERLAUF.CSV";
inline constexpr std::string_view kHistoryHeader = "lauf;reihe;nr;aufgabe;antwort;richtig;ms";
// A pupil's history downloaded from the page: the pupil's name for the '*'.
inline constexpr std::string_view kNamedHistory = "ZOLM-VERLAUF-*.CSV";

struct History {
    FileLayer* files = &posix_file_layer();  // what the history is written through
    std::string path{kHistoryFile};
    std::string run;      // lauf of the current run: "2026-12-23T14:05:07"
    std::string set;      // reihe: "M1" to "M4", "T1" to "T3", "U" a practice round
    std::string failure;  // why answers were lost (German, UTF-8); empty while none was
    long lost = 0;        // answers that could not be written
    std::string damage;   // a damaged stretch a reading met (German, UTF-8); empty while none
};

// One answer as the history keeps it.
struct HistoryEntry {
    int attempt = 0;        // nr: the attempt's number in the run, from 1
    std::string_view task;  // the task as put up (" 6 x  4", "24 :  6")
    std::string_view typed;
    bool right = false;
    float seconds = 0;  // the time taken, capped by the drill
};

// Note the start of a drill run at the local time `start` over the task
// set `set` ("M1" to "M4", "T1" to "T3", "U"). Does nothing when `h` is
// null (no history kept).
void history_start_run(History* h, const LocalTime& start, std::string_view set);

// Append the answer just judged. Does nothing when `h` is null.
void history_record(History* h, const HistoryEntry& answer);

// The history line of one answer, line end included.
std::string history_line(const History& h, const HistoryEntry& answer);

// What the program says at its end when answers were lost or the history
// holds a damaged stretch (German, UTF-8, one line without line end), or ""
// when every answer was kept and the history read whole.
std::string history_report(const History& h);

}  // namespace zolm
