// Figures and names as both report outputs print them (German, UTF-8),
// and the trend of a pupil's MI per task set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/report_model.hpp"

namespace zolm::report {

// `text` (a name, a path, a message quoting a file) fit to be shown: every
// byte that could steer a terminal or turn the text round becomes "?":
// control characters (C0, DEL, C1, also as UTF-8), the bidirectional
// controls, and bytes that are not valid UTF-8. The one filter of what
// reaches the teacher's screen from a name or a file.
std::string report_printable(std::string_view text);

// `text` (UTF-8) for a terminal of the locale: in UTF-8 as it is, else
// with the German letters spelled out and anything else beyond ASCII as
// "?", since such a terminal may read those bytes as controls.
std::string report_for_locale(std::string_view text, bool utf8_locale);

// A run start YYYYMMDDhhmmss as "23.12.2026 14:05".
std::string format_start(std::int64_t start);

// The same without the year, for a list of recent runs: "23.12. 14:05".
std::string format_start_short(std::int64_t start);

// A day as "23.12.2026".
std::string format_day(Day day);

// `value` with `decimals` decimals after a comma, whatever the locale:
// "2,35".
std::string format_decimal(double value, int decimals);

// Append `value` to `out` as printf's "%.*f" writes it in the "C" locale
// with `decimals` (0 to 3) decimals: rounded from the exact value, half to
// even, "-" for any negative value. The page's pictures are written with
// it, as printf is slow there.
void format_fixed_to(std::string& out, double value, int decimals);

// A median time in seconds for a grid cell and a list, rounded up, so
// that a time shown at a band's limit is in that band: "1,2" up to 9,9 s,
// else whole seconds, "12".
std::string format_cell_seconds(std::uint32_t ms);

// An MI with two decimals ("2,35"), or "–" when there is none.
std::string format_mi(double mi);

// The MI trend of one task set.
struct Trend {
    std::string set;  // the history's code
    int runs = 0;
    double first = 0;     // mean MI of the earliest runs
    double last = 0;      // mean MI of the latest runs
    std::string verdict;  // "besser", "schlechter", "gleich"
};

// The trends of `p`'s sets with at least two runs with an MI, in set order.
std::vector<Trend> pupil_trends(const Pupil& p);

// What `p` has gesichert on `today` and kDaysBack days before, one part
// per operation it met: "21 von 36 Malnehmen (vor 7 Tagen 18, vor 28
// Tagen 3)"; none when it met neither.
std::vector<std::string> pupil_secured(const Pupil& p, Day today);

// A class row's gesichert count of `op`: "21/36", or "–" when never met.
std::string format_secured_of(const ClassRow& row, Operation op);

// The runs of `p` to list on `today`: every run of the last 28 days (today
// and the 27 before), oldest first; where there is none, the latest
// run alone, and `older` set.
std::vector<const Run*> pupil_runs_listed(const Pupil& p, Day today, bool& older);

// The days of the runs listed.
inline constexpr int kRunsListedDays = 28;

// What the next practice round (of the usual size) would practise on
// `today`, most needed first, without the hartnäckig facts, which are
// listed apart: "7 x 8 (unsicher)", "6 x 9 (neu)" for a fact not yet tried.
std::vector<std::string> pupil_next(const Pupil& p, Day today);

// The hartnäckig facts of `p`, each with a way to it from a neighbouring
// fact the pupil knows: "7 x 8 = 7 x 7 + 7", or "6 x 9 (noch kein
// bekannter Nachbar)".
std::vector<std::string> pupil_stubborn(const Pupil& p);

// What changed for `p` fact by fact since the end of the day kDaysBack[i]
// days before `today`, each list in fact order.
struct FactChanges {
    std::vector<Fact> secured;   // gesichert now, not then
    std::vector<Fact> slipped;   // gesichert then, not now
    std::vector<Fact> stubborn;  // hartnäckig then and now
    std::vector<Fact> stuck;     // hartnäckig now, not then
    std::vector<Fact> freed;     // hartnäckig then, not now
};
FactChanges pupil_changes(const Pupil& p, Day today, std::size_t i);

// The groups of a line of changes, each its lead and its facts' names:
// "neu gesichert (3):" 3 x 4, 5 x 6, 7 x 8; "nicht mehr gesichert (1):"
// 7 x 8; "neu hartnäckig (1):", "weiter hartnäckig (1):" 6 x 7;
// "nicht mehr hartnäckig (1):". A long group names its first
// kChangesNamed facts and then "und N weitere"; none when nothing changed.
struct ChangeGroup {
    std::string lead;
    std::vector<std::string> names;
};
inline constexpr std::size_t kChangesNamed = 12;
std::vector<ChangeGroup> format_changes(const FactChanges& c);

// The facts of `op` that `p` had gesichert at each point shown in the
// picture of progress: kDaysBack days before `today`, oldest first, and
// `today` itself.
std::vector<int> pupil_secured_then_and_now(const Pupil& p, Day today, Operation op);

// The names of the first `shown` of `facts` ("7 x 8"), and "und N weitere"
// for the rest.
std::vector<std::string> fact_names(const std::vector<Fact>& facts, std::size_t shown);

// "7 x 8 (unsicher)", "6 x 9 (sehr langsam, 7,2 s)".
std::string format_weak(const FactView& f);

// "7 x 8: 5-mal 64".
std::string format_typed_wrong(const TypedWrong& w);

// The class line of a weak fact: "unsicher bei 2, langsam bei 1 von 3 Kindern".
std::string format_class_fact(const learning::ClassFact& f, std::size_t pupils);

// The pupils of `rows` without a practice round in the 7 days up to
// `today`: "Ben (zuletzt 01.03.2026)", "emil (noch nie)".
std::vector<std::string> pupils_not_practising(const std::vector<ClassRow>& rows, Day today);

// True when the name `a` comes before `b` as in a German list of names:
// letters whatever their case, an umlaut as its vowel and ß as ss (Anna,
// emil, Özlem, Zoe); between names equal so, the plain letter before the
// umlaut, the small letter before the capital, then the bytes.
bool name_before(std::string_view a, std::string_view b);

}  // namespace zolm::report
