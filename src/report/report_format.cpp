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

std::vector<std::string> pupils_not_practising(const std::vector<ClassRow>& rows, Day today) {
    std::vector<std::string> idle;
    for (const ClassRow& p : rows) {
        const Day last = p.last_practice;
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

// True when `code` lies in one of `ranges`, each [first, last].
bool within(char32_t code, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [code](const auto& r) { return code >= r.first && code <= r.second; });
}

// The capitals whose small letter is no fixed distance away, by capital;
// and the final sigma, which the browser gives for a capital sigma at the
// end of a word, as the sigma.
constexpr std::pair<char32_t, char32_t> kOwnSmallLetter[] = {
    {0x178, 0xFF},  {0x181, 0x253}, {0x182, 0x183},  {0x184, 0x185}, {0x186, 0x254},
    {0x187, 0x188}, {0x189, 0x256}, {0x18A, 0x257},  {0x18B, 0x18C}, {0x18E, 0x1DD},
    {0x18F, 0x259}, {0x190, 0x25B}, {0x191, 0x192},  {0x193, 0x260}, {0x194, 0x263},
    {0x196, 0x269}, {0x197, 0x268}, {0x198, 0x199},  {0x19C, 0x26F}, {0x19D, 0x272},
    {0x19F, 0x275}, {0x1A0, 0x1A1}, {0x1A2, 0x1A3},  {0x1A4, 0x1A5}, {0x1A6, 0x280},
    {0x1A7, 0x1A8}, {0x1A9, 0x283}, {0x1AC, 0x1AD},  {0x1AE, 0x288}, {0x1AF, 0x1B0},
    {0x1B1, 0x28A}, {0x1B2, 0x28B}, {0x1B3, 0x1B4},  {0x1B5, 0x1B6}, {0x1B7, 0x292},
    {0x1B8, 0x1B9}, {0x1BC, 0x1BD}, {0x1C4, 0x1C6},  {0x1C5, 0x1C6}, {0x1C7, 0x1C9},
    {0x1C8, 0x1C9}, {0x1CA, 0x1CC}, {0x1CB, 0x1CC},  {0x1F1, 0x1F3}, {0x1F2, 0x1F3},
    {0x1F4, 0x1F5}, {0x1F6, 0x195}, {0x1F7, 0x1BF},  {0x220, 0x19E}, {0x23A, 0x2C65},
    {0x23B, 0x23C}, {0x23D, 0x19A}, {0x23E, 0x2C66}, {0x241, 0x242}, {0x243, 0x180},
    {0x244, 0x289}, {0x245, 0x28C}, {0x370, 0x371},  {0x372, 0x373}, {0x374, 0x2B9},
    {0x376, 0x377}, {0x37F, 0x3F3}, {0x386, 0x3AC},  {0x388, 0x3AD}, {0x389, 0x3AE},
    {0x38A, 0x3AF}, {0x38C, 0x3CC}, {0x38E, 0x3CD},  {0x38F, 0x3CE}, {0x3C2, 0x3C3},
    {0x3CF, 0x3D7}, {0x3D8, 0x3D9}, {0x3DA, 0x3DB},  {0x3DC, 0x3DD}, {0x3DE, 0x3DF},
    {0x3E0, 0x3E1}, {0x3E2, 0x3E3}, {0x3E4, 0x3E5},  {0x3E6, 0x3E7}, {0x3E8, 0x3E9},
    {0x3EA, 0x3EB}, {0x3EC, 0x3ED}, {0x3EE, 0x3EF},  {0x3F4, 0x3B8}, {0x3F7, 0x3F8},
    {0x3F9, 0x3F2}, {0x3FA, 0x3FB}, {0x3FD, 0x37B},  {0x3FE, 0x37C}, {0x3FF, 0x37D},
    {0x4C0, 0x4CF}, {0x1E9E, 0xDF},
};

// The small letter of `code`, where it has one (the final sigma's being
// the sigma), as the page's browser gives it for the letters of the Latin scripts with their
// extensions (Romanian, Vietnamese, Azerbaijani, African languages), Greek, Cyrillic, Armenian and
// Georgian.
char32_t small_letter(char32_t code) {
    if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7) ||
        (code >= 0x391 && code <= 0x3AB && code != 0x3A2) || (code >= 0x410 && code <= 0x42F))
        return code + 0x20;
    if (code >= 0x400 && code <= 0x40F) return code + 0x50;
    if (code >= 0x531 && code <= 0x556) return code + 0x30;  // Armenian
    if (within(code, {{0x10A0, 0x10C5}, {0x10C7, 0x10C7}, {0x10CD, 0x10CD}}))
        return code + 0x1C60;  // Georgian Asomtavruli
    if (within(code, {{0x1C90, 0x1CBA}, {0x1CBD, 0x1CBF}})) return code - 0xBC0;  // Mtavruli
    const auto* const own = std::lower_bound(
        std::begin(kOwnSmallLetter), std::end(kOwnSmallLetter), code,
        [](const std::pair<char32_t, char32_t>& p, char32_t c) { return p.first < c; });
    if (own != std::end(kOwnSmallLetter) && own->first == code) return own->second;
    // Capital and small letter side by side, the capital first at an even
    // or at an odd code.
    const bool even_pairs = within(code, {{0x100, 0x137},
                                          {0x14A, 0x177},
                                          {0x1DE, 0x1EF},
                                          {0x1F8, 0x21F},
                                          {0x222, 0x233},
                                          {0x246, 0x24F},
                                          {0x460, 0x481},
                                          {0x48A, 0x4BF},
                                          {0x4D0, 0x52F},
                                          {0x1E00, 0x1E95},
                                          {0x1EA0, 0x1EFF}});
    const bool odd_pairs =
        within(code, {{0x139, 0x148}, {0x179, 0x17E}, {0x1CD, 0x1DC}, {0x4C1, 0x4CE}});
    if ((even_pairs && code % 2 == 0) || (odd_pairs && code % 2 == 1)) return code + 1;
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
        if (code == 0x130) {
            out += "i\u0307";  // the capital I with dot: i and the dot, as the browser gives it
        } else {
            append_utf8(out, small_letter(code));
        }
        at += size;
    }
    return out;
}

}  // namespace zolm::report
