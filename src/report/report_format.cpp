/*
 * Turns the results of pupils and classes into the short German texts that a report shows, and
 * works out the lists behind them. The functions keep no state: each reads the pupil, the class
 * rows or the values passed in and returns new text or lists, except that format_fixed_to appends
 * to its caller's string. Comparisons over time pair the current model at `today` with the model
 * pupil_model_back gives for entry i of kDaysBack, judged on the day that many days earlier. The
 * small formatters for days, times and decimals serve the larger texts, and names are ordered by a
 * key of plain letters, accents and case.
 */
#include "report/report_format.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <tuple>

#include "grid/cp437.hpp"
#include "learning/practice_round.hpp"
#include "text/locale_text.hpp"

namespace zolm::report {

namespace {

// True for the code points that steer a terminal or the direction of text.
bool steering(char32_t code) {
    // C0 controls, which include newline and tab, then DEL and the C1 controls; the rest are the
    // marks, embeddings, overrides and isolates that change the direction of text.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E ||
           code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

// Each steering code point becomes one "?" however many bytes it has, and a byte that begins no
// valid sequence becomes one "?" by itself. The result is therefore never longer than the input,
// which is why reserving the input's size is enough.
std::string report_printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t size = utf8_sequence(text.substr(at), code);
        if (size == 0 || steering(code)) {
            out += '?';
            // A size of 0 must still advance by one byte, or the loop would never end.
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

// The start is a decimal number YYYYMMDDhhmmss; each division drops the digits to the right of a
// field and the remainder cuts off those to its left. Dividing by 1000000 leaves YYYYMMDD, whose
// last two digits are the day. The seconds are not shown.
std::string format_start(std::int64_t s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", static_cast<int>(s / 1000000 % 100),
                  static_cast<int>(s / 100000000 % 100), static_cast<int>(s / 10000000000 % 10000),
                  static_cast<int>(s / 10000 % 100), static_cast<int>(s / 100 % 100));
    return buf;
}

// Leaves out the year by position: the first 6 characters are "DD.MM." and position 10 is the
// blank before the time. A change to the widths in format_start breaks this.
std::string format_start_short(std::int64_t start) {
    const std::string whole = format_start(start);
    return whole.substr(0, 6) + whole.substr(10);
}

std::string format_day(Day day) {
    const std::int32_t date = learning::day_date(day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", static_cast<int>(date % 100),
                  static_cast<int>(date / 100 % 100), static_cast<int>(date / 10000 % 10000));
    return buf;
}

// Rounds once, on the scaled whole number, so that a carry reaches the digits before the comma:
// 1.996 with 2 decimals becomes 200, then "2,00".
std::string format_decimal(double value, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long long scaled = std::llround(value * static_cast<double>(scale));
    std::string text = std::to_string(scaled / scale);
    if (decimals == 0) return text;
    // Adding scale keeps the leading zeros of the fraction: for 3.05 with 2 decimals, 100 + 5
    // gives "105", and without its first digit "05".
    const std::string fraction = std::to_string(scale + scaled % scale).substr(1);
    return text + "," + fraction;
}

// Appends the value with a decimal point, reckoning in whole numbers for the usual range.
// Infinities, NaN, magnitudes from 1e15 and decimals outside 0 to 3 go to snprintf, because the
// bounds that keep the product below 64 bits do not hold for them.
void format_fixed_to(std::string& out, double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0 || decimals > 3 || std::fabs(value) >= 1e15) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        out += buf;
        return;
    }
    // |value| is mantissa / 2^shift exactly, from its bits: shift at least 3
    // below 1e15, so that times the scale it stays below 2^63.
    const double magnitude = std::fabs(value);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    // The sign bit is clear after fabs, so the upper 12 bits are the exponent alone.
    const auto biased = static_cast<int>(bits >> 52);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 1074;  // a subnormal number
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        // The exponent's bias of 1023 plus the 52 fraction bits: 1.0 has the biased exponent 1023,
        // so shift 52 and mantissa 2^52.
        shift = 1075 - biased;
    }
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    std::uint64_t units = 0;  // |value| x scale, rounded; 0 for what lies below 2^-11
    // From shift 64 on, the value lies below 2^-11, about 0.00049, which rounds to 0 even with 3
    // decimals; shifting a 64-bit number that far would also be undefined.
    if (shift < 64) {
        const std::uint64_t scaled = mantissa * scale;
        units = scaled >> shift;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        // An exact half goes to the even neighbour: 0.125 with 2 decimals is 12.5 units and stays
        // 12, while 0.375 is 37.5 units and becomes 38.
        if (rest > half || (rest == half && (units & 1) != 0)) ++units;
    }
    // The digits from the last, in 32 bits where they fit, as the page
    // reckons in them faster; then the whole text appended at once.
    char digits[24];
    std::size_t count = 0;
    if (units <= UINT32_MAX) {
        // The test on count writes one digit even when units is 0.
        for (auto left = static_cast<std::uint32_t>(units); count == 0 || left > 0; left /= 10)
            digits[count++] = static_cast<char>('0' + left % 10);
    } else {
        for (std::uint64_t left = units; count == 0 || left > 0; left /= 10)
            digits[count++] = static_cast<char>('0' + left % 10);
    }
    // At least one digit before the point.
    const auto places = static_cast<std::size_t>(decimals);
    while (count <= places) digits[count++] = '0';
    char text[28];
    std::size_t size = 0;
    // The sign comes from the value itself, so a negative value that rounds to nothing still shows
    // as "-0.00", as printf would write it.
    if (std::signbit(value)) text[size++] = '-';
    for (std::size_t i = count; i > places; --i) text[size++] = digits[i - 1];
    if (places > 0) text[size++] = '.';
    for (std::size_t i = places; i > 0; --i) text[size++] = digits[i - 1];
    out.append(text, size);
}

// Rounds up, so a time just over a limit never looks as if it kept it: 2000 ms is "2,0" but 2001
// ms is "2,1". From 9901 ms the tenths reach 100 and whole seconds are shown, also rounded up:
// "10".
std::string format_cell_seconds(std::uint32_t ms) {
    const std::uint32_t tenths = (ms + 99) / 100;
    if (tenths < 100) return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
    return std::to_string((ms + 999) / 1000);
}

// A negative value stands for a run without a figure; pupil_trends leaves out the same runs.
std::string format_mi(double mi) {
    if (mi < 0) return "–";
    return format_decimal(mi, 2);
}

// Groups the figures by set, keeping the order of p.runs, which has to be chronological for first
// and last to mean what they say. The map returns the trends in order of set name.
std::vector<Trend> pupil_trends(const Pupil& p) {
    std::map<std::string, std::vector<double>> by_set;
    for (const Run& r : p.runs)
        if (run_mi(r) >= 0) by_set[std::string(r.set)].push_back(run_mi(r));
    std::vector<Trend> trends;
    for (const auto& [set, mis] : by_set) {
        // A single run has nothing to be compared with.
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
        // A smaller figure is better, and a change within 10 percent counts as none: from a first
        // mean of 4.0, below 3.6 is "besser" and above 4.4 "schlechter".
        t.verdict = t.last < t.first * 0.9   ? "besser"
                    : t.last > t.first * 1.1 ? "schlechter"
                                             : "gleich";
        trends.push_back(t);
    }
    return trends;
}

// One text per operation the pupil has met. Each earlier count needs the earlier model and the
// earlier day together, since a fact's security also lapses with the passing of days.
std::vector<std::string> pupil_secured(const Pupil& p, Day today) {
    std::vector<std::string> parts;
    for (const Operation op : {Operation::times, Operation::divide}) {
        if (!model_met(p.model, op)) continue;
        std::string part = std::to_string(model_secured(p.model, today, op)) + " von " +
                           std::to_string(operation_facts(op)) +
                           (op == Operation::times ? " Malnehmen (" : " Teilen (");
        for (std::size_t i = 0; i < kDaysBack.size(); ++i)
            part += std::string(i > 0 ? ", " : "") + "vor " + std::to_string(kDaysBack[i]) +
                    " Tagen " +
                    std::to_string(model_secured(pupil_model_back(p, i), today - kDaysBack[i], op));
        parts.push_back(part + ")");
    }
    return parts;
}

// A negative count marks an operation without a figure for this pupil, shown as a dash instead of
// a zero.
std::string format_secured_of(const ClassRow& row, Operation op) {
    const int secured = row.gesichert[op == Operation::times ? 0 : 1];
    if (secured < 0) return "–";
    return std::to_string(secured) + "/" + std::to_string(operation_facts(op));
}

// Lists the runs of the last kRunsListedDays days, today included. If there are none, it lists
// just the latest run and sets `older`, so the caller can tell the two cases apart. The pointers
// lead into p.runs and hold only while that vector is unchanged.
std::vector<const Run*> pupil_runs_listed(const Pupil& p, Day today, bool& older) {
    std::vector<const Run*> listed;
    for (const Run& r : p.runs)
        if (learning::day_of_run(r.start) > today - kRunsListedDays) listed.push_back(&r);
    older = listed.empty() && !p.runs.empty();
    if (older) {
        listed.push_back(&p.runs.front());
        for (const Run& r : p.runs)
            if (r.start >= listed.front()->start) listed.front() = &r;
    }
    // Two programs in one folder may have written their runs interleaved.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Run* a, const Run* b) { return a->start < b->start; });
    return listed;
}

// The facts are chosen first and filtered afterwards without being replaced, so the list can be
// shorter than a round or empty.
std::vector<std::string> pupil_next(const Pupil& p, Day today) {
    // What the next round practises by need, weakest first; facts it would
    // only repeat because their review is not due yet are no news to a
    // teacher, nor are the hartnäckig ones, listed apart with their ways.
    std::vector<FactView> needed;
    const auto places = learning::round_places(p.model, today);
    for (const Fact& f : learning::round_needed(p.model, today, learning::kRules.round_tasks)) {
        if (learning::fact_hartnaeckig(learning::model_fact(p.model, f))) continue;
        if (places[static_cast<std::size_t>(learning::fact_id(f))] == learning::RoundPlace::review)
            continue;
        needed.push_back(learning::fact_view(p.model, f));
    }
    std::stable_sort(needed.begin(), needed.end(), learning::fact_weaker);
    std::vector<std::string> next;
    next.reserve(needed.size());
    for (const FactView& v : needed)
        next.push_back(v.band == Band::not_practised ? learning::fact_name(v.fact) + " (neu)"
                                                     : format_weak(v));
    return next;
}

// Gives the way to each hartnäckig fact from a neighbour; where fact_way finds none, the fact's
// name still appears with a note, so no such fact drops out.
std::vector<std::string> pupil_stubborn(const Pupil& p) {
    std::vector<std::string> stubborn;
    for (const Fact& f : learning::model_hartnaeckig(p.model))
        stubborn.push_back(
            learning::fact_way(p.model, f)
                .value_or(learning::fact_name(f) + " (noch kein bekannter Nachbar)"));
    return stubborn;
}

// Compares each fact's state then, judged on `back`, with its state now, judged on `today`. A fact
// can therefore land in `slipped` without any new answer, because its review became too long
// overdue. It enters at most one of secured and slipped, and at most one of stubborn, stuck and
// freed; `i` must be an index into kDaysBack.
FactChanges pupil_changes(const Pupil& p, Day today, std::size_t i) {
    const learning::PupilModel& then = pupil_model_back(p, i);
    const Day back = today - kDaysBack[i];
    FactChanges c;
    for (int id = 0; id < learning::kFacts; ++id) {
        const Fact f = learning::fact_of_id(id);
        const learning::FactRecord& was = learning::model_fact(then, f);
        const learning::FactRecord& is = learning::model_fact(p.model, f);
        const bool was_secure = learning::fact_gesichert_on(was, back);
        const bool is_secure = learning::fact_gesichert_on(is, today);
        if (is_secure && !was_secure) c.secured.push_back(f);
        if (was_secure && !is_secure) c.slipped.push_back(f);
        const bool was_stubborn = learning::fact_hartnaeckig(was);
        const bool is_stubborn = learning::fact_hartnaeckig(is);
        if (was_stubborn && is_stubborn) c.stubborn.push_back(f);
        if (is_stubborn && !was_stubborn) c.stuck.push_back(f);
        if (was_stubborn && !is_stubborn) c.freed.push_back(f);
    }
    return c;
}

// Empty groups are left out. The number in the lead counts all facts of the group, even when
// fact_names cuts the names short.
std::vector<ChangeGroup> format_changes(const FactChanges& c) {
    std::vector<ChangeGroup> groups;
    const auto group = [&groups](const char* lead, const std::vector<Fact>& facts) {
        if (facts.empty()) return;
        ChangeGroup& g = groups.emplace_back();
        g.lead = std::string(lead) + " (" + std::to_string(facts.size()) + "):";
        g.names = fact_names(facts, kChangesNamed);
    };
    group("neu gesichert", c.secured);
    group("nicht mehr gesichert", c.slipped);
    group("neu hartnäckig", c.stuck);
    group("weiter hartnäckig", c.stubborn);
    group("nicht mehr hartnäckig", c.freed);
    return groups;
}

// Walks kDaysBack from its last entry to its first and puts today's count at the end; the
// decrement inside the condition lets the unsigned index reach 0 without wrapping into the body.
std::vector<int> pupil_secured_then_and_now(const Pupil& p, Day today, Operation op) {
    std::vector<int> counts;
    for (std::size_t i = kDaysBack.size(); i-- > 0;)
        counts.push_back(model_secured(pupil_model_back(p, i), today - kDaysBack[i], op));
    counts.push_back(model_secured(p.model, today, op));
    return counts;
}

// With 5 facts and shown 3, the result is three names and "und 2 weitere", so it can hold one
// entry more than `shown`.
std::vector<std::string> fact_names(const std::vector<Fact>& facts, std::size_t shown) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < facts.size() && i < shown; ++i)
        names.push_back(learning::fact_name(facts[i]));
    if (facts.size() > shown)
        names.push_back("und " + std::to_string(facts.size() - shown) + " weitere");
    return names;
}

// The time is left out for "unsicher" and when the median is 0, which means no right answer has
// been timed.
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

// Counts of 3 and 2 among 20 pupils read "unsicher bei 3, langsam bei 2 von 20 Kindern". At least
// one count must be above 0, as in the facts that class_weakest returns.
std::string format_class_fact(const learning::ClassFact& f, std::size_t pupils) {
    std::string text;
    if (f.unsure > 0) text += "unsicher bei " + std::to_string(f.unsure);
    if (f.slow > 0)
        text += std::string(text.empty() ? "" : ", ") + "langsam bei " + std::to_string(f.slow);
    return text + " von " + std::to_string(pupils) + (pupils == 1 ? " Kind" : " Kindern");
}

// Practice today or on one of the six days before keeps a pupil off the list; practice exactly
// seven days ago does not. The order of the rows is kept.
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

// Splits a name so that spelling decides before accents, and accents before case: "É" gives "e"
// with the marks 1 and 1. Characters outside the basic and Latin-1 letters go into `letters`
// unchanged and add no marks.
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
            // Capital and small letters lie 32 apart, so both share one place in the table: É
            // (0xC9) and é (0xE9) both give 9, an "e". ß and ÿ would share place 31 although they
            // are no pair, so they are tested first.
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

// The raw names come last in the comparison, so names with equal keys, such as those differing
// only in é against è, still have a fixed order and only identical names compare as equal.
bool name_before(std::string_view a, std::string_view b) {
    const NameKey x = name_key(a);
    const NameKey y = name_key(b);
    return std::tie(x.letters, x.accents, x.cases, a) < std::tie(y.letters, y.accents, y.cases, b);
}

}  // namespace zolm::report
