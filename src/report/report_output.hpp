// The report's two outputs: text for a terminal (grids in colour, 80
// columns) or for a pipe (the same without colour), and one self-contained
// HTML page for a browser and for printing on A4.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.hpp"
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

// The same reports made pupil by pupil: the head (title, date and, with
// several pupils, the class overview of `c`), then each pupil's part, then
// the tail. report_text and report_html are these pieces put together.
std::string report_text_head(const ClassFigures& c, bool colour, const ReportContext& at);
std::string report_text_pupil(const Pupil& p, bool colour, const ReportContext& at);
std::string report_html_head(const ClassFigures& c, const ReportContext& at);
std::string report_html_pupil(const Pupil& p, const ReportContext& at);
std::string report_html_tail();

// Which report to make.
enum class ReportForm { text, text_colour, html };

// What report_make read.
struct ReportMade {
    bool all = true;         // every input read whole
    std::size_t pupils = 0;  // the pupils reported
    bool whole = true;       // false when the pupils' parts kept aside could not be read back
};

// Read the pupils of `paths` through `files` and hand their report in
// `form` to `out`, piece by piece, nothing when no pupil was read. Each
// pupil's part is made as soon as the pupil is read and kept aside in an
// unnamed temporary file (in memory where none can be made), so that of
// the pupils read only the class figures stay in memory; the head with the
// class overview goes to `out` first once all are read. Problems and
// notes go to `messages` as report_read gives them.
ReportMade report_make(FileLayer& files, const std::vector<std::string>& paths, ReportForm form,
                       const ReportContext& at, const std::function<void(std::string_view)>& out,
                       std::vector<std::string>& messages);

// The legend of the bands of `bands` and of the slip mark: lines of text
// (in colour when `colour`), or a paragraph of the page. Made from the
// table alone, so that a changed limit changes every legend.
std::string report_legend_text(std::span<const learning::BandInfo> bands, bool colour);
std::string report_legend_html(std::span<const learning::BandInfo> bands);

// Whether the page may go to `output`: kStatusRefused, and why, when it
// names a pupil's file (whatever its folder) or one of the `inputs`, as
// `files` finds them.
Status report_output_refused(FileLayer& files, const std::string& output,
                             const std::vector<std::string>& inputs);

// Write `bytes` as the file `name` through `files`: into a new file beside
// it, synced, then put in its place in one step; a link named `name` is
// replaced, never followed. Ok when done, else the errno value and why
// not, the new file removed and the old one untouched.
Status report_write_file(FileLayer& files, const std::string& name, std::string_view bytes);

// The same piece by piece: a new file beside `name` (report_file_start, ok
// when made, else the failure), the pieces added, and at the end synced and
// put in place when `keep`, else removed (report_file_end: ok when done,
// else the failure, the new file removed and the old one untouched).
struct ReportFile {
    FileLayer* files = nullptr;
    std::string name;
    int file = -1;  // the layer's FileHandle
    std::string made;
    int error = 0;  // the first failure of a piece
};
Status report_file_start(FileLayer& files, const std::string& name, ReportFile& f);
void report_file_add(ReportFile& f, std::string_view bytes);
Status report_file_end(ReportFile& f, bool keep);

}  // namespace zolm::report
