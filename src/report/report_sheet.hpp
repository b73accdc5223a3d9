// The practice sheet for home: one A4 page per pupil, for the pupil and the
// parents, printed from a browser with its print dialog's defaults.
//
// - A sheet holds one pupil's data only: the name, the date (and the
//   report's title), the facts the next practice round would practise as
//   written exercises, each fact twice, once as put up and once with a
//   missing number ("7 x _ = 56"), mixed so that the two are never side by
//   side; each hartnäckig fact with a way to it from a neighbour the pupil
//   knows; the pupil's most frequent wrong answers as "Achtung: 7 x 8 ist
//   nicht 54".
// - What a sheet lists is capped, so that it always fits one page; black
//   on white with lines and frames, so that it prints alike in colour and
//   in grey, with or without background graphics.
// - The same pupil on the same day gets the same sheet: its order is drawn
//   from the program's random source seeded by the name and the day.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_model.hpp"
#include "report/report_output.hpp"

namespace zolm::report {

inline constexpr int kSheetFacts = 20;  // facts practised, each twice
inline constexpr std::size_t kSheetWays = 6;
inline constexpr std::size_t kSheetWarnings = 5;

// One exercise: the text before the blank, the blank's place, and after.
struct SheetExercise {
    std::string before;  // "7 x 8 = " or "7 x "
    std::string after;   // "" or " = 56"
};

struct Sheet {
    std::vector<SheetExercise> exercises;
    std::vector<std::string> ways;      // "7 x 8 = 7 x 7 + 7"
    std::vector<std::string> warnings;  // "Achtung: 7 x 8 ist nicht 54"
};

// The sheet of `p` on `at.today`.
Sheet sheet_of(const Pupil& p, const ReportContext& at);

// The page of sheets piece by piece: its head, one pupil's sheet, its tail.
std::string sheet_html_head(const ReportContext& at);
std::string sheet_html_pupil(const Pupil& p, const ReportContext& at);
std::string sheet_html_tail();

// The whole page of the sheets of `pupils`.
std::string sheet_html(const std::vector<Pupil>& pupils, const ReportContext& at);

// Read the pupils of `paths` and hand their page of sheets to `out` piece
// by piece, each sheet as soon as its pupil is read (nothing when no
// pupil was read); as report_make does for the report.
ReportMade sheet_make(FileLayer& files, const std::vector<std::string>& paths,
                      const ReportContext& at, const std::function<void(std::string_view)>& out,
                      std::vector<std::string>& messages);

}  // namespace zolm::report
