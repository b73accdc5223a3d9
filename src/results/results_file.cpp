// File format: N task lines, an empty line, then the solved, attempts,
// duration, average and date lines; every non-empty line begins with three
// bytes 0xFF and every line ends with 13 10.
//
// The writer is a fixed list of steps. Each file step runs under the file
// error trap, so that after error 70 the writer goes on with the step that
// follows the failed one; the trap stays armed after the writer returns.
// The file takes its new content only at the close, whole: after a 70 at
// a write-out the writer still runs to the end, and the close drops the
// incomplete new file, so the old one stays.
#include "results/results_file.hpp"

#include <string>

#include "control/program.hpp"
#include "drill/run_figures.hpp"
#include "grid/console.hpp"
#include "grid/cp437.hpp"
#include "text/numbers.hpp"

namespace zolm {

namespace {

constexpr int kChannel = 1;

// One write statement on the results channel.
void results_write(Program& p, std::initializer_list<WriteItem> items) {
    file_write(p.files, kChannel, items);
}

// A write statement of the prefix and a fixed text, line left open.
void results_label(Program& p, const std::string& prefix, std::string_view utf8) {
    const std::string label = cp437(utf8);
    results_write(p, {{prefix}, {label}});
}

// A write statement of one number with `picture`.
void results_number(Program& p, std::string_view picture, float value, Separator separator) {
    const std::string field = number_picture(picture, value);
    results_write(p, {{field, separator}});
}

}  // namespace

void results_file_write(Program& p) {
    Console& c = p.console;
    DrillState& d = p.drill;
    if (d.solved_count == 0) return;

    const std::string date = console_date(c);
    const std::string day = date.substr(3, 2);
    const std::string month = date.substr(0, 2);
    const std::string year = date.substr(6, 4);
    d.run_end = console_clock(c);
    const std::string prefix(3, '\xFF');
    p.write_failure = 0;
    trap_arm(p);

    trap_step(p, [&] { file_open_write(p.files, d.results_file, kChannel); });
    if (p.write_failure == 1) {
        console_colour(c, kLightGrey, kBlack);
        console_clear(c);
        console_colour(c, kLightGrey, kBlack);
        // Channel 1 is not bound: every write would raise 52 and end the
        // program, so the writer gives up here and the run goes on.
        return;
    }

    const int n = d.task_count;
    for (int i = 1; i <= n; ++i) {
        const Task& task = drill_task(d, i);
        trap_step(p, [&] { results_write(p, {{prefix}, {task.text, Separator::zone}}); });
        if (task.solving_time != 0.0f)
            trap_step(
                p, [&] { results_number(p, "###.## s", task.solving_time, Separator::line_end); });
        if (task.solving_time == 0.0f)
            trap_step(p, [&] { results_write(p, {{"", Separator::line_end}}); });
    }
    trap_step(p, [&] { results_write(p, {{"", Separator::line_end}}); });

    const float tasks = static_cast<float>(n);
    trap_step(p, [&] { results_label(p, prefix, " Gelöste Aufgaben:           "); });
    trap_step(p, [&] {
        results_number(p, " ### ", static_cast<float>(d.solved_count), Separator::none);
    });
    trap_step(p, [&] { results_write(p, {{"/"}}); });
    trap_step(p, [&] { results_number(p, "###", tasks, Separator::line_end); });

    trap_step(p, [&] { results_label(p, prefix, " Anzahl Versuche:            "); });
    trap_step(p, [&] {
        results_number(p, "####", static_cast<float>(d.attempt_count), Separator::line_end);
    });

    trap_step(p, [&] { results_label(p, prefix, " Gesamtdauer:                 "); });
    trap_step(p, [&] { results_number(p, "###.##", run_duration(d), Separator::none); });
    trap_step(p, [&] { results_write(p, {{" Sekunden", Separator::line_end}}); });

    trap_step(p, [&] { results_label(p, prefix, " Durchschnittl. Lösungsdauer: "); });
    trap_step(p, [&] { results_number(p, "###.##", run_average(d), Separator::none); });
    trap_step(p, [&] { results_write(p, {{" Sekunden  =  ZOLM-Index (MI):"}}); });
    trap_step(p, [&] { results_number(p, "####.##", run_average(d), Separator::line_end); });

    trap_step(p, [&] {
        const std::string time = console_time(c);
        results_write(p, {{prefix},
                          {" "},
                          {day},
                          {"."},
                          {month},
                          {"."},
                          {year},
                          {"       "},
                          {time, Separator::zone},
                          {"           ZOLM "},
                          {d.version, Separator::line_end}});
    });
    trap_step(p, [&] { file_close_all(p.files); });
}

}  // namespace zolm
