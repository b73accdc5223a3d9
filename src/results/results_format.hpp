// The layout of the results file, for its writer and its reader alone: the
// line prefix, the task line and the summary lines with their labels and
// pictures. A label is written here in UTF-8 and goes into the file in
// code page 437.
//
// The file is N task lines, an empty line, then the solved, attempts,
// duration, average and date lines; every non-empty line begins with the
// prefix and every line ends with 13 10.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zolm {

// Every line but the empty one begins with these three bytes.
inline constexpr std::string_view kResultsPrefix = "\xFF\xFF\xFF";

// A task line: the prefix, the task text with a zone advance, and the
// solving time with this picture when the task has one.
inline constexpr std::size_t kResultsTaskText = 7;
inline constexpr std::string_view kResultsTimePicture = "###.## s";

// A figure of a summary line: its picture and the text that follows it.
struct ResultsFigure {
    std::string_view picture;
    std::string_view after;
};

// A summary line: the prefix, its label, then its figures in order.
struct ResultsSummaryLine {
    std::string_view label;
    std::array<ResultsFigure, 2> figures;
    std::size_t figure_count;
};

// The summary lines before the date line, in file order.
enum class ResultsSummary { solved, attempts, duration, average };

// clang-format off
inline constexpr std::array<ResultsSummaryLine, 4> kResultsSummary = {{
    // the solved count, then the task count N
    {" Gelöste Aufgaben:           ",  {{{" ### ", "/"}, {"###", ""}}},                               2},
    {" Anzahl Versuche:            ",  {{{"####", ""}}},                                              1},
    // the run end time minus the run start time
    {" Gesamtdauer:                 ", {{{"###.##", " Sekunden"}}},                                   1},
    // the total time per task answered right, twice: the average and the MI
    {" Durchschnittl. Lösungsdauer: ", {{{"###.##", " Sekunden  =  ZOLM-Index (MI):"}, {"####.##", ""}}}, 2},
}};
// clang-format on

// The summary line of `line`.
constexpr const ResultsSummaryLine& results_summary_line(ResultsSummary line) {
    return kResultsSummary[static_cast<std::size_t>(line)];
}

// The date line: kResultsDateLead, the date "DD.MM.YYYY", kResultsDateGap,
// the time "HH:MM:SS" with a zone advance, kResultsVersionLead and the
// version text.
inline constexpr std::string_view kResultsDateLead = " ";
inline constexpr std::string_view kResultsDateGap = "       ";
inline constexpr std::string_view kResultsVersionLead = "           ZOLM ";

// The most lines a results file has: 64 task lines and six more.
inline constexpr std::size_t kResultsMostLines = 64 + 6;

}  // namespace zolm
