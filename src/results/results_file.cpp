// File format: N task lines, an empty line, then the solved, attempts,
// duration, average and date lines; every non-empty line begins with three
// bytes 0xFF and every line ends with 13 10.
//
// A practice round lists its distinct tasks, so N is theirs, and its solved
// line counts those answered right; attempts, duration and the MI are the
// run's own, as its screen shows them: the MI is every answer's time per
// place of the round answered right.
//
// The writer opens the file, writes it one line at a time and closes it.
// Every file step answers what happened, and one rule decides: after error
// 70 the writer goes on with its next step, any other error ends it. The
// file takes its new content only at the close, whole: after a 70 at a
// write-out nothing more goes out, and the close drops the incomplete new
// file, so the old one stays. The end of the program at a 70 report's wait
// leaves the remaining lines unwritten and the new file dropped.
#include "results/results_file.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/version.hpp"
#include "drill/drill_state.hpp"
#include "drill/run_figures.hpp"
#include "files/channel.hpp"
#include "grid/cp437.hpp"
#include "platform/console.hpp"
#include "results/write_protected.hpp"
#include "text/clock.hpp"
#include "text/numbers.hpp"

namespace zolm {

namespace {

// One item of a line, with its own text.
struct Piece {
    std::string text;
    Separator separator = Separator::none;
};

// One line of the file, from its prefix to its line end.
using Line = std::vector<Piece>;

// The tasks the file lists: those of the set, or a round's distinct tasks.
int results_tasks(const DrillState& d) { return d.plan.empty() ? d.task_count : d.round_tasks; }

// The listed tasks answered right.
int results_solved(const DrillState& d) {
    if (d.plan.empty()) return d.solved_count;
    int solved = 0;
    for (int i = 1; i <= d.round_tasks; ++i) solved += drill_task(d, i).solved ? 1 : 0;
    return solved;
}

// The lines of the file, the date and time of writing in the last one.
std::vector<Line> results_lines(const DrillState& d, const std::string& date,
                                const std::string& time) {
    const std::string prefix(3, '\xFF');
    const auto figure = [](std::string_view picture, float value,
                           Separator separator = Separator::none) {
        return Piece{number_picture(picture, value), separator};
    };
    std::vector<Line> lines;
    const int n = results_tasks(d);
    for (int i = 1; i <= n; ++i) {
        const Task& task = drill_task(d, i);
        lines.push_back({{prefix},
                         {task.text, Separator::zone},
                         task.solving_time != 0.0f
                             ? figure("###.## s", task.solving_time, Separator::line_end)
                             : Piece{"", Separator::line_end}});
    }
    lines.push_back({{"", Separator::line_end}});
    lines.push_back({{prefix},
                     {cp437(" Gelöste Aufgaben:           ")},
                     figure(" ### ", static_cast<float>(results_solved(d))),
                     {"/"},
                     figure("###", static_cast<float>(n), Separator::line_end)});
    lines.push_back({{prefix},
                     {cp437(" Anzahl Versuche:            ")},
                     figure("####", static_cast<float>(d.attempt_count), Separator::line_end)});
    lines.push_back({{prefix},
                     {cp437(" Gesamtdauer:                 ")},
                     figure("###.##", run_duration(d)),
                     {" Sekunden", Separator::line_end}});
    lines.push_back({{prefix},
                     {cp437(" Durchschnittl. Lösungsdauer: ")},
                     figure("###.##", run_average(d)),
                     {" Sekunden  =  ZOLM-Index (MI):"},
                     figure("####.##", run_average(d), Separator::line_end)});
    lines.push_back({{prefix},
                     {" "},
                     {date},
                     {"       "},
                     {time, Separator::zone},
                     {"           ZOLM "},
                     {std::string(kProgramVersion), Separator::line_end}});
    return lines;
}

// Write one line as one write statement.
FileStatus results_write_line(FileChannel& files, const Line& line) {
    std::vector<WriteItem> items;
    items.reserve(line.size());
    for (const Piece& piece : line) items.push_back({piece.text, piece.separator});
    return file_write(files, items);
}

}  // namespace

WriterOutcome results_file_write(Console& c, const DrillState& d, FileChannel& files) {
    if (d.solved_count == 0) return {};
    const std::string date = date_dotted_text(c.platform.local_time());
    ProtectedReports reports;

    const FileStatus opened = file_open_write(files, kResultsFile);
    if (const int error = results_go_on(c, reports, opened.error)) return {error, {}};
    if (ending_ends(reports.ending)) return {0, reports.ending};
    if (!opened.ok()) {
        // The channel is not bound, so no line can be written: the writer
        // clears the screen and returns, and the run goes on.
        screen_set_colour(c.screen, kLightGrey, kBlack);
        screen_clear(c.screen);
        return {};
    }
    const std::string time = time_text(c.platform.local_time());
    for (const Line& line : results_lines(d, date, time)) {
        const int error = results_go_on(c, reports, results_write_line(files, line).error);
        if (error != 0 || ending_ends(reports.ending)) {
            // Cut short: the new file is incomplete.
            file_discard_all(files);
            return {error, reports.ending};
        }
    }
    const int error = results_go_on(c, reports, file_close_all(files).error);
    return {error, reports.ending};
}

}  // namespace zolm
