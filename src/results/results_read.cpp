// The results file reader. Each item is one line of the file: the writer
// puts neither commas nor double quotes into it, and every line but the
// empty one begins with the prefix, which is no blank. An item loses its
// trailing blanks, so a task line without a time ends after its task text.
//
// A line is read part by part along the writer's layout. The runs of blanks
// between its parts (those of the labels, the zone advances and the leading
// blanks of the figures) may be of any length; everything else must be as
// the writer writes it.
#include "results/results_read.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "drill/run_figures.hpp"
#include "drill/task_catalogue.hpp"
#include "files/channel.hpp"
#include "grid/cp437.hpp"
#include "history/history_answer.hpp"
#include "learning/fact.hpp"
#include "learning/practice_round.hpp"
#include "results/results_format.hpp"

namespace zolm {

namespace {

constexpr std::size_t kItemBytes = 256;  // the longest line is 76 bytes
constexpr std::size_t kOverflowDigits = 9;
constexpr int kMostAttempts = 9999;
constexpr double kMostAverage = 9999.99;  // what "####.##" holds
constexpr double kMostTaskTime = 99;

// A line being read, from its start to its end.
struct LineCursor {
    std::string_view text;
    std::size_t at = 0;
};

// Skip the blanks at the cursor.
void cursor_blanks(LineCursor& c) {
    while (c.at < c.text.size() && c.text[c.at] == ' ') ++c.at;
}

// True when only blanks are left.
bool cursor_end(LineCursor& c) {
    cursor_blanks(c);
    return c.at == c.text.size();
}

// Step over `literal` (code page 437), its blanks at either end of any
// length; false when the line does not go on with it.
bool cursor_literal(LineCursor& c, std::string_view literal) {
    const std::size_t first = literal.find_first_not_of(' ');
    cursor_blanks(c);
    if (first == std::string_view::npos) return true;
    const std::string_view word = literal.substr(first, literal.find_last_not_of(' ') + 1 - first);
    if (c.text.substr(c.at, word.size()) != word) return false;
    c.at += word.size();
    return true;
}

// Up to `most` digits at the cursor as a number; how many there were.
std::size_t cursor_digits(LineCursor& c, std::size_t most, std::int64_t& value) {
    const std::size_t from = c.at;
    value = 0;
    while (c.at < c.text.size() && c.at - from < most && c.text[c.at] >= '0' && c.text[c.at] <= '9')
        value = value * 10 + (c.text[c.at++] - '0');
    return c.at - from;
}

// The number field of `picture` at the cursor, as number_picture writes
// it: right-aligned, or a "%" and all its integer digits when the value
// is wider; with exactly the picture's decimals. Then the picture's text
// after its field. Nothing when the line does not go on so.
std::optional<double> cursor_figure(LineCursor& c, std::string_view picture) {
    const std::size_t field = picture.find_first_of("#.");
    const std::size_t field_end = picture.find_last_of("#.") + 1;
    const std::string_view digits = picture.substr(field, field_end - field);
    const std::size_t point = digits.find('.');
    const std::size_t whole = std::min(point, digits.size());
    const std::size_t decimals = point == std::string_view::npos ? 0 : digits.size() - point - 1;

    if (!cursor_literal(c, picture.substr(0, field))) return std::nullopt;
    const bool overflow = c.at < c.text.size() && c.text[c.at] == '%';
    if (overflow) ++c.at;
    const bool negative = c.at < c.text.size() && c.text[c.at] == '-';
    if (negative) ++c.at;
    std::int64_t integer = 0;
    const std::size_t count = cursor_digits(c, overflow ? kOverflowDigits : whole, integer);
    if (count == 0) return std::nullopt;
    double value = static_cast<double>(integer);
    if (decimals > 0) {
        if (c.at == c.text.size() || c.text[c.at] != '.') return std::nullopt;
        ++c.at;
        std::int64_t fraction = 0;
        if (cursor_digits(c, decimals, fraction) != decimals) return std::nullopt;
        double scale = 1;
        for (std::size_t i = 0; i < decimals; ++i) scale *= 10;
        value += static_cast<double>(fraction) / scale;
    }
    if (c.at < c.text.size() &&
        (c.text[c.at] == '.' || (c.text[c.at] >= '0' && c.text[c.at] <= '9')))
        return std::nullopt;
    if (!cursor_literal(c, picture.substr(field_end))) return std::nullopt;
    return negative ? -value : value;
}

// A summary line's figures, when it is laid out as the writer lays it out.
std::optional<std::array<double, 2>> summary_read(std::string_view line, ResultsSummary which) {
    const ResultsSummaryLine& summary = results_summary_line(which);
    if (!line.starts_with(kResultsPrefix)) return std::nullopt;
    LineCursor c{line, kResultsPrefix.size()};
    if (!cursor_literal(c, cp437(summary.label))) return std::nullopt;
    std::array<double, 2> values{};
    for (std::size_t i = 0; i < summary.figure_count; ++i) {
        const ResultsFigure& figure = summary.figures.at(i);
        const std::optional<double> value = cursor_figure(c, figure.picture);
        if (!value || !cursor_literal(c, figure.after)) return std::nullopt;
        values.at(i) = *value;
    }
    if (!cursor_end(c)) return std::nullopt;
    return values;
}

// True when the line begins with a summary line's label.
bool summary_labelled(std::string_view line, ResultsSummary which) {
    if (!line.starts_with(kResultsPrefix)) return false;
    LineCursor c{line, kResultsPrefix.size()};
    return cursor_literal(c, cp437(results_summary_line(which).label));
}

// True when `value` is a whole number from `least` to `most`.
bool whole_in(double value, int least, int most) {
    return value >= least && value <= most && value == static_cast<double>(static_cast<int>(value));
}

// The digits of `text` from `at`, `count` of them, as a number; -1 when
// any is no digit.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The two-digit number of a task text's field (" 6", "24"), or -1.
int task_field(std::string_view field) {
    return field[0] == ' ' ? digits_at(field, 1, 1) : digits_at(field, 0, 2);
}

// The catalogue's record of the task `text`, in either order of its
// factors; nullptr when it is none.
const CatalogueRecord* catalogue_task(const std::string& text, const std::string& swapped) {
    for (const TaskSet& set : task_sets())
        for (int i = 0; i < set.count; ++i) {
            const CatalogueRecord& record = catalogue_record(set.first_record + i);
            if (record.text == text || record.text == swapped) return &record;
        }
    return nullptr;
}

// The task of a task line's text, as the catalogue makes task texts.
std::optional<ResultsTaskLine> task_read(std::string_view text) {
    if (text.size() != kResultsTaskText) return std::nullopt;
    ResultsTaskLine task;
    task.first = task_field(text.substr(0, 2));
    task.op = text[3];
    task.second = task_field(text.substr(5, 2));
    if (task.first < 0 || task.second < 0 || (task.op != 'x' && task.op != ':'))
        return std::nullopt;
    task.text = task_text(task.first, task.op, task.second);
    if (task.text != text) return std::nullopt;
    const CatalogueRecord* record = catalogue_task(
        task.text, task.op == 'x' ? task_text(task.second, task.op, task.first) : task.text);
    if (record == nullptr) return std::nullopt;
    task.answer = record->answer;
    return task;
}

// The date line's date and time of writing.
std::optional<LocalTime> date_read(std::string_view line, std::string& version) {
    if (!line.starts_with(kResultsPrefix)) return std::nullopt;
    LineCursor c{line, kResultsPrefix.size()};
    if (!cursor_literal(c, kResultsDateLead)) return std::nullopt;
    const std::string_view date = line.substr(c.at, 10);
    LocalTime t;
    t.day = digits_at(date, 0, 2);
    t.month = digits_at(date, 3, 2);
    t.year = digits_at(date, 6, 4);
    if (date.size() != 10 || date[2] != '.' || date[5] != '.' || t.day < 1 || t.day > 31 ||
        t.month < 1 || t.month > 12 || t.year < 0)
        return std::nullopt;
    c.at += date.size();
    if (!cursor_literal(c, kResultsDateGap)) return std::nullopt;
    const std::string_view time = line.substr(c.at, 8);
    t.hour = digits_at(time, 0, 2);
    t.minute = digits_at(time, 3, 2);
    t.second = digits_at(time, 6, 2);
    const bool midnight = t.hour == 24 && t.minute == 0 && t.second == 0;
    if (time.size() != 8 || time[2] != ':' || time[5] != ':' || t.hour < 0 ||
        (t.hour > 23 && !midnight) || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59)
        return std::nullopt;
    c.at += time.size();
    // The zone advance and the version's lead are blanks, then "ZOLM".
    if (c.at < line.size() && line[c.at] != ' ') return std::nullopt;
    if (!cursor_literal(c, kResultsVersionLead)) return std::nullopt;
    if (c.at < line.size() && line[c.at] != ' ') return std::nullopt;
    cursor_blanks(c);
    version = std::string(line.substr(c.at));
    return t;
}

// The set of a file's task list: the catalogue's set whose tasks it lists
// in their order (the factors of modes 3 and 4 as they were put up), or a
// practice round's distinct tasks; "" when it is neither.
std::string results_set(const std::vector<ResultsTaskLine>& tasks) {
    for (const TaskSet& set : task_sets()) {
        if (tasks.size() != static_cast<std::size_t>(set.count)) continue;
        const bool swaps = set.swaps;
        bool listed = true;
        for (std::size_t i = 0; i < tasks.size() && listed; ++i) {
            const ResultsTaskLine& task = tasks[i];
            const std::string& text = catalogue_record(set.first_record + static_cast<int>(i)).text;
            listed =
                task.text == text || (swaps && task_text(task.second, task.op, task.first) == text);
        }
        if (listed) return task_set_code(set);
    }
    if (tasks.size() > static_cast<std::size_t>(learning::kRules.round_tasks_max)) return {};
    std::array<bool, learning::kFacts> listed{};
    for (const ResultsTaskLine& task : tasks) {
        HistoryAnswer a;
        a.operation = task.op == 'x' ? Operation::times : Operation::divide;
        a.first = static_cast<std::uint8_t>(task.first);
        a.second = static_cast<std::uint8_t>(task.second);
        const int id = learning::fact_id_of(a);
        if (id < 0 || std::exchange(listed.at(static_cast<std::size_t>(id)), true)) return {};
    }
    return std::string(kPracticeSetCode);
}

// The items of the file, at most one more than a results file has; or the
// error number that ended the reading.
FileResult<std::vector<std::string>> results_items(FileChannel& files, std::string_view name) {
    std::vector<std::string> items;
    if (const FileStatus opened = file_open_read(files, name); !opened.ok()) return opened;
    while (items.size() <= kResultsMostLines) {
        auto item = file_read_item(files, kItemBytes);
        if (!item.ok()) {
            file_discard_all(files);
            return FileStatus{item.error};
        }
        if (!item.value()) break;
        items.push_back(std::move(*item.value()));
    }
    if (const FileStatus closed = file_close_all(files); !closed.ok()) return closed;
    return items;
}

// The record of the file's items, or why they are none.
ResultsRead results_record(const std::vector<std::string>& items) {
    ResultsRead read;
    ResultsRecord& r = read.record;
    const auto bad = [&read](std::size_t index, std::string reason) {
        read.line = index + 1;
        read.damage = std::move(reason);
        return std::move(read);
    };
    if (items.size() > kResultsMostLines)
        return bad(kResultsMostLines, "mehr Zeilen, als eine Ergebnisdatei hat");

    std::size_t at = 0;
    for (; at < items.size() && !items[at].empty(); ++at) {
        const std::string_view item = items[at];
        std::optional<ResultsTaskLine> task;
        if (item.starts_with(kResultsPrefix))
            task = task_read(item.substr(kResultsPrefix.size(), kResultsTaskText));
        if (!task) {
            if (r.tasks.empty())
                return bad(at, "das ist keine Ergebnisdatei von ZOLM (keine Aufgabe)");
            return bad(at, "keine Aufgabenzeile wie \" 2 x  6      3.46 s\"");
        }
        LineCursor c{item, kResultsPrefix.size() + kResultsTaskText};
        if (!cursor_end(c)) {
            task->time = cursor_figure(c, kResultsTimePicture);
            if (!task->time || *task->time > kMostTaskTime || *task->time < 0 || !cursor_end(c))
                return bad(at, "die Zeit der Aufgabe ist keine Zahl von 0 bis 99 mit \" s\"");
        }
        r.tasks.push_back(std::move(*task));
    }
    if (r.tasks.empty()) return bad(0, "das ist keine Ergebnisdatei von ZOLM (keine Aufgabe)");
    r.set = results_set(r.tasks);
    if (r.set.empty()) return bad(0, "die Aufgaben bilden keinen Aufgabenbereich von ZOLM");

    const std::size_t summary = at + 1;
    if (items.size() < summary + 5)
        return bad(items.size(), "die Zusammenfassung fehlt (abgeschnitten?)");
    const int n = static_cast<int>(r.tasks.size());

    const auto line_of = [&](ResultsSummary which) {
        return summary + static_cast<std::size_t>(which);
    };
    const std::size_t solved_at = line_of(ResultsSummary::solved);
    if (!summary_labelled(items[solved_at], ResultsSummary::solved))
        return bad(solved_at, "keine Zeile \"Gelöste Aufgaben\"");
    const auto solved = summary_read(items[solved_at], ResultsSummary::solved);
    if (!solved || !whole_in((*solved)[0], 0, n) || (*solved)[1] != n)
        return bad(solved_at, "die gelösten Aufgaben sind keine Zahl von 0 bis " +
                                  std::to_string(n) + " von " + std::to_string(n));
    r.solved = static_cast<int>((*solved)[0]);

    const std::size_t attempts_at = line_of(ResultsSummary::attempts);
    if (!summary_labelled(items[attempts_at], ResultsSummary::attempts))
        return bad(attempts_at, "keine Zeile \"Anzahl Versuche\"");
    const auto attempts = summary_read(items[attempts_at], ResultsSummary::attempts);
    if (!attempts || !whole_in((*attempts)[0], r.solved, kMostAttempts))
        return bad(attempts_at, "die Anzahl der Versuche ist keine Zahl von " +
                                    std::to_string(r.solved) + " bis " +
                                    std::to_string(kMostAttempts));
    r.attempts = static_cast<int>((*attempts)[0]);

    const std::size_t duration_at = line_of(ResultsSummary::duration);
    if (!summary_labelled(items[duration_at], ResultsSummary::duration))
        return bad(duration_at, "keine Zeile \"Gesamtdauer\"");
    const auto duration = summary_read(items[duration_at], ResultsSummary::duration);
    if (!duration || (*duration)[0] < 0 || (*duration)[0] > kSecondsPerDay)
        return bad(duration_at, "die Gesamtdauer ist keine Zahl von 0 bis 86400 Sekunden");
    r.duration = (*duration)[0];

    const std::size_t average_at = line_of(ResultsSummary::average);
    const auto average = summary_read(items[average_at], ResultsSummary::average);
    if (!average || (*average)[0] < 0 || (*average)[0] > kMostAverage || (*average)[1] < 0 ||
        (*average)[1] > kMostAverage)
        return bad(average_at, "keine Zeile mit dem ZOLM-Index (MI)");
    r.mi = (*average)[1];

    const std::size_t date_at = summary + kResultsSummary.size();
    const std::optional<LocalTime> written = date_read(items[date_at], r.version);
    if (!written) return bad(date_at, "keine Zeile mit Datum und Uhrzeit");
    r.written = *written;
    return read;
}

}  // namespace

ResultsRead results_file_read(FileChannel& files, std::string_view name) {
    FileResult<std::vector<std::string>> items = results_items(files, name);
    if (!items.ok()) {
        ResultsRead failed;
        failed.error = items.error;
        return failed;
    }
    return results_record(items.value());
}

}  // namespace zolm
