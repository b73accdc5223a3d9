// File format: N task lines, an empty line, then the solved, attempts,
// duration, average and date lines; every non-empty line begins with three
// bytes 0xFF and every line ends with 13 10.
//
// A practice round lists its distinct tasks, so N is theirs, and its solved
// line counts those answered right; attempts, duration and the MI are the
// run's own, as its screen shows them: the MI is every answer's time per
// place of the round answered right.
//
// The writer is a fixed list of steps. Each file step runs under the file
// error trap, so that after error 70 the writer goes on with the step that
// follows the failed one; any other error ends the writer and goes up. The
// trap stays armed after the writer returns.
// The file takes its new content only at the close, whole: after a 70 at
// a write-out the writer still runs to the end, and the close drops the
// incomplete new file, so the old one stays.
#include "results/results_file.hpp"

#include <string>
#include <utility>

#include "drill/drill_state.hpp"
#include "drill/run_figures.hpp"
#include "files/channel.hpp"
#include "grid/cp437.hpp"
#include "platform/console.hpp"
#include "results/file_trap.hpp"
#include "text/clock.hpp"
#include "text/numbers.hpp"

namespace zolm {

namespace {

// What the writer works with.
struct Writer {
    Console& c;
    FileChannel& files;
    FileTrap& trap;
};

// Run one numbered step of the writer; false after a reported 70.
template <class Step>
bool results_step(Writer& w, Step&& step) {
    return file_step(w.c, w.trap, std::forward<Step>(step));
}

// One write statement on the results channel.
void results_write(Writer& w, std::initializer_list<WriteItem> items) {
    file_write(w.files, items);
}

// A write statement of the prefix and a fixed text, line left open.
void results_label(Writer& w, const std::string& prefix, std::string_view utf8) {
    const std::string label = cp437(utf8);
    results_write(w, {{prefix}, {label}});
}

// A write statement of one number with `picture`.
void results_number(Writer& w, std::string_view picture, float value, Separator separator) {
    const std::string field = number_picture(picture, value);
    results_write(w, {{field, separator}});
}

// The tasks the file lists: those of the set, or a round's distinct tasks.
int results_tasks(const DrillState& d) { return d.plan.empty() ? d.task_count : d.round_tasks; }

// The listed tasks answered right.
int results_solved(const DrillState& d) {
    if (d.plan.empty()) return d.solved_count;
    int solved = 0;
    for (int i = 1; i <= d.round_tasks; ++i) solved += drill_task(d, i).solved ? 1 : 0;
    return solved;
}

}  // namespace

void results_file_write(Console& c, DrillState& d, FileChannel& files, FileTrap& trap) {
    if (d.solved_count == 0) return;
    Writer w{c, files, trap};

    const std::string date = date_dotted_text(c.platform.local_time());
    d.run_end = console_clock(c);
    const std::string prefix(3, '\xFF');
    file_trap_arm(trap);

    if (!results_step(w, [&] { file_open_write(files, d.results_file); })) {
        // The channel is not bound: every write would raise 52 and end the
        // program, so the writer gives up here and the run goes on.
        screen_set_colour(c.screen, kLightGrey, kBlack);
        screen_clear(c.screen);
        return;
    }

    const int n = results_tasks(d);
    for (int i = 1; i <= n; ++i) {
        const Task& task = drill_task(d, i);
        results_step(w, [&] { results_write(w, {{prefix}, {task.text, Separator::zone}}); });
        if (task.solving_time != 0.0f) {
            results_step(
                w, [&] { results_number(w, "###.## s", task.solving_time, Separator::line_end); });
        } else {
            results_step(w, [&] { results_write(w, {{"", Separator::line_end}}); });
        }
    }
    results_step(w, [&] { results_write(w, {{"", Separator::line_end}}); });

    const float tasks = static_cast<float>(n);
    results_step(w, [&] { results_label(w, prefix, " Gelöste Aufgaben:           "); });
    results_step(w, [&] {
        results_number(w, " ### ", static_cast<float>(results_solved(d)), Separator::none);
    });
    results_step(w, [&] { results_write(w, {{"/"}}); });
    results_step(w, [&] { results_number(w, "###", tasks, Separator::line_end); });

    results_step(w, [&] { results_label(w, prefix, " Anzahl Versuche:            "); });
    results_step(w, [&] {
        results_number(w, "####", static_cast<float>(d.attempt_count), Separator::line_end);
    });

    results_step(w, [&] { results_label(w, prefix, " Gesamtdauer:                 "); });
    results_step(w, [&] { results_number(w, "###.##", run_duration(d), Separator::none); });
    results_step(w, [&] { results_write(w, {{" Sekunden", Separator::line_end}}); });

    results_step(w, [&] { results_label(w, prefix, " Durchschnittl. Lösungsdauer: "); });
    results_step(w, [&] { results_number(w, "###.##", run_average(d), Separator::none); });
    results_step(w, [&] { results_write(w, {{" Sekunden  =  ZOLM-Index (MI):"}}); });
    results_step(w, [&] { results_number(w, "####.##", run_average(d), Separator::line_end); });

    results_step(w, [&] {
        const std::string time = time_text(c.platform.local_time());
        results_write(w, {{prefix},
                          {" "},
                          {date},
                          {"       "},
                          {time, Separator::zone},
                          {"           ZOLM "},
                          {d.version, Separator::line_end}});
    });
    results_step(w, [&] { file_close_all(files); });
}

}  // namespace zolm
