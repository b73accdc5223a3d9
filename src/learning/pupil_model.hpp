// What a pupil knows, replayed from the answer history alone, answer by
// answer in the order the history holds them (the order they were given).
//
// - A fact is judged by recall. Its first answer in a run is its try; a
//   later answer to it in the same run (the learning mode's repeat after a
//   wrong answer, the factors swapped, a practice round's planned repeat)
//   counts for speed only. Each run asks a fact at most one try.
// - Box 0 to 5 per fact, moved by each try: wrong, box 0; right within
//   2 s, one box up, at most once per calendar day (the day the run
//   started), so that only tries on different days raise a fact; right
//   over 6 s, one box down; otherwise it stays. A fact is due for review 0,
//   1, 3, 7, 14 or 28 days (by box) after its latest try.
// - "gesichert": box 3 or more and no wrong try among the latest three; on
//   a given day only while its review is overdue by no more than its
//   interval (a fact not met for weeks is due, not secure).
// - Band: never tried, "noch nicht geübt"; "unsicher" when two of the
//   latest three tries were wrong, or the latest was wrong and the fact was
//   not gesichert before it; otherwise by the median time of the latest
//   three right answers (tries and repeats), with the slip mark when one of
//   the latest three tries was wrong.
// - Persistence of failure: each try multiplies it by 0.8 (older evidence
//   fades); a wrong try adds 1, and 1 more when it is the fact's first
//   wrong try that day.
// - "hartnäckig": a fact that does not move: wrong at the first try of the
//   day on more than half of its days with a try within four weeks of its
//   latest, and on three days at least (a fact that never rose counts as
//   much as one that keeps falling back); scattered slips over a long
//   history do not make a fact hartnäckig.
//
// Every figure of these rules is in learning/learning_rules.hpp.
//
// The model's size is fixed by the 100 facts, plus one entry per day with
// tries for the count of gesichert facts over time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/history_answer.hpp"
#include "learning/band.hpp"
#include "learning/fact.hpp"
#include "learning/learning_rules.hpp"

namespace zolm::learning {

// A calendar day as a number of days since 1 January 1970.
using Day = std::int32_t;
inline constexpr Day kNoDay = INT32_MIN;

// The day of year, month (1 to 12) and day (1 to 31).
Day day_of(int year, int month, int day);

// The day a run started: from lauf as YYYYMMDDhhmmss.
Day day_of_run(std::int64_t run);

// The day as YYYYMMDD, for showing and for making a lauf.
std::int32_t day_date(Day day);

// Days with a try kept per fact for "hartnäckig", the latest first.
inline constexpr std::size_t kTryDaysKept = 8;

// A wrong answer typed to a fact, with how often.
struct WrongTyped {
    std::uint8_t typed = 0;
    std::uint32_t count = 0;
};
inline constexpr std::size_t kWrongTypedKept = 6;

// What the model knows of one fact.
struct FactRecord {
    std::uint8_t box = 0;
    std::uint32_t tries = 0;
    std::uint32_t wrong_tries = 0;
    std::uint32_t answers = 0;  // tries and repeats
    std::int64_t last_run = 0;  // lauf of the latest try, and of the one before
    std::int64_t prior_run = 0;
    Day last_day = kNoDay;    // of the latest try
    Day raised_day = kNoDay;  // when the box last went up
    Day wrong_day = kNoDay;   // of the latest wrong try
    std::uint32_t wrong_days = 0;
    std::array<Day, kTryDaysKept> try_days{};  // days with a try, the latest first
    std::uint8_t try_days_wrong = 0;           // bit i: the first try on try_days[i] was wrong
    std::uint8_t try_days_kept = 0;
    std::uint8_t recent = 0;        // the latest tries, latest in bit 0: 1 wrong
    std::uint8_t recent_kept = 0;   // 0 to 8
    bool gesichert_before = false;  // before the latest try
    // The latest right answers' times, a ring.
    std::array<std::uint32_t, static_cast<std::size_t>(kRules.recent_tries)> right_ms{};
    std::uint8_t right_kept = 0;
    std::uint8_t right_next = 0;
    float persistence = 0;
    std::array<WrongTyped, kWrongTypedKept> wrong_typed{};  // most frequent first
    std::uint32_t wrong_typed_other = 0;                    // wrong answers beyond the values kept
};

// The count of gesichert facts at the end of a day with tries.
struct DayCount {
    Day day = kNoDay;
    int gesichert = 0;
};

// The answers given on a day.
struct DayAnswers {
    Day day = kNoDay;
    std::uint32_t answers = 0;
};
inline constexpr std::size_t kAnswerDaysKept = 5;

struct PupilModel {
    std::array<FactRecord, kFacts> facts{};
    // The latest days with answers to facts, the latest first: how much
    // the pupil answers in a day.
    std::array<DayAnswers, kAnswerDaysKept> answer_days{};
    bool met_times = false;   // answers of multiplication tasks
    bool met_divide = false;  // answers of division tasks
    std::uint64_t answers = 0;
    std::uint64_t skipped = 0;       // answers to no fact of the table
    Day last_day = kNoDay;           // of the latest try
    Day last_practice_day = kNoDay;  // of the latest practice round's answer
    int gesichert = 0;
    std::vector<DayCount> gesichert_days;  // by day, one entry per day with tries
    // The latest answer's run and its day, reckoned once for the answers
    // of a run, which come one after another.
    std::int64_t day_run = -1;
    Day run_day = kNoDay;
};

// Replay one answer; answers come in the order the history holds them.
void model_add(PupilModel& m, const HistoryAnswer& a);

// How many answers the pupil gives in a day: today's answers so far, or
// the mean of the latest days with answers before `today` when that is
// more.
std::uint32_t model_daily_answers(const PupilModel& m, Day today);

// The model of a whole history.
PupilModel model_of(std::span<const HistoryAnswer> answers);

// The record of `f`.
const FactRecord& model_fact(const PupilModel& m, const Fact& f);

// Tries among the latest three that were wrong.
int fact_recent_wrong(const FactRecord& r);

// Box 3 or more and no wrong try among the latest three.
bool fact_gesichert(const FactRecord& r);

// Gesichert, and on `today` its review overdue by no more than its
// interval.
bool fact_gesichert_on(const FactRecord& r, Day today);

// The gesichert facts of operation `op` on `today`.
int model_gesichert_count(const PupilModel& m, Day today, Operation op);

// Wrong at the day's first try on most of its recent days; see the top of
// this file.
bool fact_hartnaeckig(const FactRecord& r);

// The median of the latest three right answers' times; 0 when none.
std::uint32_t fact_median(const FactRecord& r);

// The band; see the top of this file.
Band fact_band(const FactRecord& r);

// A time band's fact with a wrong try among its latest three.
bool fact_slip(const FactRecord& r);

// The day the fact is due for review; kNoDay when never tried.
Day fact_due_day(const FactRecord& r);

// Tried, and due for review on `today`.
bool fact_due(const FactRecord& r, Day today);

// The typed wrong answers, most frequent first (the one typed first
// between equals); only those given.
std::vector<WrongTyped> fact_wrong_typed(const FactRecord& r);

// The count of gesichert facts at the end of `day` (0 before any try).
int model_gesichert_on(const PupilModel& m, Day day);

// The facts due for review on `today`, the longest due first (easy first
// between equals).
std::vector<Fact> model_due(const PupilModel& m, Day today);

// The hartnäckig facts, in fact order.
std::vector<Fact> model_hartnaeckig(const PupilModel& m);

// A way to fact `f` from a neighbouring fact: for a multiplication from a
// neighbour the pupil has gesichert or answers fast (on the model's latest
// day), "7 x 8 = 7 x 7 + 7", else for a nine from ten times the other
// factor, "8 x 9 = 8 x 10 - 8", else from a neighbour the pupil nearly
// knows; none when there is no such neighbour. A division goes through its
// multiplication: "56 : 8 = 7, denn 7 x 8 = 56".
std::optional<std::string> fact_way(const PupilModel& m, const Fact& f);

// A fact with what lists show and rank it by.
struct FactView {
    Fact fact;
    Band band = Band::not_practised;
    bool slip = false;
    std::uint8_t box = 0;
    std::uint32_t median_ms = 0;
    float persistence = 0;
};

FactView fact_view(const PupilModel& m, const Fact& f);

// Weakest first: "unsicher" by persistence, then by slowness; then "sehr
// langsam", "langsam", "fast sicher" by slowness, then persistence; then
// "noch nicht geübt", then "sicher"; easy facts first among equals.
bool fact_weaker(const FactView& x, const FactView& y);

// The facts to practise next, weakest first: every tried fact that is
// neither "sicher" nor "noch nicht geübt" (a slip alone puts none here).
std::vector<FactView> model_weakest(const PupilModel& m);

// A fact over a class: the pupils for whom it is "unsicher", or slow.
struct ClassFact {
    Fact fact;
    int unsure = 0;             // pupils for whom it is "unsicher"
    int slow = 0;               // "langsam" or "sehr langsam"
    float persistence = 0;      // summed over the pupils for whom it is "unsicher"
    std::uint64_t weak_ms = 0;  // summed medians of the pupils of both counts
};

// The class's facts summed pupil by pupil, so that a class need not be
// held in memory at once.
struct ClassTotals {
    std::array<ClassFact, kFacts> facts{};
};

// Add the pupil of `m` to the class's sums.
void class_add(ClassTotals& c, const PupilModel& m);

// The class's weakest facts: by summed persistence of "unsicher", then by
// the pupils for whom it is "unsicher", then slow, then their summed
// times; facts that are neither for any pupil are left out.
std::vector<ClassFact> class_weakest(const ClassTotals& c);
std::vector<ClassFact> class_weakest(std::span<const PupilModel> pupils);

}  // namespace zolm::learning
