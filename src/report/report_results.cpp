// The results file as a report input: the results module reads the file
// (results/results_read.hpp), and its one run goes into the pupil: each
// task with a time as one right answer at that time.
#include <cerrno>
#include <cmath>

#include "files/channel.hpp"
#include "files/file_layer.hpp"
#include "platform/error.hpp"
#include "report/report_pupil_files.hpp"
#include "results/results_read.hpp"
#include "text/error_reason.hpp"

namespace zolm::report {

namespace {

// The time of writing as YYYYMMDDhhmmss; 24:00:00 is the day's last second.
std::int64_t results_start(const LocalTime& t) {
    const std::int64_t date = std::int64_t{t.year} * 10000 + std::int64_t{t.month} * 100 + t.day;
    const std::int64_t clock =
        t.hour == 24 ? 235959
                     : std::int64_t{t.hour} * 10000 + std::int64_t{t.minute} * 100 + t.second;
    return date * 1000000 + clock;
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
    for (std::size_t got = 1; got > 0 && size <= kResultsMostBytes && error == 0; size += got)
        error = layer.read(probe, block, sizeof block, got);
    layer.close(probe);
    if (error != 0) {
        messages.push_back("zolm-report: " + path +
                           ": kann nicht gelesen werden: " + error_reason(error));
        return false;
    }
    if (size > kResultsMostBytes) {
        messages.push_back("zolm-report: " + path +
                           ": die Datei ist zu groß für eine Ergebnisdatei von ZOLM");
        return false;
    }
    FileChannel files{layer};
    const ResultsRead read = results_file_read(files, path);
    if (read.error != 0) {
        messages.push_back("zolm-report: " + path + ": kann nicht gelesen werden (Fehler " +
                           std::to_string(read.error) + ": " +
                           std::string(error_message(read.error)) + ")");
        return false;
    }
    if (!read.ok()) {
        messages.push_back("zolm-report: " + path + ", Zeile " + std::to_string(read.line) + ": " +
                           read.damage);
        return false;
    }
    const ResultsRecord& r = read.record;
    const std::int64_t start = results_start(r.written);
    Run& run = pupil_run(p, start, r.set);
    run.results_mi = static_cast<float>(r.mi);
    run.right = static_cast<std::uint32_t>(r.solved);
    run.answers = static_cast<std::uint32_t>(r.attempts);
    // A task with no time was not answered in the run.
    for (std::size_t i = 0; i < r.tasks.size(); ++i) {
        const ResultsTaskLine& task = r.tasks[i];
        if (task.time.value_or(0) == 0) continue;
        HistoryAnswer a;
        a.run = start;
        a.set_kind = r.set[0];
        a.set_number = static_cast<std::uint8_t>(r.set.size() > 1 ? r.set[1] - '0' : 0);
        a.nr = static_cast<std::uint32_t>(i + 1);
        a.operation = task.op == 'x' ? Operation::times : Operation::divide;
        a.first = static_cast<std::uint8_t>(task.first);
        a.second = static_cast<std::uint8_t>(task.second);
        a.typed = static_cast<std::uint8_t>(task.answer);
        a.right = true;
        a.ms = static_cast<std::uint32_t>(std::lround(*task.time * 1000));
        pupil_model_add(p, a);
        run.ms += a.ms;
    }
    p.results_only = true;
    return true;
}

}  // namespace zolm::report
