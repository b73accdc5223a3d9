// The results file as a report input: its items are read through the text
// file channel, exactly as the results viewer reads them, and each item is
// one line of the file the drill program wrote: N task lines, an empty
// line, then the solved, attempts, duration, average and date lines.
//
// Its figures are read as the program writes them, a point before the
// decimals whatever the locale, and each must lie in the range a run can
// give; anything else is a damaged file.
#include <cerrno>
#include <cmath>
#include <optional>

#include "files/channel.hpp"
#include "files/file_layer.hpp"
#include "grid/cp437.hpp"
#include "platform/error.hpp"
#include "report/report_input.hpp"
#include "text/error_reason.hpp"

namespace zolm::report {

namespace {

constexpr std::size_t kItemBytes = 256;
constexpr long kMostLines = 70;  // 64 task lines and six more
constexpr std::size_t kMostBytes = std::size_t{16} * 1024;
const std::string kPrefix(3, '\xFF');

// The two-digit number of a task text field (" 6", "24"), or -1.
int field_number(std::string_view field) {
    int value = 0;
    bool any = false;
    for (const char ch : field) {
        if (ch == ' ' && !any) continue;
        if (ch < '0' || ch > '9') return -1;
        value = value * 10 + (ch - '0');
        any = true;
    }
    return any ? value : -1;
}

// The task of a 7-character task text (" 6 x  4", "24 :  6") as put up,
// into `a`, with its right answer typed.
bool results_task(std::string_view text, HistoryAnswer& a) {
    if (text.size() != 7 || text[2] != ' ' || text[4] != ' ') return false;
    const int first = field_number(text.substr(0, 2));
    const int second = field_number(text.substr(5, 2));
    if (text[3] == 'x' && first >= 2 && first <= 9 && second >= 2 && second <= 9) {
        a.operation = Operation::times;
        a.typed = static_cast<std::uint8_t>(first * second);
    } else if (text[3] == ':' && second >= 2 && second <= 9 && first > 0 && first % second == 0 &&
               first / second >= 2 && first / second <= 9) {
        a.operation = Operation::divide;
        a.typed = static_cast<std::uint8_t>(first / second);
    } else {
        return false;
    }
    a.first = static_cast<std::uint8_t>(first);
    a.second = static_cast<std::uint8_t>(second);
    return true;
}

// A figure as the program writes it: blanks, up to `whole_digits` digits,
// and up to two decimals after a point; `rest` is the text after it.
// Nothing when `text` does not start so.
std::optional<double> results_figure(std::string_view text, std::string_view& rest,
                                     std::size_t whole_digits = 5) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) return std::nullopt;
    const auto digits_from = [&](std::size_t from, std::size_t most, long& value) {
        std::size_t end = from;
        value = 0;
        while (end < text.size() && end - from < most && text[end] >= '0' && text[end] <= '9')
            value = value * 10 + (text[end++] - '0');
        return end - from;
    };
    long whole = 0;
    const std::size_t whole_count = digits_from(at, whole_digits, whole);
    if (whole_count == 0) return std::nullopt;
    at += whole_count;
    double value = static_cast<double>(whole);
    if (at < text.size() && text[at] == '.') {
        long decimals = 0;
        const std::size_t count = digits_from(at + 1, 2, decimals);
        if (count == 0) return std::nullopt;
        value += static_cast<double>(decimals) / (count == 1 ? 10.0 : 100.0);
        at += 1 + count;
    }
    if (at < text.size() && text[at] >= '0' && text[at] <= '9') return std::nullopt;
    rest = text.substr(at);
    return value;
}

// True when `text` holds nothing but blanks.
bool results_blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// A whole number from 0 to `most` at the start of `text`; -1 otherwise.
long results_count(std::string_view text, std::string_view& rest, long most) {
    const std::optional<double> value = results_figure(text, rest);
    if (!value || *value != std::floor(*value) || *value > static_cast<double>(most)) return -1;
    return static_cast<long>(*value);
}

// The start of the run from the date line's "15.06.1993" and "10:05:07"
// as YYYYMMDDhhmmss, or -1.
std::int64_t results_start(std::string_view day, std::string_view clock) {
    if (day.size() != 10 || day[2] != '.' || day[5] != '.' || clock.size() != 8 ||
        clock[2] != ':' || clock[5] != ':')
        return -1;
    std::int64_t value = 0;
    for (const std::string_view part :
         {day.substr(6, 4), day.substr(3, 2), day.substr(0, 2), clock.substr(0, 2),
          clock.substr(3, 2), clock.substr(6, 2)}) {
        for (const char ch : part) {
            if (ch < '0' || ch > '9') return -1;
            value = value * 10 + (ch - '0');
        }
    }
    const std::int64_t month = value / 100000000 % 100;
    const std::int64_t date = value / 1000000 % 100;
    if (month < 1 || month > 12 || date < 1 || date > 31 || value / 10000 % 100 > 23 ||
        value / 100 % 100 > 59 || value % 100 > 59)
        return -1;
    return value;
}

// The set of a results file's task list, from its count and first task.
std::string results_set(const std::vector<std::string>& tasks) {
    const bool divide = tasks.front()[3] == ':';
    const std::size_t n = tasks.size();
    if (!divide && n == 64) return "M3";
    if (!divide && n == 36) return "M4";
    if (divide && n == 64) return "T3";
    if (n != 32) return {};
    if (!divide) return tasks.front() == " 2 x  2" ? "M1" : tasks.front() == " 2 x  6" ? "M2" : "";
    return tasks.front() == " 4 :  2" ? "T1" : tasks.front() == "12 :  6" ? "T2" : "";
}

// The items of the results file, at most one more than a results file has;
// or the error number that ended the reading.
FileResult<std::vector<std::string>> results_items(FileChannel& files, const std::string& path) {
    std::vector<std::string> items;
    if (const FileStatus opened = file_open_read(files, path); !opened.ok()) return {opened.error};
    while (static_cast<long>(items.size()) <= kMostLines) {
        auto item = file_read_item(files, kItemBytes);
        if (!item.ok()) return {item.error};
        if (!item.value) break;
        items.push_back(std::move(*item.value));
    }
    if (const FileStatus closed = file_close_all(files); !closed.ok()) return {closed.error};
    return {0, std::move(items)};
}

}  // namespace

bool results_read(FileLayer& layer, const std::string& path, Pupil& p,
                  std::vector<std::string>& messages) {
    // The channel tells its own error numbers; the system's reason why the
    // file cannot be opened is asked for first.
    FileHandle probe = -1;
    if (const int error = layer.open_read(path, probe); error != 0) {
        messages.push_back("zolm-report: " + path + ": kann nicht gelesen werden: " +
                           error_reason(error == EPERM ? ENXIO : error));
        return false;
    }
    // A results file is a few kilobytes; a larger one is not read through.
    std::size_t size = 0;
    int error = 0;
    char block[4096];
    for (std::size_t got = 1; got > 0 && size <= kMostBytes && error == 0; size += got)
        error = layer.read(probe, block, sizeof block, got);
    layer.close(probe);
    if (error != 0) {
        messages.push_back("zolm-report: " + path +
                           ": kann nicht gelesen werden: " + error_reason(error));
        return false;
    }
    if (size > kMostBytes) {
        messages.push_back("zolm-report: " + path +
                           ": die Datei ist zu groß für eine Ergebnisdatei von ZOLM");
        return false;
    }
    FileChannel files{layer};
    FileResult<std::vector<std::string>> read = results_items(files, path);
    if (!read.ok()) {
        messages.push_back("zolm-report: " + path + ": kann nicht gelesen werden (Fehler " +
                           std::to_string(read.error) + ": " +
                           std::string(error_message(read.error)) + ")");
        return false;
    }
    const std::vector<std::string> items = std::move(read.value);
    const auto bad = [&](std::size_t line, const std::string& reason) {
        messages.push_back("zolm-report: " + path + ", Zeile " + std::to_string(line + 1) + ": " +
                           reason);
        return false;
    };
    if (static_cast<long>(items.size()) > kMostLines)
        return bad(static_cast<std::size_t>(kMostLines), "mehr Zeilen, als eine Ergebnisdatei hat");

    std::vector<std::string> tasks;
    std::vector<double> times;
    std::size_t at = 0;
    for (; at < items.size() && !items[at].empty(); ++at) {
        const std::string& item = items[at];
        HistoryAnswer task;
        if (item.compare(0, 3, kPrefix) != 0 || item.size() < 10 ||
            !results_task(std::string_view(item).substr(3, 7), task)) {
            if (tasks.empty())
                return bad(at, "das ist keine Ergebnisdatei von ZOLM (keine Aufgabe)");
            return bad(at, "keine Aufgabenzeile wie \" 2 x  6      3.46 s\"");
        }
        double time = 0;
        if (item.size() > 10) {
            std::string_view rest;
            const std::optional<double> figure =
                results_figure(std::string_view(item).substr(10), rest, 3);
            if (!figure || *figure > 99 || rest != " s")
                return bad(at, "die Zeit der Aufgabe ist keine Zahl von 0 bis 99 mit \" s\"");
            time = *figure;
        }
        tasks.push_back(item.substr(3, 7));
        times.push_back(time);
    }
    if (tasks.empty()) return bad(0, "das ist keine Ergebnisdatei von ZOLM (keine Aufgabe)");
    const std::string set = results_set(tasks);
    if (set.empty()) return bad(0, "die Aufgaben bilden keinen Aufgabenbereich von ZOLM");

    // The summary: solved, attempts, duration, average, date.
    const std::size_t summary = at + 1;
    if (items.size() < summary + 5)
        return bad(items.size(), "die Zusammenfassung fehlt (abgeschnitten?)");
    const std::string& solved = items[summary];
    const std::string& attempts = items[summary + 1];
    const std::string& average = items[summary + 3];
    const std::string& date = items[summary + 4];
    if (solved.compare(0, 3 + 18, kPrefix + cp437(" Gelöste Aufgaben:")) != 0)
        return bad(summary, "keine Zeile \"Gelöste Aufgaben\"");
    if (attempts.compare(0, 3 + 17, kPrefix + " Anzahl Versuche:") != 0)
        return bad(summary + 1, "keine Zeile \"Anzahl Versuche\"");
    std::string_view rest;
    const long solved_count = results_count(std::string_view(solved).substr(3 + 18), rest,
                                            static_cast<long>(tasks.size()));
    std::string_view of;
    if (solved_count < 0 || rest.substr(0, 2) != " /" ||
        results_count(rest.substr(2), of, 64) != static_cast<long>(tasks.size()) ||
        !results_blank(of))
        return bad(summary, "die gelösten Aufgaben sind keine Zahl von 0 bis " +
                                std::to_string(tasks.size()) + " von " +
                                std::to_string(tasks.size()));
    const long attempt_count = results_count(std::string_view(attempts).substr(3 + 17), rest, 9999);
    if (attempt_count < solved_count || !results_blank(rest))
        return bad(summary + 1, "die Anzahl der Versuche ist keine Zahl von " +
                                    std::to_string(solved_count) + " bis 9999");
    const std::size_t mi_at = average.find("(MI):");
    std::optional<double> mi;
    if (mi_at != std::string::npos)
        mi = results_figure(std::string_view(average).substr(mi_at + 5), rest);
    if (!mi || *mi > 9999.99 || !results_blank(rest))
        return bad(summary + 3, "keine Zeile mit dem ZOLM-Index (MI)");
    const std::int64_t start =
        results_start(date.size() >= 14 ? std::string_view(date).substr(4, 10) : "",
                      date.size() >= 29 ? std::string_view(date).substr(21, 8) : "");
    if (start < 0) return bad(summary + 4, "keine Zeile mit Datum und Uhrzeit");

    Run& run = pupil_run(p, start, set);
    run.results_mi = static_cast<float>(*mi);
    run.right = static_cast<std::uint32_t>(solved_count);
    run.answers = static_cast<std::uint32_t>(attempt_count);
    // Each task answered in the run is one right answer at its latest time.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (times[i] == 0) continue;  // not answered in the run
        HistoryAnswer a;
        results_task(tasks[i], a);
        a.run = start;
        a.set_kind = set[0];
        a.set_number = static_cast<std::uint8_t>(set[1] - '0');
        a.nr = static_cast<std::uint32_t>(i + 1);
        a.right = true;
        a.ms = static_cast<std::uint32_t>(std::lround(times[i] * 1000));
        learning::model_add(p.model, a);
        run.ms += a.ms;
    }
    p.results_only = true;
    return true;
}

}  // namespace zolm::report
