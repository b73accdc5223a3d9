// The history reader streams the file in blocks: a line is parsed where it
// lies in the block, and only a line that straddles two blocks is copied.
// A line's `lauf` is read only when its bytes differ from the line's
// before; what a line gives never depends on the lines before it.
#include "history/history_read.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "files/file_layer.hpp"
#include "history/history.hpp"
#include "text/error_reason.hpp"

namespace zolm {

namespace {

constexpr std::size_t kBlock = 1 << 16;
// Far above the longest history line (about 50 bytes), and the longest
// header with a byte order mark.
constexpr std::size_t kLongestLine = 200;
constexpr std::uint32_t kTimeCapMs = 99000;
constexpr std::string_view kRunPattern = "0000-00-00T00:00:00";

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

// True when `text` holds at most `max_digits` decimal digits and nothing else.
bool digits_only(std::string_view text, std::size_t max_digits) {
    return text.size() <= max_digits &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Two digits of `t` from `at`, or -1.
int two_digits(const char* t, std::size_t at) {
    const int high = t[at] - '0';
    const int low = t[at + 1] - '0';
    if (high < 0 || high > 9 || low < 0 || low > 9) return -1;
    return high * 10 + low;
}

// The 19 bytes of a `lauf` at `t` as YYYYMMDDhhmmss, or -1 unless they
// read 2026-12-23T14:05:07.
std::int64_t run_digits(const char* t) {
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return -1;
    const int century = two_digits(t, 0);
    const int year = two_digits(t, 2);
    const int month = two_digits(t, 5);
    const int day = two_digits(t, 8);
    const int hour = two_digits(t, 11);
    const int minute = two_digits(t, 14);
    const int second = two_digits(t, 17);
    if (century < 0 || year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return -1;
    std::int64_t value = century * 100 + year;
    for (const int part : {month, day, hour, minute, second}) value = value * 100 + part;
    return value;
}

// The number of 1 to `most` digits at the front of `t`, which it leaves
// behind; -1 when there are none or more.
int leading_number(std::string_view& t, std::size_t most) {
    std::size_t digits = 0;
    int value = 0;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') {
        if (++digits > most) return -1;
        value = value * 10 + (t[digits - 1] - '0');
    }
    if (digits == 0) return -1;
    t.remove_prefix(digits);
    return value;
}

// True when `t` begins with `ch`, which it leaves behind.
bool leading_byte(std::string_view& t, char ch) {
    if (t.empty() || t.front() != ch) return false;
    t.remove_prefix(1);
    return true;
}

// `lauf` as YYYYMMDDhhmmss, or -1. Read as the program writes it,
// 2026-12-23T14:05:07, and as a spreadsheet writes it back: a blank for
// the T (2026-12-23 14:05:07, LibreOffice's form of a date and time cell),
// the seconds left out and taken as 0, the hour in one digit, or the date
// with the day first and points between (23.12.2026 14:05, as German
// spreadsheets show it).
std::int64_t run_value(std::string_view t) {
    if (t.size() == kRunPattern.size()) {
        if (const std::int64_t value = run_digits(t.data()); value >= 0) return value;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    bool day_first = false;
    if (t.size() > 4 && t[4] == '-') {
        year = leading_number(t, 4);
        if (!leading_byte(t, '-') || (month = leading_number(t, 2)) < 0 || !leading_byte(t, '-') ||
            (day = leading_number(t, 2)) < 0)
            return -1;
    } else {
        day_first = true;
        day = leading_number(t, 2);
        if (day < 0 || !leading_byte(t, '.') || (month = leading_number(t, 2)) < 0 ||
            !leading_byte(t, '.') || (year = leading_number(t, 4)) < 0)
            return -1;
    }
    if (!leading_byte(t, ' ') && (day_first || !leading_byte(t, 'T'))) return -1;
    const int hour = leading_number(t, 2);
    if (hour < 0 || !leading_byte(t, ':') || t.size() < 2) return -1;
    const int minute = two_digits(t.data(), 0);
    t.remove_prefix(2);
    int second = 0;
    if (leading_byte(t, ':')) {
        if (t.size() != 2) return -1;
        second = two_digits(t.data(), 0);
    } else if (!t.empty()) {
        return -1;
    }
    if (year < 1000 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return -1;
    std::int64_t value = year;
    for (const int part : {month, day, hour, minute, second}) value = value * 100 + part;
    return value;
}

// `field` without the quotes a spreadsheet may put around it.
std::string_view unquoted(std::string_view field) {
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        field.remove_prefix(1);
        field.remove_suffix(1);
    }
    return field;
}

// True when `t` can be the start of a `lauf`.
bool run_prefix(std::string_view t) {
    if (t.size() > kRunPattern.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const bool digit = kRunPattern[i] == '0';
        if (digit ? (t[i] < '0' || t[i] > '9') : t[i] != kRunPattern[i]) return false;
    }
    return true;
}

// The task set of `reihe`: M1 to M4, T1 to T3, or the practice round U
// (also written U0). False for anything else.
bool set_value(std::string_view set, HistoryAnswer& out) {
    if (set == "U" || set == "U0") {
        out.set_kind = 'U';
        out.set_number = 0;
        return true;
    }
    if (set.size() != 2) return false;
    const int number = set[1] - '0';
    if (!((set[0] == 'M' && number >= 1 && number <= 4) ||
          (set[0] == 'T' && number >= 1 && number <= 3)))
        return false;
    out.set_kind = set[0];
    out.set_number = static_cast<std::uint8_t>(number);
    return true;
}

// The task as put up ("6x4", "24 / 6", or "24:6" as older histories have
// it) into `out`, with its correct answer.
bool task_value(std::string_view task, HistoryAnswer& out, long& answer) {
    const std::size_t x = task.find('x');
    if (x != std::string_view::npos) {
        const long first = digits_value(task.substr(0, x), 1);
        const long second = digits_value(task.substr(x + 1), 1);
        if (first < 2 || second < 2) return false;
        out.operation = Operation::times;
        out.first = static_cast<std::uint8_t>(first);
        out.second = static_cast<std::uint8_t>(second);
        answer = first * second;
        return true;
    }
    // "24 / 6" as written now, "24:6" as written before.
    std::size_t sign = task.find(" / ");
    std::size_t after = sign + 3;
    if (sign == std::string_view::npos) {
        sign = task.find(':');
        after = sign + 1;
    }
    if (sign == std::string_view::npos) return false;
    const long product = digits_value(task.substr(0, sign), 2);
    const long divisor = digits_value(task.substr(after), 1);
    if (product < 0 || divisor < 2 || product % divisor != 0) return false;
    const long quotient = product / divisor;
    if (quotient < 2 || quotient > 9) return false;
    out.operation = Operation::divide;
    out.first = static_cast<std::uint8_t>(product);
    out.second = static_cast<std::uint8_t>(divisor);
    answer = quotient;
    return true;
}

// True when `task` can be the start of a task as put up.
bool task_prefix(std::string_view task) {
    const std::size_t sign = task.find_first_of("x: ");
    if (sign == std::string_view::npos) return digits_only(task, 2);
    std::string_view rest = task.substr(sign + 1);
    if (task[sign] == ' ') {
        // " / " and the divisor, or a start of it.
        if (rest.empty()) return digits_only(task.substr(0, sign), 2);
        if (rest.substr(0, 1) != "/" || (rest.size() > 1 && rest[1] != ' ')) return false;
        rest.remove_prefix(std::min<std::size_t>(rest.size(), 2));
    }
    return digits_only(task.substr(0, sign), 2) && digits_only(rest, 1);
}

// The fields of `line` split at ";": at most `kFields` are kept, all are
// counted.
constexpr std::size_t kFields = 7;
// One plain pass: the fields are a few bytes each, shorter than a search
// call is worth.
std::size_t split_fields(std::string_view line, std::string_view (&fields)[kFields]) {
    std::size_t count = 0;
    std::size_t from = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != ';') continue;
        if (count < kFields) fields[count] = line.substr(from, at - from);
        ++count;
        from = at + 1;
    }
    if (count < kFields) fields[count] = line.substr(from);
    return count + 1;
}

// True when none of the eight bytes in `word` is below 32 or above 126:
// subtracting 32 from a byte below 32 borrows into its top bit, adding 1
// to 127 or more carries into it, and a byte from 128 has it set already.
bool word_printable(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kTops = 0x8080808080808080u;
    const std::uint64_t below_blank = (word - kOnes * 32) & ~word & kTops;
    const std::uint64_t above_tilde = ((word & ~kTops) + kOnes) | word;
    return (below_blank | (above_tilde & kTops)) == 0;
}

// What bytes `text` holds, in one pass; eight at a time while they are
// all printable, as nearly every line is.
enum class LineBytes { printable, beyond_ascii, control };
LineBytes line_bytes(std::string_view text) {
    while (text.size() >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data(), 8);
        if (!word_printable(word)) break;
        text.remove_prefix(8);
    }
    LineBytes found = LineBytes::printable;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 32 || byte == 127) return LineBytes::control;
        if (byte > 126) found = LineBytes::beyond_ascii;
    }
    return found;
}

// True when `text` is well-formed UTF-8: no stray continuation byte, no
// sequence cut short, no overlong form, no surrogate, nothing past U+10FFFF.
bool utf8_valid(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t more = 0;
        unsigned char low = 0x80;  // the range of the byte after the lead
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (text.size() - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += more + 1;
    }
    return true;
}

constexpr const char* kForeignBytes =
    "die Zeile enthält Zeichen, die in keinem Verlauf stehen (Binärdaten?)";

// The status of a line that is no history line, for the reason `why`.
Status malformed(std::string why) { return status_failed(kStatusMalformed, std::move(why)); }

Status parse_fields(std::string_view line, HistoryAnswer& out);

// Note a line passed over.
void skipped_note(HistorySkipped& s, long line, std::string reason) {
    if (s.count++ == 0) {
        s.first_line = line;
        s.first_reason = std::move(reason);
    }
}

// The `lauf` of the line read before, as its bytes and its value: the
// lines of one run follow each other with the same field, byte for byte,
// so a line whose field is the same takes the value without reading it
// again. Any other field is read, and is remembered in its place.
struct RunMemo {
    std::uint64_t words[3] = {};  // the 19 bytes as three words, the last two overlapping
    std::int64_t value = -1;
    bool held = false;
};

bool parse_written(std::string_view line, HistoryAnswer& out, RunMemo& memo);

// The lines of one history file, fed block by block.
struct LineReader {
    explicit LineReader(const std::function<void(const HistoryAnswer&)>& each) : answer(each) {}

    const std::function<void(const HistoryAnswer&)>& answer;
    HistoryRead result;
    std::string carry;
    RunMemo run;
    bool stopped = false;
    unsigned long long at = 0;          // the offset in the file of the block being fed
    unsigned long long line_start = 0;  // the offset of the line being read
    bool skipping = false;              // passing over a damaged stretch up to its line end
    long stretch_line = 0;              // that stretch: the line it begins in, its first byte
    unsigned long long stretch_start = 0;
    unsigned long long last_end = 0;  // where the last stretch noted ends
};

void reader_stop(LineReader& r, long line, Status why) {
    r.result.stop = std::move(why);
    r.result.stop_line = line;
    r.stopped = true;
}

// Note the damaged stretch [start, end) that begins in `line`; one that
// begins where the last one ended is part of it.
void stretch_note(LineReader& r, long line, unsigned long long start, unsigned long long end) {
    HistoryStretches& s = r.result.stretches;
    if (s.count != 0 && start == r.last_end) {
        if (s.count == 1) s.first_bytes += end - start;
    } else if (s.count++ == 0) {
        s.first_line = line;
        s.first_offset = start;
        s.first_bytes = end - start;
    }
    r.last_end = end;
}

// One whole line, its line end removed; true when it is a damaged stretch,
// which the caller notes, since it knows where the line ends.
bool reader_line(LineReader& r, std::string_view text) {
    const long line = ++r.result.lines;
    if (const std::size_t size = text.size(); size > 0 && text[size - 1] == '\r')
        text = text.substr(0, size - 1);
    if (line == 1) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (text != kHistoryHeader)
            reader_stop(r, line,
                        malformed("das ist kein ZOLM-Verlauf: die erste Zeile ist nicht die "
                                  "Kopfzeile \"" +
                                  std::string(kHistoryHeader) + "\""));
        return false;
    }
    HistoryAnswer a;
    if (parse_written(text, a, r.run)) {
        ++r.result.answers;
        r.answer(a);
        return false;
    }
    if (text.empty() || text == kHistoryHeader) return false;
    const LineBytes bytes = line_bytes(text);
    if (bytes == LineBytes::control) return true;
    if (bytes == LineBytes::beyond_ascii) {
        // Letters a hand in an editor put there are a damaged line; bytes
        // that are no text at all are a damaged stretch.
        if (!utf8_valid(text)) return true;
        skipped_note(r.result.damaged, line, kForeignBytes);
        return false;
    }
    Status parsed = parse_fields(text, a);
    if (parsed.ok()) {
        ++r.result.answers;
        r.answer(a);
    } else if (history_line_cut_short(text)) {
        skipped_note(r.result.cut, line, "die Antwort wurde nur zum Teil geschrieben");
    } else {
        skipped_note(r.result.damaged, line, std::move(parsed.reason));
    }
    return false;
}

// The last line when the file does not end with a line end. Every line is
// written with its line end, so this one was cut short, unless it is no
// history line at all. True when it is a damaged stretch.
bool reader_last_line(LineReader& r) {
    std::string_view text = r.carry;
    if (r.result.lines == 0) return reader_line(r, text);
    HistoryAnswer a;
    if (history_parse_line(text, a).ok() || history_line_cut_short(text)) {
        skipped_note(r.result.cut, ++r.result.lines, "die Antwort wurde nur zum Teil geschrieben");
        return false;
    }
    return reader_line(r, text);
}

// A line longer than any history line: a first line ends the reading, any
// later one begins a damaged stretch that goes on to its line end.
void reader_too_long(LineReader& r) {
    r.carry.clear();
    if (r.result.lines == 0) {
        reader_stop(r, 1,
                    malformed("die Zeile ist zu lang für eine Zeile des Verlaufs; der Rest der "
                              "Datei wird nicht gelesen"));
        return;
    }
    r.skipping = true;
    r.stretch_line = r.result.lines + 1;
    r.stretch_start = r.line_start;
}

// The damaged stretch being passed over ends before `end`, at its line end
// or the end of the file.
void reader_stretch_end(LineReader& r, unsigned long long end) {
    ++r.result.lines;
    r.skipping = false;
    stretch_note(r, r.stretch_line, r.stretch_start, end);
}

// Feed one block, found at `r.at` in the file; a line cut by its end waits
// in the carry.
void reader_block(LineReader& r, const char* data, std::size_t size) {
    std::size_t from = 0;
    while (from < size && !r.stopped) {
        const void* found = std::memchr(data + from, '\n', size - from);
        const std::size_t end =
            found == nullptr ? size
                             : static_cast<std::size_t>(static_cast<const char*>(found) - data);
        if (r.skipping) {
            if (found == nullptr) return;
            reader_stretch_end(r, r.at + end + 1);
            from = end + 1;
            continue;
        }
        // The carry's size once: nearly every line lies whole in the block.
        const std::size_t carried = r.carry.size();
        if (carried == 0) r.line_start = r.at + from;
        const std::string_view piece(data + from, end - from);
        if (carried + (end - from) > kLongestLine) {
            reader_too_long(r);
            from = end;  // the line end, if the block holds it, ends the stretch
            continue;
        }
        if (found == nullptr) {
            r.carry.append(piece);
            return;
        }
        bool stretch = false;
        if (carried == 0) {
            stretch = reader_line(r, piece);
        } else {
            r.carry.append(piece);
            stretch = reader_line(r, r.carry);
            r.carry.clear();
        }
        if (stretch) stretch_note(r, r.result.lines, r.line_start, r.at + end + 1);
        from = end + 1;
    }
}

}  // namespace

namespace {

// A cursor over a line for the quick reading of what the writer writes.
struct Cursor {
    const char* at;
    const char* end;
};

// The whole number of 1 to `max_digits` digits at the cursor, up to the
// byte `stop`, which is passed too; -1 when the bytes are anything else.
// It reads through a copy of the cursor, which it moves once at the end,
// as a store to the cursor at every digit is what costs; inlined at its
// four calls a line, which the page's size-first build would leave calls.
[[gnu::always_inline]] inline long cursor_number(Cursor& c, std::size_t max_digits, char stop) {
    const char* at = c.at;
    const char* const last =
        static_cast<std::size_t>(c.end - at) > max_digits ? at + max_digits : c.end;
    long value = 0;
    while (at != last && *at >= '0' && *at <= '9') value = value * 10 + (*at++ - '0');
    // A digit beyond the most allowed is neither `stop` nor the end.
    if (at == c.at) return -1;
    if (stop != '\0') {
        if (at == c.end || *at != stop) return -1;
        ++at;
    } else if (at != c.end) {
        return -1;
    }
    c.at = at;
    return value;
}

// The `reihe` at the cursor with its ";": M1 to M4, T1 to T3 or U.
bool written_set(Cursor& c, HistoryAnswer& a) {
    if (c.end - c.at >= 2 && c.at[0] == 'U' && c.at[1] == ';') {
        a.set_kind = 'U';
        a.set_number = 0;
        c.at += 2;
        return true;
    }
    if (c.end - c.at < 3 || c.at[2] != ';') return false;
    const int number = c.at[1] - '0';
    if (!((c.at[0] == 'M' && number >= 1 && number <= 4) ||
          (c.at[0] == 'T' && number >= 1 && number <= 3)))
        return false;
    a.set_kind = c.at[0];
    a.set_number = static_cast<std::uint8_t>(number);
    c.at += 3;
    return true;
}

// The `aufgabe` at the cursor with its ";" (6x4, 24 / 6 or 24:6, of the
// operation the set allows), and its correct answer; -1 when it is none.
long written_task(Cursor& c, HistoryAnswer& a) {
    long first = 0;
    std::size_t digits = 0;
    while (c.at != c.end && *c.at >= '0' && *c.at <= '9' && digits < 3) {
        first = first * 10 + (*c.at++ - '0');
        ++digits;
    }
    if (digits == 0 || c.at == c.end) return -1;
    char sign = *c.at++;
    if (sign == ' ') {  // "24 / 6" as written now; "24:6" as written before
        if (c.end - c.at < 2 || c.at[0] != '/' || c.at[1] != ' ') return -1;
        c.at += 2;
        sign = ':';
    }
    const long second = cursor_number(c, 1, ';');
    a.first = static_cast<std::uint8_t>(first);
    a.second = static_cast<std::uint8_t>(second);
    if (sign == 'x' && digits == 1 && first >= 2 && second >= 2 && a.set_kind != 'T') {
        a.operation = Operation::times;
        return first * second;
    }
    if (sign == ':' && digits <= 2 && second >= 2 && first % second == 0 && first / second >= 2 &&
        first / second <= 9 && a.set_kind != 'M') {
        a.operation = Operation::divide;
        return first / second;
    }
    return -1;
}

// Eight bytes of `t` from `at` as one word.
std::uint64_t word_at(const char* t, std::size_t at) {
    std::uint64_t word = 0;
    std::memcpy(&word, t + at, sizeof word);
    return word;
}

// The value of the `lauf` whose 19 bytes begin at `t`, as run_digits
// reads it, read only when the bytes differ from those `memo` holds.
std::int64_t memo_run_digits(RunMemo& memo, const char* t) {
    static_assert(kRunPattern.size() == 19, "three words cover the field");
    const std::uint64_t words[3] = {word_at(t, 0), word_at(t, 8), word_at(t, 11)};
    if (memo.held && words[0] == memo.words[0] && words[1] == memo.words[1] &&
        words[2] == memo.words[2])
        return memo.value;
    std::copy(std::begin(words), std::end(words), std::begin(memo.words));
    memo.value = run_digits(t);
    memo.held = true;
    return memo.value;
}

bool parse_written(std::string_view line, HistoryAnswer& out, RunMemo& memo) {
    if (line.size() < kRunPattern.size() + 1) return false;
    HistoryAnswer a;
    a.run = line[kRunPattern.size()] == ';' ? memo_run_digits(memo, line.data()) : -1;
    if (a.run < 0) return false;
    Cursor c{line.data() + kRunPattern.size() + 1, line.data() + line.size()};
    if (!written_set(c, a)) return false;
    const long nr = cursor_number(c, 9, ';');
    if (nr < 1) return false;
    a.nr = static_cast<std::uint32_t>(nr);
    const long answer = written_task(c, a);
    if (answer < 0) return false;
    const long typed = cursor_number(c, 2, ';');
    if (typed < 0 || c.end - c.at < 2 || (c.at[0] != '0' && c.at[0] != '1') || c.at[1] != ';')
        return false;
    a.typed = static_cast<std::uint8_t>(typed);
    a.right = c.at[0] == '1';
    if (a.right != (typed == answer)) return false;
    c.at += 2;
    const long ms = cursor_number(c, 6, '\0');
    if (ms < 0 || ms > static_cast<long>(kTimeCapMs)) return false;
    a.ms = static_cast<std::uint32_t>(ms);
    out = a;
    return true;
}

}  // namespace

bool history_parse_written(std::string_view line, HistoryAnswer& out) {
    RunMemo memo;
    return parse_written(line, out, memo);
}

Status history_parse_line(std::string_view line, HistoryAnswer& out) {
    if (line_bytes(line) != LineBytes::printable) return malformed(kForeignBytes);
    return parse_fields(line, out);
}

namespace {

// The fields of a line of printable ASCII into `out`, or why not.
Status parse_fields(std::string_view line, HistoryAnswer& out) {
    std::string_view fields[kFields];
    const std::size_t count = split_fields(line, fields);
    if (count != kFields)
        return malformed("statt 7 Feldern stehen " + std::to_string(count) + " in der Zeile");
    for (std::string_view& field : fields) field = unquoted(field);
    out.run = run_value(fields[0]);
    if (out.run < 0)
        return malformed("Feld lauf ist kein Zeitpunkt wie 2026-12-23T14:05:07: \"" +
                         std::string(fields[0]) + "\"");
    if (!set_value(fields[1], out))
        return malformed("Feld reihe ist weder M1 bis M4 noch T1 bis T3 noch U: \"" +
                         std::string(fields[1]) + "\"");
    const long nr = digits_value(fields[2], 9);
    if (nr < 1) return malformed("Feld nr ist keine Zahl ab 1: \"" + std::string(fields[2]) + "\"");
    out.nr = static_cast<std::uint32_t>(nr);
    long answer = 0;
    if (!task_value(fields[3], out, answer) ||
        (out.set_kind == 'M' && out.operation != Operation::times) ||
        (out.set_kind == 'T' && out.operation != Operation::divide))
        return malformed("Feld aufgabe ist keine Aufgabe der Reihe " + std::string(fields[1]) +
                         ": \"" + std::string(fields[3]) + "\"");
    const long typed = digits_value(fields[4], 2);
    if (typed < 0)
        return malformed("Feld antwort ist keine Zahl aus ein oder zwei Ziffern: \"" +
                         std::string(fields[4]) + "\"");
    out.typed = static_cast<std::uint8_t>(typed);
    if (fields[5] != "0" && fields[5] != "1")
        return malformed("Feld richtig ist weder 0 noch 1: \"" + std::string(fields[5]) + "\"");
    out.right = fields[5] == "1";
    if (out.right != (typed == answer))
        return malformed("Feld richtig passt nicht zur Antwort " + std::string(fields[4]) +
                         " auf " + std::string(fields[3]));
    const long ms = digits_value(fields[6], 6);
    if (ms < 0 || ms > static_cast<long>(kTimeCapMs))
        return malformed("Feld ms ist keine Zahl von 0 bis 99000: \"" + std::string(fields[6]) +
                         "\"");
    out.ms = static_cast<std::uint32_t>(ms);
    return status_ok();
}

}  // namespace

bool history_line_cut_short(std::string_view line) {
    if (line.empty() || line_bytes(line) != LineBytes::printable) return false;
    std::string_view fields[kFields];
    const std::size_t count = split_fields(line, fields);
    if (count > kFields) return false;
    // Every field before the last is whole and right; the last one is the
    // start of a field.
    HistoryAnswer a;
    long answer = -1;
    const std::size_t last = count - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view f = fields[i];
        const bool whole = i < last;
        bool fits = false;
        switch (i) {
        case 0: fits = whole ? run_value(f) >= 0 : run_prefix(f); break;
        case 1:
            fits = whole ? set_value(f, a)
                         : f.empty() || f == "M" || f == "T" || f == "U" || set_value(f, a);
            break;
        case 2: fits = whole ? digits_value(f, 9) >= 1 : digits_only(f, 9); break;
        case 3:
            fits = whole ? task_value(f, a, answer) &&
                               (a.set_kind == 'U' ||
                                (a.set_kind == 'M') == (a.operation == Operation::times))
                         : task_prefix(f);
            break;
        case 4: fits = whole ? digits_value(f, 2) >= 0 : digits_only(f, 2); break;
        case 5:
            fits = whole ? (f == "0" || f == "1") &&
                               (f == "1") == (digits_value(fields[4], 2) == answer)
                         : f.empty() || f == "0" || f == "1";
            break;
        default: fits = digits_only(f, 5) && digits_value(f, 5) <= static_cast<long>(kTimeCapMs);
        }
        if (!fits) return false;
    }
    return true;
}

HistoryRead history_read_file(FileLayer& files, const std::string& name,
                              const std::function<void(const HistoryAnswer&)>& answer) {
    LineReader r(answer);
    FileHandle file = -1;
    if (const int error = files.open_read(name, file); error != 0) {
        // The layer refuses anything but a regular file with EPERM.
        const int why = error == EPERM ? ENXIO : error;
        r.result.stop = status_failed(why, error_reason(why));
        return r.result;
    }
    std::string block(kBlock, '\0');
    unsigned long long total = 0;
    while (!r.stopped) {
        if (r.skipping) {
            // A medium that cannot say where its holes are is read through.
            unsigned long long hole = 0;
            if (files.skip_hole(file, hole) == 0) total += hole;
        }
        std::size_t got = 0;
        if (const int error = files.read(file, block.data(), block.size(), got); error != 0) {
            reader_stop(r, r.result.lines + 1,
                        status_failed(error, "kann nicht gelesen werden: " + error_reason(error)));
            break;
        }
        if (got == 0) break;
        r.at = total;
        total += got;
        reader_block(r, block.data(), got);
    }
    files.close(file);
    if (r.stopped) return r.result;
    if (total == 0) {
        r.result.empty = true;
        reader_stop(r, 1, malformed("die Datei ist leer, die Kopfzeile fehlt"));
    } else if (r.skipping) {
        reader_stretch_end(r, total);
    } else if (!r.carry.empty() && reader_last_line(r)) {
        stretch_note(r, r.result.lines, r.line_start, total);
    }
    return r.result;
}

std::string history_stretch_text(const HistoryRead& read) {
    const HistoryStretches& s = read.stretches;
    if (s.count == 0) return {};
    std::string text = std::to_string(s.first_bytes) + (s.first_bytes == 1 ? " Byte" : " Bytes") +
                       " ab Byte " + std::to_string(s.first_offset) +
                       " sind keine Zeilen eines Verlaufs (Nullbytes oder Binärdaten, etwa nach "
                       "einem Stromausfall), übersprungen; die Antworten danach sind gelesen";
    if (s.count == 2) text += " (dazu 1 weitere solche Stelle)";
    if (s.count > 2) text += " (dazu " + std::to_string(s.count - 1) + " weitere solche Stellen)";
    return text;
}

void history_note_read(History* h, const HistoryRead& read) {
    if (h == nullptr) return;
    if (read.stretches.count == 0) return;
    h->damage =
        "in Zeile " + std::to_string(read.stretches.first_line) + ": " + history_stretch_text(read);
}

}  // namespace zolm
