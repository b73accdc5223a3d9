// The report's two outputs: text for a terminal (grids in colour, 80
// columns) or for a pipe (the same without colour), and one self-contained
// HTML page for a browser and for printing on A4.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_model.hpp"

namespace zolm {
struct FileLayer;  // files/file_layer.hpp
}  // namespace zolm

namespace zolm::report {

// What a report is made for: the day it is made on ("today" for what is
// due and for the counts 7 and 28 days back) and its title ("" for none).
struct ReportContext {
    Day today = 0;
    std::string title;
};

// The text report of `pupils` (UTF-8): its title and date, with several
// pupils the class overview, then each pupil; ANSI colours when `colour`.
std::string report_text(const std::vector<Pupil>& pupils, bool colour, const ReportContext& at);

// The HTML page of `pupils` (UTF-8).
std::string report_html(const std::vector<Pupil>& pupils, const ReportContext& at);

// The legend of the bands of `bands` and of the slip mark: lines of text
// (in colour when `colour`), or a paragraph of the page. Made from the
// table alone, so that a changed limit changes every legend.
std::string report_legend_text(std::span<const learning::BandInfo> bands, bool colour);
std::string report_legend_html(std::span<const learning::BandInfo> bands);

// Why the page may not go to `output`: it names a pupil's file (whatever
// its folder) or one of the `inputs`, as `files` finds them; "" when it may.
std::string report_output_refused(FileLayer& files, const std::string& output,
                                  const std::vector<std::string>& inputs);

// Write `bytes` as the file `name` through `files`: into a new file beside
// it, synced, then put in its place in one step; a link named `name` is
// replaced, never followed. "" when done, else why not (German), the new
// file removed and the old one untouched.
std::string report_write_file(FileLayer& files, const std::string& name, std::string_view bytes);

}  // namespace zolm::report
