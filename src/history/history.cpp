// The history writer over POSIX calls. Every answer opens the file anew,
// so that a file swapped for a link or a directory between two answers is
// noticed, and so that nothing is held open while the pupil thinks.
//
// A missing history comes into being whole, header and first line at once:
// they are written into a hidden file of its own beside it, which takes the
// history's name only while no file has it. Of two first answers at the
// same moment one creates the file and the other appends to it.
#include "history/history.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "drill/drill_state.hpp"
#include "text/error_reason.hpp"

namespace zolm {

namespace {

// A file descriptor closed when it goes out of scope.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int d) : fd(d) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Open `path` with `flags`, repeating an interrupted call; -1 with errno set.
int history_open(const std::string& path, int flags) {
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// Why an open or write failed with `error`: a missing history is created,
// so a name not found there means its folder is missing.
std::string history_reason(int error) { return error_reason(error == ENOENT ? ENOTDIR : error); }

// Write all of `bytes` in one call; "" or why not. A write the medium
// takes only in part is continued with the rest, which either gets through
// or fails with the reason (a full medium).
std::string history_write(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return history_reason(errno);
        }
        if (n == 0) return "die Zeile wurde nur zum Teil geschrieben";
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// Attempts at a hidden name before giving up.
constexpr int kHiddenAttempts = 100;

// The hidden name of attempt `attempt` beside `path`: a dot, the file's own
// name, this process and the attempt.
std::string history_hidden_name(const std::string& path, int attempt) {
    const auto slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return directory + "." + base + "." + std::to_string(::getpid()) + "-" +
           std::to_string(attempt);
}

// Write `bytes` into the new file `name`, created here; "" or why not.
// `taken` is set when a file has the name already. A file that could not
// be written whole is removed.
std::string history_write_new(const std::string& name, std::string_view bytes, bool& taken) {
    const Descriptor out{history_open(name, O_WRONLY | O_CREAT | O_EXCL)};
    taken = out.fd < 0 && errno == EEXIST;
    if (out.fd < 0) return taken ? std::string() : history_reason(errno);
    std::string failed = history_write(out.fd, bytes);
    if (!failed.empty()) ::unlink(name.c_str());
    return failed;
}

// Give the file `hidden` the name `path` unless a file has that name;
// 0, or the errno (EEXIST when a file has it). Where the system cannot
// rename without replacing, a second name is made and the first dropped.
// The name `hidden` is gone afterwards, whatever the outcome.
int history_link(const std::string& hidden, const std::string& path) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EEXIST) {
        ::unlink(hidden.c_str());
        return EEXIST;
    }
#endif
    const int error = ::link(hidden.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(hidden.c_str());
    return error;
}

// Create the missing history `path` as `bytes`, whole; "" or why not.
// `exists` is set when another file took the name first. Where neither a
// rename that keeps a file nor a second name works, the file is created
// exclusively and gets `bytes` in one write.
std::string history_create(const std::string& path, std::string_view bytes, bool& exists) {
    exists = false;
    std::string hidden;
    for (int attempt = 0; hidden.empty(); ++attempt) {
        if (attempt == kHiddenAttempts) return error_reason(EEXIST);
        bool taken = false;
        const std::string name = history_hidden_name(path, attempt);
        if (std::string failed = history_write_new(name, bytes, taken); !failed.empty())
            return failed;
        if (!taken) hidden = name;
    }
    const int error = history_link(hidden, path);
    if (error == 0 || error == EEXIST) {
        exists = error == EEXIST;
        return {};
    }
    // Neither way is known here (a medium without second names, a file
    // system in memory): the file is created exclusively instead.
    bool taken = false;
    std::string failed = history_write_new(path, bytes, taken);
    exists = taken;
    return failed;
}

// Check an existing, non-empty history (open for appending as `fd`, of
// `size` bytes): its first line must be the header. `ends_line` tells
// whether its last byte ends a line. "" or why it is not written to.
std::string history_check(const std::string& path, const struct stat& appending, bool& ends_line) {
    const Descriptor in{history_open(path, O_RDONLY)};
    if (in.fd < 0) return history_reason(errno);
    struct stat reading {};
    if (::fstat(in.fd, &reading) != 0) return history_reason(errno);
    if (reading.st_dev != appending.st_dev || reading.st_ino != appending.st_ino)
        return "die Datei wurde während des Schreibens ersetzt";
    char head[kHistoryHeader.size() + 2] = {};
    const ssize_t got = ::pread(in.fd, head, sizeof head, 0);
    if (got < 0) return history_reason(errno);
    const std::string_view first(head, static_cast<std::size_t>(got));
    const bool header = first.substr(0, kHistoryHeader.size()) == kHistoryHeader &&
                        (first.substr(kHistoryHeader.size(), 1) == "\n" ||
                         first.substr(kHistoryHeader.size(), 2) == "\r\n");
    if (!header) {
        return "die erste Zeile ist nicht die Kopfzeile \"" + std::string(kHistoryHeader) +
               "\"; die Datei bleibt unverändert";
    }
    char last = '\n';
    if (::pread(in.fd, &last, 1, appending.st_size - 1) != 1) return history_reason(errno);
    ends_line = last == '\n';
    return {};
}

// Append `line` to the history; "" or why it could not be written.
std::string history_append(const std::string& path, const std::string& line) {
    const std::string first = std::string(kHistoryHeader) + "\n" + line;
    Descriptor out{history_open(path, O_WRONLY | O_APPEND)};
    if (out.fd < 0 && errno == ENOENT) {
        bool exists = false;
        if (std::string error = history_create(path, first, exists); !exists) return error;
        out.fd = history_open(path, O_WRONLY | O_APPEND);
    }
    if (out.fd < 0) return history_reason(errno);
    struct stat info {};
    if (::fstat(out.fd, &info) != 0) return history_reason(errno);
    if (S_ISDIR(info.st_mode)) return history_reason(EISDIR);
    if (!S_ISREG(info.st_mode)) return history_reason(ENXIO);
    if (info.st_size == 0) return history_write(out.fd, first);
    bool ends_line = true;
    if (std::string error = history_check(path, info, ends_line); !error.empty()) return error;
    // A last line cut short (an editor, a full disk) gets its line end, so
    // that this answer stays a line of its own.
    return history_write(out.fd, ends_line ? line : "\n" + line);
}

}  // namespace

void history_start_run(History* h, const LocalTime& start, const DrillState& d) {
    if (h == nullptr) return;
    char run[32];
    std::snprintf(run, sizeof run, "%04d-%02d-%02dT%02d:%02d:%02d", start.year % 10000,
                  start.month % 100, start.day % 100, start.hour % 100, start.minute % 100,
                  start.second % 100);
    h->run = run;
    h->set = !d.plan.empty()
                 ? "U"
                 : std::string(1, d.division != 0 ? 'T' : 'M') + std::to_string(d.mode % 10);
}

std::string history_line(const History& h, const DrillState& d, bool right) {
    // "6x4"; a division as "24 / 6", which no spreadsheet takes for a time
    // of day or a date, as it does "24:6".
    std::string task;
    for (const char ch : drill_task(d, d.current).text) {
        if (ch == ':')
            task += " / ";
        else if (ch != ' ')
            task += ch;
    }
    // The clock counts hundredths; the single-precision difference of two
    // readings carries noise below that, which is not kept.
    const long ms = std::lround(static_cast<double>(d.last_task_time) * 100.0) * 10;
    return h.run + ';' + h.set + ';' + std::to_string(d.attempt_count) + ';' + task + ';' +
           d.typed_text + ';' + (right ? '1' : '0') + ';' + std::to_string(ms) + '\n';
}

void history_record(History* h, const DrillState& d, bool right) {
    if (h == nullptr) return;
    const std::string error = history_append(h->path, history_line(*h, d, right));
    if (error.empty()) return;
    if (h->failure.empty()) h->failure = error;
    ++h->lost;
}

std::string history_report(const History& h) {
    if (h.lost == 0) return {};
    const std::string answers =
        h.lost == 1 ? "1 Antwort fehlt" : std::to_string(h.lost) + " Antworten fehlen";
    return "zolm: Der Verlauf " + h.path + " konnte nicht geschrieben werden: " + h.failure + " (" +
           answers + " darin)";
}

}  // namespace zolm
