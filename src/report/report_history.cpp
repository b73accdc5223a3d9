// The history reader streams the file in blocks: a line is parsed where it
// lies in the block, and only a line that straddles two blocks is copied.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "history/history.hpp"
#include "report/report_input.hpp"

namespace zolm::report {

namespace {

constexpr std::size_t kBlock = 1 << 16;
constexpr std::size_t kLongestLine = 200;
constexpr std::uint32_t kTimeCapMs = 99000;

// The whole number in `digits` (1 to `max_digits` decimal digits), or -1.
long digits_value(std::string_view digits, std::size_t max_digits) {
    if (digits.empty() || digits.size() > max_digits) return -1;
    long value = 0;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9') return -1;
        value = value * 10 + (ch - '0');
    }
    return value;
}

// `lauf` as YYYYMMDDhhmmss, or -1 unless it reads 2026-12-23T14:05:07.
std::int64_t start_value(std::string_view t) {
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':')
        return -1;
    const long year = digits_value(t.substr(0, 4), 4);
    const long month = digits_value(t.substr(5, 2), 2);
    const long day = digits_value(t.substr(8, 2), 2);
    const long hour = digits_value(t.substr(11, 2), 2);
    const long minute = digits_value(t.substr(14, 2), 2);
    const long second = digits_value(t.substr(17, 2), 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return -1;
    return ((((year * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
}

// The fact of a task as put up ("6x4", "24:6"), with its correct answer.
bool task_value(std::string_view task, Fact& fact, int& answer) {
    const std::size_t x = task.find('x');
    if (x != std::string_view::npos) {
        const long first = digits_value(task.substr(0, x), 1);
        const long second = digits_value(task.substr(x + 1), 1);
        if (first < 2 || second < 2) return false;
        fact = {Operation::times, static_cast<int>(std::min(first, second)),
                static_cast<int>(std::max(first, second))};
        answer = static_cast<int>(first * second);
        return true;
    }
    const std::size_t colon = task.find(':');
    if (colon == std::string_view::npos) return false;
    const long product = digits_value(task.substr(0, colon), 2);
    const long divisor = digits_value(task.substr(colon + 1), 1);
    if (product < 0 || divisor < 2 || product % divisor != 0) return false;
    const long quotient = product / divisor;
    if (quotient < 2 || quotient > 9) return false;
    fact = {Operation::divide, static_cast<int>(divisor), static_cast<int>(quotient)};
    answer = static_cast<int>(quotient);
    return true;
}

// "zolm-report: FILE, Zeile N: reason".
std::string line_message(const std::string& path, long line, const std::string& reason) {
    return "zolm-report: " + path + ", Zeile " + std::to_string(line) + ": " + reason;
}

// The first problem of a file and how many lines had one.
struct Problems {
    long first_line = 0;
    std::string first;
    long count = 0;
};

void problems_note(Problems& p, long line, std::string reason) {
    if (p.count++ == 0) {
        p.first_line = line;
        p.first = std::move(reason);
    }
}

// The message for all problems of `path`, or "" when there were none.
std::string problems_message(const std::string& path, const Problems& p) {
    if (p.count == 0) return {};
    std::string text = line_message(path, p.first_line, p.first);
    if (p.count == 2) text += " (dazu 1 weitere fehlerhafte Zeile, übersprungen)";
    if (p.count > 2)
        text +=
            " (dazu " + std::to_string(p.count - 1) + " weitere fehlerhafte Zeilen, übersprungen)";
    return text;
}

// The lines of one history file, fed block by block.
struct LineReader {
    Pupil& pupil;
    Problems problems;
    long line = 0;
    bool header_seen = false;
    bool not_history = false;
    std::string carry;
    bool carry_too_long = false;
};

// One whole line, its line end removed.
void reader_line(LineReader& r, std::string_view text) {
    ++r.line;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!r.header_seen) {
        r.header_seen = true;
        if (r.line == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (text != kHistoryHeader) {
            problems_note(r.problems, r.line,
                          "das ist kein ZOLM-Verlauf: die erste Zeile ist nicht die Kopfzeile \"" +
                              std::string(kHistoryHeader) + "\"");
            r.not_history = true;
        }
        return;
    }
    if (text.empty()) return;
    Answer a;
    std::string reason = history_parse_line(text, a);
    if (reason.empty()) {
        pupil_add(r.pupil, a);
    } else {
        problems_note(r.problems, r.line, std::move(reason));
    }
}

// Feed one block; lines cut by its end wait in the carry.
void reader_block(LineReader& r, const char* data, std::size_t size) {
    std::size_t from = 0;
    while (from < size && !r.not_history) {
        const void* found = std::memchr(data + from, '\n', size - from);
        if (found == nullptr) {
            if (!r.carry_too_long) r.carry.append(data + from, std::min(size - from, kLongestLine));
            if (r.carry.size() >= kLongestLine) r.carry_too_long = true;
            return;
        }
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        const std::string_view piece(data + from, end - from);
        if (r.carry_too_long || r.carry.size() + piece.size() > kLongestLine) {
            ++r.line;
            problems_note(r.problems, r.line, "die Zeile ist zu lang für eine Zeile des Verlaufs");
        } else if (r.carry.empty()) {
            reader_line(r, piece);
        } else {
            r.carry.append(piece);
            reader_line(r, r.carry);
        }
        r.carry.clear();
        r.carry_too_long = false;
        from = end + 1;
    }
}

}  // namespace

std::string history_parse_line(std::string_view line, Answer& out) {
    std::string_view fields[7];
    std::size_t count = 0;
    for (std::size_t from = 0;;) {
        const std::size_t semicolon = line.find(';', from);
        const std::string_view field = line.substr(from, semicolon - from);
        if (count < 7) fields[count] = field;
        ++count;
        if (semicolon == std::string_view::npos) break;
        from = semicolon + 1;
    }
    for (const char ch : line)
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126)
            return "die Zeile enthält Zeichen, die in keinem Verlauf stehen (Binärdaten?)";
    if (count != 7) return "statt 7 Feldern stehen " + std::to_string(count) + " in der Zeile";
    out.start = start_value(fields[0]);
    if (out.start < 0)
        return "Feld lauf ist kein Zeitpunkt wie 2026-12-23T14:05:07: \"" + std::string(fields[0]) +
               "\"";
    const std::string_view set = fields[1];
    const bool times = set.size() == 2 && set[0] == 'M' && set[1] >= '1' && set[1] <= '4';
    const bool divide = set.size() == 2 && set[0] == 'T' && set[1] >= '1' && set[1] <= '3';
    if (!times && !divide)
        return "Feld reihe ist weder M1 bis M4 noch T1 bis T3: \"" + std::string(set) + "\"";
    out.set[0] = set[0];
    out.set[1] = set[1];
    if (digits_value(fields[2], 9) < 1)
        return "Feld nr ist keine Zahl ab 1: \"" + std::string(fields[2]) + "\"";
    int answer = 0;
    if (!task_value(fields[3], out.fact, answer) ||
        (out.fact.operation == Operation::times) != times)
        return "Feld aufgabe ist keine Aufgabe der Reihe " + std::string(set) + ": \"" +
               std::string(fields[3]) + "\"";
    const long typed = digits_value(fields[4], 2);
    if (typed < 0)
        return "Feld antwort ist keine Zahl aus ein oder zwei Ziffern: \"" +
               std::string(fields[4]) + "\"";
    if (fields[5] != "0" && fields[5] != "1")
        return "Feld richtig ist weder 0 noch 1: \"" + std::string(fields[5]) + "\"";
    out.right = fields[5] == "1";
    if (out.right != (typed == answer))
        return "Feld richtig passt nicht zur Antwort " + std::string(fields[4]) + " auf " +
               std::string(fields[3]);
    const long ms = digits_value(fields[6], 6);
    if (ms < 0 || ms > static_cast<long>(kTimeCapMs))
        return "Feld ms ist keine Zahl von 0 bis 99000: \"" + std::string(fields[6]) + "\"";
    out.ms = static_cast<std::uint32_t>(ms);
    return {};
}

void pupil_add(Pupil& p, const Answer& a) {
    fact_add(pupil_fact(p, a.fact), a.ms, a.right);
    Run& r = pupil_run(p, a.start, std::string_view(a.set, 2));
    ++r.answers;
    if (a.right) ++r.right;
    r.ms += a.ms;
}

bool history_read(const std::string& path, Pupil& p, std::vector<std::string>& messages) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        messages.push_back("zolm-report: " + path +
                           ": kann nicht geöffnet werden: " + std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        messages.push_back("zolm-report: " + path + ": ist keine gewöhnliche Datei");
        return false;
    }
    LineReader r{p, {}, 0, false, false, {}, false};
    std::string block(kBlock, '\0');
    bool failed = false;
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            messages.push_back(
                line_message(path, r.line + 1,
                             "kann nicht gelesen werden: " + std::string(std::strerror(errno))));
            failed = true;
            break;
        }
        if (got == 0 || r.not_history) break;
        reader_block(r, block.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!failed && !r.not_history && (!r.carry.empty() || r.carry_too_long))
        problems_note(r.problems, r.line + 1,
                      "die Datei endet mitten in der Zeile (abgeschnitten?)");
    if (!failed && r.line == 0 && r.carry.empty())
        problems_note(r.problems, 1, "die Datei ist leer, die Kopfzeile fehlt");
    if (const std::string text = problems_message(path, r.problems); !text.empty())
        messages.push_back(text);
    return !failed && r.problems.count == 0;
}

}  // namespace zolm::report
