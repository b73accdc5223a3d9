// The history as a report input: the history module reads the file, and
// each answer goes into the pupil's model and into its run.
#include <algorithm>
#include <tuple>

#include "history/history_read.hpp"
#include "report/report_pupil_files.hpp"

namespace zolm::report {

namespace {

// "zolm-report: FILE, Zeile N: reason".
std::string line_message(const std::string& path, long line, const std::string& reason) {
    return "zolm-report: " + path + ", Zeile " + std::to_string(line) + ": " + reason;
}

// The message of one kind of skipped lines, or "" when there were none.
std::string skipped_message(const std::string& path, const HistorySkipped& s,
                            const std::string& lead, const std::string& tail, const char* one_more,
                            const char* more) {
    if (s.count == 0) return {};
    std::string text = line_message(path, s.first_line, lead + s.first_reason + tail);
    if (s.count == 2) text += std::string(" (dazu 1 ") + one_more + ")";
    if (s.count > 2) text += " (dazu " + std::to_string(s.count - 1) + " " + more + ")";
    return text;
}

}  // namespace

void pupil_add(Pupil& p, const HistoryAnswer& a) {
    pupil_model_add(p, a);
    const char set[2] = {a.set_kind, static_cast<char>('0' + a.set_number % 10)};
    Run& r = pupil_run(p, a.run, std::string_view(set, a.set_kind == 'U' ? 1 : 2));
    ++r.answers;
    if (a.right) ++r.right;
    r.ms += a.ms;
}

void pupil_add_merged(Pupil& p, std::vector<HistoryAnswer>& answers) {
    std::stable_sort(answers.begin(), answers.end(),
                     [](const HistoryAnswer& a, const HistoryAnswer& b) {
                         return std::tie(a.run, a.nr) < std::tie(b.run, b.nr);
                     });
    const auto same = [](const HistoryAnswer& a, const HistoryAnswer& b) {
        return a.run == b.run && a.nr == b.nr && a.operation == b.operation && a.first == b.first &&
               a.second == b.second && a.typed == b.typed && a.ms == b.ms;
    };
    // Answers of one run and number lie side by side now, but the copies of
    // one answer need not: compare with each answer kept at that place.
    std::size_t place = 0;  // the first answer kept at the current run and number
    std::size_t kept = 0;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const HistoryAnswer& a = answers[i];
        if (kept == 0 || answers[place].run != a.run || answers[place].nr != a.nr) place = kept;
        bool copy = false;
        for (std::size_t k = place; k < kept && !copy; ++k) copy = same(answers[k], a);
        if (!copy) answers[kept++] = a;
    }
    answers.resize(kept);
    for (const HistoryAnswer& a : answers) pupil_add(p, a);
}

HistoryRead history_read(FileLayer& files, const std::string& path, Pupil& p,
                         std::vector<std::string>& messages) {
    return history_read_each(
        files, path, [&p](const HistoryAnswer& a) { pupil_add(p, a); }, messages);
}

HistoryRead history_read_each(FileLayer& files, const std::string& path,
                              const std::function<void(const HistoryAnswer&)>& answer,
                              std::vector<std::string>& messages) {
    HistoryRead r = history_read_file(files, path, answer);
    if (std::string text =
            skipped_message(path, r.damaged, "", "", "weitere fehlerhafte Zeile, übersprungen",
                            "weitere fehlerhafte Zeilen, übersprungen");
        !text.empty())
        messages.push_back(std::move(text));
    if (std::string text = skipped_message(
            path, r.cut, "Hinweis: ", " (war der Datenträger voll?), sie fehlt im Bericht",
            "weitere solche Zeile", "weitere solche Zeilen");
        !text.empty())
        messages.push_back(std::move(text));
    if (r.stretches.count != 0) {
        // As an answer cut short, a stretch a power loss left is a note.
        messages.push_back(
            line_message(path, r.stretches.first_line, "Hinweis: " + history_stretch_text(r)));
    }
    if (!r.stop.ok()) {
        messages.push_back(r.stop_line == 0 ? "zolm-report: " + path +
                                                  ": kann nicht gelesen werden: " + r.stop.reason
                                            : line_message(path, r.stop_line, r.stop.reason));
    }
    return r;
}

bool history_read_whole(const HistoryRead& r) { return r.stop.ok() && r.damaged.count == 0; }

}  // namespace zolm::report
