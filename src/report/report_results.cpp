// The results file as a report input: its items are read through the text
// file channel, exactly as the results viewer reads them, and each item is
// one line of the file the drill program wrote: N task lines, an empty
// line, then the solved, attempts, duration, average and date lines.
#include <cmath>
#include <cstdlib>

#include "files/channel.hpp"
#include "files/file_layer.hpp"
#include "grid/cp437.hpp"
#include "platform/error.hpp"
#include "report/report_input.hpp"

namespace zolm::report {

namespace {

constexpr std::size_t kItemBytes = 256;
constexpr long kMostLines = 70;  // 64 task lines and six more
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

// The fact of a 7-character task text (" 6 x  4", "24 :  6").
bool results_task(std::string_view text, Fact& fact) {
    if (text.size() != 7 || text[2] != ' ' || text[4] != ' ') return false;
    const int first = field_number(text.substr(0, 2));
    const int second = field_number(text.substr(5, 2));
    if (text[3] == 'x' && first >= 2 && first <= 9 && second >= 2 && second <= 9) {
        fact = {Operation::times, std::min(first, second), std::max(first, second)};
        return true;
    }
    if (text[3] == ':' && second >= 2 && second <= 9 && first > 0 && first % second == 0 &&
        first / second >= 2 && first / second <= 9) {
        fact = {Operation::divide, second, first / second};
        return true;
    }
    return false;
}

// The number at the start of `text` after blanks, or -1.
double results_number(std::string_view text) {
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str() || value < 0) return -1;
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

// The items of the results file, at most one more than a results file has.
std::vector<std::string> results_items(FileChannel& files, const std::string& path) {
    std::vector<std::string> items;
    file_open_read(files, path);
    try {
        while (!file_eof(files) && static_cast<long>(items.size()) <= kMostLines)
            items.push_back(file_read_item(files, kItemBytes));
    } catch (const Error& e) {
        if (e.number != 62) throw;  // only blanks before the end: the list ends there
    }
    file_close_all(files);
    return items;
}

}  // namespace

bool results_read(const std::string& path, Pupil& p, std::vector<std::string>& messages) {
    std::vector<std::string> items;
    try {
        FileChannel files{posix_file_layer()};
        items = results_items(files, path);
    } catch (const Error& e) {
        messages.push_back("zolm-report: " + path + ": kann nicht gelesen werden (Fehler " +
                           std::to_string(e.number) + ": " + std::string(error_message(e.number)) +
                           ")");
        return false;
    }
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
        Fact fact;
        if (item.compare(0, 3, kPrefix) != 0 || item.size() < 10 ||
            !results_task(std::string_view(item).substr(3, 7), fact)) {
            if (tasks.empty())
                return bad(at, "das ist keine Ergebnisdatei von ZOLM (keine Aufgabe)");
            return bad(at, "keine Aufgabenzeile wie \" 2 x  6      3.46 s\"");
        }
        double time = 0;
        if (item.size() > 10) {
            time = results_number(std::string_view(item).substr(10));
            if (time < 0 || time > 99 || item.compare(item.size() - 2, 2, " s") != 0)
                return bad(at, "die Zeit der Aufgabe ist keine Zahl von 0 bis 99 mit \" s\"");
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
    const std::size_t mi_at = average.find("(MI):");
    if (mi_at == std::string::npos || results_number(average.substr(mi_at + 5)) < 0)
        return bad(summary + 3, "keine Zeile mit dem ZOLM-Index (MI)");
    const std::string day = date.size() >= 22 ? date.substr(4, 10) : "";
    const std::string clock = date.size() >= 29 ? date.substr(21, 8) : "";
    if (day.size() != 10 || day[2] != '.' || day[5] != '.' || clock[2] != ':' || clock[5] != ':')
        return bad(summary + 4, "keine Zeile mit Datum und Uhrzeit");

    Run& run = pupil_run(p,
                         std::atoll((day.substr(6, 4) + day.substr(3, 2) + day.substr(0, 2) +
                                     clock.substr(0, 2) + clock.substr(3, 2) + clock.substr(6, 2))
                                        .c_str()),
                         set);
    run.results_mi = static_cast<float>(results_number(average.substr(mi_at + 5)));
    run.right = static_cast<std::uint32_t>(results_number(solved.substr(3 + 18)));
    run.answers = static_cast<std::uint32_t>(results_number(attempts.substr(3 + 17)));
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (times[i] == 0) continue;  // not answered in the run
        Fact fact;
        results_task(tasks[i], fact);
        const auto ms = static_cast<std::uint32_t>(std::lround(times[i] * 1000));
        fact_add(pupil_fact(p, fact), ms, true);
        run.ms += ms;
    }
    p.results_only = true;
    return true;
}

}  // namespace zolm::report
