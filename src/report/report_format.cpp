#include "report/report_format.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <tuple>

#include "grid/cp437.hpp"
#include "text/locale_text.hpp"

namespace zolm::report {

namespace {

// The length of the valid UTF-8 sequence at the start of `text` and its
// code point, or 0 when it does not start with one.
std::size_t utf8_sequence(std::string_view text, char32_t& code) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t size = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < size) return 0;
    for (std::size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return size;
}

// True for the code points that steer a terminal or the direction of text.
bool steering(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E ||
           code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string report_printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t size = utf8_sequence(text.substr(at), code);
        if (size == 0 || steering(code)) {
            out += '?';
            at += size == 0 ? 1 : size;
            continue;
        }
        out.append(text.substr(at, size));
        at += size;
    }
    return out;
}

std::string report_for_locale(std::string_view text, bool utf8_locale) {
    if (utf8_locale) return std::string(text);
    std::string out = locale_spelled(text, false);
    for (char& ch : out)
        if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
    return out;
}

std::string format_start(std::int64_t s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", static_cast<int>(s / 1000000 % 100),
                  static_cast<int>(s / 100000000 % 100), static_cast<int>(s / 10000000000 % 10000),
                  static_cast<int>(s / 10000 % 100), static_cast<int>(s / 100 % 100));
    return buf;
}

std::string format_day(Day day) {
    const std::int32_t date = learning::day_date(day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", static_cast<int>(date % 100),
                  static_cast<int>(date / 100 % 100), static_cast<int>(date / 10000 % 10000));
    return buf;
}

std::string format_decimal(double value, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long long scaled = std::llround(value * static_cast<double>(scale));
    std::string text = std::to_string(scaled / scale);
    if (decimals == 0) return text;
    const std::string fraction = std::to_string(scale + scaled % scale).substr(1);
    return text + "," + fraction;
}

std::string format_cell_seconds(std::uint32_t ms) {
    const std::uint32_t tenths = (ms + 99) / 100;
    if (tenths < 100) return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
    return std::to_string((ms + 999) / 1000);
}

std::string format_mi(double mi) {
    if (mi < 0) return "–";
    return format_decimal(mi, 2);
}

std::vector<Trend> pupil_trends(const Pupil& p) {
    std::map<std::string, std::vector<double>> by_set;
    for (const Run& r : p.runs)
        if (run_mi(r) >= 0) by_set[std::string(r.set)].push_back(run_mi(r));
    std::vector<Trend> trends;
    for (const auto& [set, mis] : by_set) {
        if (mis.size() < 2) continue;
        // The earliest and the latest runs, up to three each, not shared.
        const std::size_t take = std::min<std::size_t>(3, mis.size() / 2);
        Trend t;
        t.set = set;
        t.runs = static_cast<int>(mis.size());
        for (std::size_t i = 0; i < take; ++i) {
            t.first += mis[i] / static_cast<double>(take);
            t.last += mis[mis.size() - 1 - i] / static_cast<double>(take);
        }
        t.verdict = t.last < t.first * 0.9   ? "besser"
                    : t.last > t.first * 1.1 ? "schlechter"
                                             : "gleich";
        trends.push_back(t);
    }
    return trends;
}

std::vector<std::string> fact_names(const std::vector<Fact>& facts, std::size_t shown) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < facts.size() && i < shown; ++i)
        names.push_back(learning::fact_name(facts[i]));
    if (facts.size() > shown)
        names.push_back("und " + std::to_string(facts.size() - shown) + " weitere");
    return names;
}

std::string format_weak(const FactView& f) {
    const std::string name = learning::fact_name(f.fact);
    const std::string band(learning::band_info(f.band).name);
    if (f.band == Band::unsure || f.median_ms == 0) return name + " (" + band + ")";
    return name + " (" + band + ", " + format_cell_seconds(f.median_ms) + " s)";
}

std::string format_typed_wrong(const TypedWrong& w) {
    return learning::fact_name(w.fact) + ": " + std::to_string(w.count) + "-mal " +
           std::to_string(w.typed);
}

std::string format_class_fact(const learning::ClassFact& f, std::size_t pupils) {
    std::string text;
    if (f.unsure > 0) text += "unsicher bei " + std::to_string(f.unsure);
    if (f.slow > 0)
        text += std::string(text.empty() ? "" : ", ") + "langsam bei " + std::to_string(f.slow);
    return text + " von " + std::to_string(pupils) + (pupils == 1 ? " Kind" : " Kindern");
}

std::vector<std::string> pupils_not_practising(const std::vector<Pupil>& pupils, Day today) {
    std::vector<std::string> idle;
    for (const Pupil& p : pupils) {
        const Day last = pupil_last_practice(p);
        if (last != learning::kNoDay && last > today - 7) continue;
        idle.push_back(p.name + (last == learning::kNoDay ? " (noch nie)"
                                                          : " (zuletzt " + format_day(last) + ")"));
    }
    return idle;
}

namespace {

// The plain letters of U+00C0 to U+00DF and of U+00E0 to U+00FF: "?" for
// none or for a letter spelled with two (Æ, Þ, ß).
constexpr std::string_view kLatin1Letters = "aaaaaa?ceeeeiiiidnooooo?ouuuuy??";

// A name's three levels of comparison.
struct NameKey {
    std::string letters;  // small, plain letters; everything else as it is
    std::string accents;  // per letter: 0 plain, 1 with a mark
    std::string cases;    // per letter: 0 small, 1 capital
};

NameKey name_key(std::string_view name) {
    NameKey key;
    const auto letter = [&key](std::string_view plain, bool accent, bool capital) {
        key.letters += plain;
        key.accents += accent ? '1' : '0';
        key.cases += capital ? '1' : '0';
    };
    for (std::size_t at = 0; at < name.size();) {
        char32_t code = 0;
        std::size_t size = utf8_sequence(name.substr(at), code);
        if (size == 0) size = 1;
        if (code >= 'A' && code <= 'Z') {
            letter(std::string(1, static_cast<char>(code - 'A' + 'a')), false, true);
        } else if (code >= 'a' && code <= 'z') {
            letter(std::string(1, static_cast<char>(code)), false, false);
        } else if (code >= 0xC0 && code <= 0xFF && code != 0xD7 && code != 0xF7) {
            const bool capital = code < 0xE0;
            const std::size_t index = (code - 0xC0) % 32;
            if (code == 0xDF)
                letter("ss", true, false);
            else if (code == 0xFF)
                letter("y", true, false);
            else if (index == 6)
                letter("ae", true, capital);
            else if (index == 30)
                letter("th", true, capital);
            else
                letter(std::string(1, kLatin1Letters[index]), true, capital);
        } else {
            key.letters.append(name.substr(at, size));
        }
        at += size;
    }
    return key;
}

}  // namespace

bool name_before(std::string_view a, std::string_view b) {
    const NameKey x = name_key(a);
    const NameKey y = name_key(b);
    return std::tie(x.letters, x.accents, x.cases, a) < std::tie(y.letters, y.accents, y.cases, b);
}

namespace {

// The marks that join a letter into one of U+00C0 to U+00FF, in the order
// of kLatin1Marks.
constexpr char32_t kCombiningMarks[] = {0x300, 0x301, 0x302, 0x303, 0x308, 0x30A, 0x327};

// Per letter of U+00C0 to U+00DF: its plain capital and the index of its
// mark in kCombiningMarks ('-' for a letter that is no letter with a mark).
constexpr std::string_view kLatin1Bases = "AAAAAA-CEEEEIIII-NOOOOO--UUUUY--";
constexpr std::string_view kLatin1Marks = "012345-601240124-301234--01241--";

// The letter of U+00C0 to U+00FF that `base` with `mark` is; 0 for none.
char32_t composed(char32_t base, char32_t mark) {
    std::size_t mark_index = 0;
    while (mark_index < std::size(kCombiningMarks) && kCombiningMarks[mark_index] != mark)
        ++mark_index;
    if (mark_index == std::size(kCombiningMarks)) return 0;
    const bool small = base >= 'a' && base <= 'z';
    const char32_t capital = small ? base - 'a' + 'A' : base;
    if (small && base == 'y' && mark == 0x308) return 0xFF;
    for (std::size_t i = 0; i < kLatin1Bases.size(); ++i) {
        if (static_cast<char32_t>(kLatin1Bases[i]) == capital &&
            kLatin1Marks[i] == static_cast<char>('0' + mark_index))
            return 0xC0 + static_cast<char32_t>(i) + (small ? 0x20 : 0);
    }
    return 0;
}

// The small letter of `code`, where it has one.
char32_t small_letter(char32_t code) {
    if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7) ||
        (code >= 0x391 && code <= 0x3AB && code != 0x3A2) || (code >= 0x410 && code <= 0x42F))
        return code + 0x20;
    if (code >= 0x400 && code <= 0x40F) return code + 0x50;
    // Latin Extended-A: capital and small letter side by side.
    const bool even_pairs = (code >= 0x100 && code <= 0x137) || (code >= 0x14A && code <= 0x177);
    const bool odd_pairs = (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E);
    if ((even_pairs && code % 2 == 0) || (odd_pairs && code % 2 == 1)) return code + 1;
    if (code == 0x178) return 0xFF;
    return code;
}

}  // namespace

std::string name_fold(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        char32_t code = 0;
        std::size_t size = utf8_sequence(name.substr(at), code);
        if (size == 0) {
            out += name[at++];  // a byte that is no UTF-8 stays itself
            continue;
        }
        // A letter with its mark after it is the letter written as one.
        char32_t mark = 0;
        if (at + size < name.size()) {
            const std::size_t next = utf8_sequence(name.substr(at + size), mark);
            if (next > 0) {
                if (const char32_t joined = composed(code, mark); joined != 0) {
                    code = joined;
                    size += next;
                }
            }
        }
        append_utf8(out, small_letter(code));
        at += size;
    }
    return out;
}

}  // namespace zolm::report
