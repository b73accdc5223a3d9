// The history writer over the file layer. Every answer is one append,
// which opens the file anew, so that a file swapped for a link or a
// directory between two answers is noticed, and so that nothing is held
// open while the pupil thinks; the layer also makes a missing history come
// into being whole, header and first line at once.
#include "history/history.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/status.hpp"
#include "text/error_reason.hpp"

namespace zolm {

namespace {

// The status of an append that failed with the errno value `error`.
Status history_failed(int error) {
    if (error == EILSEQ) {
        return status_failed(error, "die erste Zeile ist nicht die Kopfzeile \"" +
                                        std::string(kHistoryHeader) +
                                        "\"; die Datei bleibt unverändert");
    }
    return status_failed(error, error_reason(error));
}

// Append `line` to the history, or why it could not be written. A medium
// that took only part of the line without a reason has run out of room.
Status history_append(FileLayer& files, const std::string& path, const std::string& line) {
    std::string written;
    std::size_t stored = 0;
    const int error = files.append(path, kHistoryHeader, line, written, stored);
    if (error != 0) return history_failed(error);
    if (stored < written.size())
        return status_failed(ENOSPC, "die Zeile wurde nur zum Teil geschrieben");
    return status_ok();
}

}  // namespace

void history_start_run(History* h, const LocalTime& start, std::string_view set) {
    if (h == nullptr) return;
    char run[32];
    std::snprintf(run, sizeof run, "%04d-%02d-%02dT%02d:%02d:%02d", start.year % 10000,
                  start.month % 100, start.day % 100, start.hour % 100, start.minute % 100,
                  start.second % 100);
    h->run = run;
    h->set = set;
}

std::string history_line(const History& h, const HistoryEntry& answer) {
    // "6x4"; a division as "24 / 6", which no spreadsheet takes for a time
    // of day or a date, as it does "24:6".
    std::string task;
    for (const char ch : answer.task) {
        if (ch == ':')
            task += " / ";
        else if (ch != ' ')
            task += ch;
    }
    // The clock counts hundredths; the single-precision difference of two
    // readings carries noise below that, which is not kept.
    const long ms = std::lround(static_cast<double>(answer.seconds) * 100.0) * 10;
    return h.run + ';' + h.set + ';' + std::to_string(answer.attempt) + ';' + task + ';' +
           std::string(answer.typed) + ';' + (answer.right ? '1' : '0') + ';' + std::to_string(ms) +
           '\n';
}

void history_record(History* h, const HistoryEntry& answer) {
    if (h == nullptr) return;
    Status appended = history_append(*h->files, h->path, history_line(*h, answer));
    if (appended.ok()) return;
    if (h->failure.empty()) h->failure = std::move(appended.reason);
    ++h->lost;
}

std::string history_report(const History& h) {
    std::string text;
    if (h.lost != 0) {
        const std::string answers =
            h.lost == 1 ? "1 Antwort fehlt" : std::to_string(h.lost) + " Antworten fehlen";
        text = "zolm: Der Verlauf " + h.path + " konnte nicht geschrieben werden: " + h.failure +
               " (" + answers + " darin)";
    }
    if (!h.damage.empty()) {
        text += (text.empty() ? "zolm: Der Verlauf " + h.path : std::string(". Er")) +
                " enthält eine beschädigte Stelle " + h.damage;
    }
    return text;
}

}  // namespace zolm
