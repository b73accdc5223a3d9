// The file's layout is in results/results_format.hpp, which its reader
// shares.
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

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/version.hpp"
#include "drill/drill_state.hpp"
#include "drill/run_figures.hpp"
#include "files/channel.hpp"
#include "grid/cp437.hpp"
#include "platform/console.hpp"
#include "results/results_format.hpp"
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

// A summary line with the values of its figures.
Line results_summary(ResultsSummary which, std::array<float, 2> values) {
    const ResultsSummaryLine& summary = results_summary_line(which);
    Line line{{std::string(kResultsPrefix)}, {cp437(summary.label)}};
    for (std::size_t i = 0; i < summary.figure_count; ++i) {
        const ResultsFigure& figure = summary.figures.at(i);
        line.push_back({number_picture(figure.picture, values.at(i))});
        if (!figure.after.empty()) line.push_back({std::string(figure.after)});
    }
    line.back().separator = Separator::line_end;
    return line;
}

// The lines of the file, the date and time of writing in the last one.
std::vector<Line> results_lines(const DrillState& d, const std::string& date,
                                const std::string& time) {
    const std::string prefix(kResultsPrefix);
    std::vector<Line> lines;
    const int n = results_tasks(d);
    for (int i = 1; i <= n; ++i) {
        const Task& task = drill_task(d, i);
        lines.push_back(
            {{prefix},
             {task.text, Separator::zone},
             {task.solving_time != 0.0f ? number_picture(kResultsTimePicture, task.solving_time)
                                        : "",
              Separator::line_end}});
    }
    lines.push_back({{"", Separator::line_end}});
    const auto count = [](int value) { return static_cast<float>(value); };
    lines.push_back(results_summary(ResultsSummary::solved, {count(results_solved(d)), count(n)}));
    lines.push_back(results_summary(ResultsSummary::attempts, {count(d.attempt_count)}));
    lines.push_back(results_summary(ResultsSummary::duration, {run_duration(d)}));
    lines.push_back(results_summary(ResultsSummary::average, {run_average(d), run_average(d)}));
    lines.push_back({{prefix},
                     {std::string(kResultsDateLead)},
                     {date},
                     {std::string(kResultsDateGap)},
                     {time, Separator::zone},
                     {std::string(kResultsVersionLead)},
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
