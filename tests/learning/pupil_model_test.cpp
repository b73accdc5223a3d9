// The model of what a pupil knows: facts and their numbers, the band table
// and its legend, which answers are tries, the replay of tries into box,
// band, due day and persistence, typed wrong answers, the gesichert count
// over days, and the two pupils whose report first showed the need for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "learning/history_script.hpp"
#include "learning/pupil_model.hpp"

namespace zolm::learning {
namespace {

using test::divide_record;
using test::HistoryScript;
using test::kDay0;
using test::script_all_divide;
using test::script_all_times;
using test::script_answer;
using test::script_right;
using test::script_run;
using test::script_wrong;
using test::strong_pupil;
using test::times_record;
using test::weak_pupil;

// The smaller factor has to come first: a multiplication fact keeps a <= b, so times(8, 7) would
// be equal to no fact that fact_of_id gives.
constexpr Fact times(int a, int b) {
    return {Operation::times, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
}
// The divisor goes into a and the quotient into b; the product itself is not kept. divide(24, 6)
// gives a = 6 and b = 4. The product must be a multiple of the divisor, since the integer division
// would drop a remainder.
constexpr Fact divide(int product, int divisor) {
    return {Operation::divide, static_cast<std::uint8_t>(divisor),
            static_cast<std::uint8_t>(product / divisor)};
}

bool same(const Fact& x, const Fact& y) {
    return x.operation == y.operation && x.a == y.a && x.b == y.b;
}

TEST(Facts, EveryNumberNamesOneFactAndBack) {
    std::set<std::string> names;
    for (int id = 0; id < kFacts; ++id) {
        const Fact f = fact_of_id(id);
        EXPECT_EQ(fact_id(f), id);
        names.insert(fact_name(f));
        if (f.operation == Operation::times) {
            EXPECT_LE(f.a, f.b);
        }
    }
    // The set swallows duplicates, so two facts sharing a name would leave it short. With factors,
    // divisors and quotients from 2 to 9 there are 36 multiplications (a <= b) and 64 divisions,
    // which makes 100.
    EXPECT_EQ(names.size(), 100U);
    EXPECT_EQ(fact_of_id(kTimesFacts - 1).operation, Operation::times);
    EXPECT_EQ(fact_of_id(kTimesFacts).operation, Operation::divide);
}

// Lists "in fact order" follow the numbers: the multiplication grid row by
// row, then the divisions by divisor and quotient.
TEST(Facts, TheNumbersRunInGridOrder) {
    // The tuple compares the operation first, then a, then b. A strict "less" between each pair of
    // neighbours puts the whole list in order and rules out duplicates; it also needs
    // Operation::times to compare less than Operation::divide.
    const auto key = [](const Fact& f) { return std::tuple(f.operation, f.a, f.b); };
    for (int id = 0; id + 1 < kFacts; ++id)
        EXPECT_LT(key(fact_of_id(id)), key(fact_of_id(id + 1))) << id;
    EXPECT_TRUE(same(fact_of_id(0), times(2, 2)));
    // Row 2 holds 2 x 2 to 2 x 9, the eight numbers 0 to 7. Row 3 then starts at 3 x 3, because 3
    // x 2 is already there as 2 x 3.
    EXPECT_TRUE(same(fact_of_id(8), times(3, 3)));
    EXPECT_TRUE(same(fact_of_id(kTimesFacts - 1), times(9, 9)));
    EXPECT_TRUE(same(fact_of_id(kTimesFacts), divide(4, 2)));
    EXPECT_TRUE(same(fact_of_id(kFacts - 1), divide(81, 9)));
}

TEST(Facts, AnAnswerGivesItsFactWhicheverWayRoundItWasPutUp) {
    HistoryAnswer a;
    a.operation = Operation::times;
    a.first = 6;
    a.second = 4;
    const int six_four = fact_id_of(a);
    std::swap(a.first, a.second);
    EXPECT_EQ(fact_id_of(a), six_four);
    EXPECT_EQ(fact_name(fact_of_id(six_four)), "4 x 6");

    // Order matters in a division: 24 : 6 and 24 : 4 are two facts. Both lead back to the one pair
    // 4 x 6, with the smaller factor first, and the answer to 24 : 4 is the quotient 6.
    a.operation = Operation::divide;
    a.first = 24;
    a.second = 6;
    EXPECT_EQ(fact_name(fact_of_id(fact_id_of(a))), "24 : 6");
    a.second = 4;
    EXPECT_EQ(fact_name(fact_of_id(fact_id_of(a))), "24 : 4");
    EXPECT_TRUE(same(fact_pair(fact_of_id(fact_id_of(a))), times(4, 6)));
    EXPECT_EQ(fact_answer(fact_of_id(fact_id_of(a))), 6);
}

TEST(Facts, TasksOutsideTheTablesAreNoFact) {
    const struct {
        Operation op;
        int first, second;
    } cases[] = {
        {Operation::times, 1, 5},   {Operation::times, 10, 2},  {Operation::times, 0, 0},
        {Operation::divide, 25, 7}, {Operation::divide, 20, 1}, {Operation::divide, 20, 2},
        {Operation::divide, 0, 0},
    };
    // Each case breaks one limit: a factor of 1, 10 or 0, a division that leaves a remainder (25 :
    // 7), a divisor of 1, and a quotient of 10 (20 : 2). The zeros also check that a divisor of 0
    // gives -1 like the rest.
    for (const auto& c : cases) {
        HistoryAnswer a;
        a.operation = c.op;
        a.first = static_cast<std::uint8_t>(c.first);
        a.second = static_cast<std::uint8_t>(c.second);
        EXPECT_EQ(fact_id_of(a), -1) << c.first << " " << c.second;
    }
}

TEST(Facts, EasyFactsComeFirst) {
    // x 2, then x 5, then squares, then by product.
    const Fact order[] = {times(2, 2),   times(2, 9),   divide(18, 9), times(5, 5),
                          times(5, 9),   times(3, 3),   times(9, 9),   times(3, 4),
                          divide(12, 3), divide(12, 4), times(8, 9)};
    // Asking both ways round shows a strict order, not a tie. 9 x 9 before 3 x 4 shows that a
    // square outranks a smaller product, 2 x 9 before 18 : 9 that a multiplication precedes its
    // division, and 12 : 3 before 12 : 4 that the smaller divisor decides between two divisions of
    // one product.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        EXPECT_TRUE(fact_easier(order[i], order[i + 1])) << fact_name(order[i]);
        EXPECT_FALSE(fact_easier(order[i + 1], order[i])) << fact_name(order[i]);
    }
}

// A limit belongs to the band below it: a median of exactly 2000 ms is still secure and 2001 ms is
// the first almost_secure one. The last band has no upper limit.
TEST(Bands, AValueAtALimitIsInTheBandTheLegendGivesIt) {
    const std::pair<std::uint32_t, Band> cases[] = {
        {0, Band::secure},           {2000, Band::secure},     {2001, Band::almost_secure},
        {3000, Band::almost_secure}, {3001, Band::slow},       {6000, Band::slow},
        {6001, Band::very_slow},     {99000, Band::very_slow},
    };
    for (const auto& [ms, band] : cases) EXPECT_EQ(band_of_median(ms), band) << ms;
}

TEST(Bands, TheLegendComesFromTheTable) {
    EXPECT_EQ(band_limit_text(Band::secure), "bis 2 s");
    EXPECT_EQ(band_limit_text(Band::almost_secure), "bis 3 s");
    EXPECT_EQ(band_limit_text(Band::slow), "bis 6 s");
    EXPECT_EQ(band_limit_text(Band::very_slow), "über 6 s");
    EXPECT_EQ(band_limit_text(Band::not_practised), "");
    const std::string legend = band_legend();
    for (const BandInfo& b : kBands) {
        const std::string entry = std::string(1, b.mark) + " " + std::string(b.name);
        EXPECT_NE(legend.find(entry), std::string::npos) << entry;
    }
    EXPECT_NE(legend.find("* Flüchtigkeitsfehler"), std::string::npos);
    // The marks of the bands and the mark of the slip share one legend, so they must all differ.
    // The set reaches kBands.size() + 1 only if no mark occurs twice.
    std::set<char> marks{kSlip.mark};
    for (const BandInfo& b : kBands) marks.insert(b.mark);
    EXPECT_EQ(marks.size(), kBands.size() + 1);
}

TEST(Days, RunsFallOnTheirCalendarDay) {
    EXPECT_EQ(day_of(1970, 1, 1), 0);
    EXPECT_EQ(day_of(2026, 3, 1) - day_of(2026, 2, 28), 1);
    // 2028 is a leap year, so 29 February lies between the two dates and the difference is 2, not
    // 1 as in 2026.
    EXPECT_EQ(day_of(2028, 3, 1) - day_of(2028, 2, 28), 2);
    EXPECT_EQ(day_of(2027, 1, 1) - day_of(2026, 12, 31), 1);
    // A run's number is its start written as year, month, day, hour, minute and second. The time
    // is cut off, so a run one second before midnight still belongs to 23 December.
    EXPECT_EQ(day_of_run(20261223235959), day_of(2026, 12, 23));
    // The date is taken apart by its decimal places: 20280229 / 10000 is 2028, 20280229 / 100 %
    // 100 is 2 and 20280229 % 100 is 29. day_date must put the same number together again.
    for (const std::int32_t date : {19700101, 20260302, 20280229, 20991231})
        EXPECT_EQ(day_date(day_of(date / 10000, date / 100 % 100, date % 100)), date);
}

// The answers of one run share its day, which the model reckons once a
// run: every answer still counts on its own run's day, however the runs
// follow each other.
TEST(Days, EachAnswerCountsOnItsOwnRunsDay) {
    struct Answer {
        int day, hhmm;
        char kind;
    };
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::vector<std::pair<int, std::uint32_t>> days;  // answer days and answers, latest first
        int practice_day;                                 // from kDay0; -1 for none
    };
    const Case cases[] = {
        {"one run", {{0, 800, 'M'}, {0, 800, 'M'}}, {{0, 2}}, -1},
        {"two runs of one day", {{0, 800, 'U'}, {0, 900, 'M'}}, {{0, 2}}, 0},
        {"a run on the next day",
         {{0, 800, 'U'}, {1, 800, 'M'}, {1, 800, 'M'}},
         {{1, 2}, {0, 1}},
         0},
        {"runs of two days interleaved",
         {{0, 800, 'M'}, {1, 800, 'U'}, {0, 800, 'M'}},
         {{0, 1}, {1, 1}, {0, 1}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryScript s;
        for (const Answer& a : c.answers) {
            script_run(s, a.day, a.hhmm, a.kind, a.kind == 'U' ? 0 : 3);
            script_right(s, 7, 8, 1500);
        }
        const PupilModel m = model_of(s.answers);
        // Entries without answers are left out, and days become offsets from kDay0 to match the
        // table. In the interleaved case day 0 is listed twice: an entry is closed once another
        // day follows, and a return to the earlier day opens a new one.
        std::vector<std::pair<int, std::uint32_t>> days;
        for (const DayAnswers& d : m.answer_days)
            if (d.answers > 0) days.emplace_back(d.day - kDay0, d.answers);
        EXPECT_EQ(days, c.days);
        // Only runs of kind 'U' set the last practice day. In the case with a 'U' run on day 0 and
        // an 'M' run on day 1 it stays at day 0.
        EXPECT_EQ(m.last_practice_day, c.practice_day < 0 ? kNoDay : kDay0 + c.practice_day);
        // The last day is the latest one seen, not the day of the last answer: the interleaved
        // case ends with an answer on day 0 and still expects day 1.
        int latest = 0;
        for (const Answer& a : c.answers) latest = std::max(latest, a.day);
        EXPECT_EQ(m.last_day, kDay0 + latest);
    }
}

// One try of 7 x 8 in a run of its own: on day `day` (from kDay0), right or
// not, in `ms`.
struct Try {
    int day;
    bool right;
    std::uint32_t ms;
};

// Below the 2000 ms limit of Band::secure, so a right try at this speed raises the box.
constexpr std::uint32_t kFast = 1500;

struct ReplayCase {
    const char* name;
    std::vector<Try> tries;
    // A right try of at most 2 s raises the box by one, once a day and up to 5. Up to 6 s the box
    // stays, above that it falls by one, and a wrong try sends it to 0. Three fast days give 3;
    // two fast days and then 6001 ms give 2 - 1 = 1.
    int box;
    // Two wrong among the latest three tries make the fact unsure, as does a wrong try that stands
    // alone. Otherwise the median time decides: 1500 and 6000 ms give 3750 ms, which is slow.
    Band band;
    // True where just one of the latest three tries was wrong and the band still comes from the
    // median. Three further right tries push the wrong one out, and the slip is gone.
    bool slip;
    // In these cases it goes with a box of 3 or more, so one wrong try takes it away even though
    // the band stays secure.
    bool gesichert;
    // The wait grows with the box: 0 days in box 0, then 1 for box 1, 3 for box 2, 7 for box 3 and
    // 28 for box 5.
    int due_after;  // days from the latest try; -1: never tried
    // Every try first multiplies the sum by 0.8; then the first wrong try of a day adds 2 and a
    // further wrong one that day adds 1. Two wrong tries in one day give 2 * 0.8 + 1 = 2.6, on two
    // days 2 * 0.8 + 2 = 3.6. The fading goes by tries, not by days: the gap from day 2 to day 30
    // counts as one step.
    float persistence;
    // Needs wrong first tries on at least three days and on more than half of the days tried,
    // within four weeks of the latest. Three of five days is enough; three of six and two of two
    // are not.
    bool hartnaeckig = false;
};

TEST(Replay, TriesMoveTheBoxAndGiveBandDueDayAndPersistence) {
    // clang-format off
    const ReplayCase cases[] = {
        {"never tried", {}, 0, Band::not_practised, false, false, -1, 0},
        {"one fast right try", {{0, true, kFast}}, 1, Band::secure, false, false, 1, 0},
        {"fast twice in a day rises once", {{0, true, kFast}, {0, true, kFast}},
         1, Band::secure, false, false, 1, 0},
        {"right at 2 s rises", {{0, true, 2000}}, 1, Band::secure, false, false, 1, 0},
        {"right just over 2 s stays", {{0, true, 2001}}, 0, Band::almost_secure, false, false, 0, 0},
        {"three days fast: gesichert", {{0, true, kFast}, {1, true, kFast}, {2, true, kFast}},
         3, Band::secure, false, true, 7, 0},
        {"box 5 at most", {{0, true, kFast}, {1, true, kFast}, {2, true, kFast},
                           {3, true, kFast}, {4, true, kFast}, {5, true, kFast}, {6, true, kFast}},
         5, Band::secure, false, true, 28, 0},
        {"right at 6 s stays", {{0, true, kFast}, {1, true, 6000}},
         1, Band::slow, false, false, 1, 0},
        {"right over 6 s falls one", {{0, true, kFast}, {1, true, kFast}, {2, true, 6001}},
         1, Band::secure, false, false, 1, 0},
        {"slow rights stay in box 0", {{0, true, 8000}, {1, true, 8200}, {2, true, 7900}},
         0, Band::very_slow, false, false, 0, 0},
        {"a wrong first try is unsicher", {{0, false, kFast}},
         0, Band::unsure, false, false, 0, 2.0F},
        {"two wrong tries in a day", {{0, false, kFast}, {0, false, kFast}},
         0, Band::unsure, false, false, 0, 2.6F},
        {"two wrong tries on two days", {{0, false, kFast}, {1, false, kFast}},
         0, Band::unsure, false, false, 0, 3.6F},
        {"one wrong try, then slow rights: slow with a slip",
         {{0, false, kFast}, {1, true, 4000}, {2, true, 4000}},
         0, Band::slow, true, false, 0, 1.28F},
        {"a slip in a gesichert fact",
         {{0, true, kFast}, {1, true, kFast}, {2, true, kFast}, {3, false, 900}},
         0, Band::secure, true, false, 0, 2.0F},
        {"a slip, then right again",
         {{0, true, kFast}, {1, true, kFast}, {2, true, kFast}, {3, false, 900}, {4, true, kFast}},
         1, Band::secure, true, false, 1, 1.6F},
        {"two wrong in the latest three is unsicher though gesichert before",
         {{0, true, kFast}, {1, true, kFast}, {2, true, kFast}, {3, false, 900},
          {4, true, kFast}, {5, false, kFast}},
         0, Band::unsure, false, false, 0, 3.28F},
        {"the slip leaves the latest three",
         {{0, true, kFast}, {1, true, kFast}, {2, true, kFast}, {3, false, 900},
          {4, true, kFast}, {5, true, kFast}, {6, true, kFast}},
         3, Band::secure, false, true, 7, 1.024F},
        {"wrong on half its days is not hartnaeckig",
         {{0, true, kFast}, {1, false, kFast}, {2, true, kFast}, {3, false, kFast},
          {4, true, kFast}, {5, false, kFast}},
         0, Band::unsure, false, false, 0, 2 + 2 * 0.64F + 2 * 0.4096F, false},
        {"wrong on three of five days: hartnaeckig",
         {{0, true, kFast}, {1, false, kFast}, {2, true, kFast}, {3, false, kFast},
          {4, false, kFast}},
         0, Band::unsure, false, false, 0, 2 + 2 * 0.8F + 2 * 0.512F, true},
        {"wrong on two days is not yet hartnaeckig",
         {{0, false, kFast}, {1, false, kFast}},
         0, Band::unsure, false, false, 0, 3.6F, false},
        {"wrong on every day without ever rising is hartnaeckig",
         {{0, false, 8000}, {1, false, 8000}, {2, false, 8000}, {3, false, 8000}},
         0, Band::unsure, false, false, 0, 2 * (1 + 0.8F + 0.64F + 0.512F), true},
        {"only the day's first try counts: right first, wrong after",
         {{0, true, 3000}, {0, false, kFast}, {1, true, 3000}, {1, false, kFast},
          {2, true, 3000}, {2, false, kFast}},
         0, Band::unsure, false, false, 0, 2 + 0.64F * 2 + 0.4096F * 2, false},
        {"wrong days more than four weeks before the latest no longer count",
         {{0, false, kFast}, {1, false, kFast}, {2, false, kFast}, {30, true, kFast},
          {31, true, kFast}},
         2, Band::secure, true, false, 3, 0.64F * (2 + 0.8F * 2 + 0.64F * 2), false},
    };
    // clang-format on
    for (const ReplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryScript s;
        // Each try gets a run of its own through a new minute. Within one run a second answer to 7
        // x 8 would be a repeat, not a try, and the cases with two tries in a day would lose one.
        int minute = 0;
        for (const Try& t : c.tries) {
            script_run(s, t.day, 800 + minute++);
            if (t.right) script_right(s, 7, 8, t.ms);
            if (!t.right) script_wrong(s, 7, 8, t.ms);
        }
        const PupilModel m = model_of(s.answers);
        const FactRecord& r = times_record(m, 7, 8);
        EXPECT_EQ(r.box, c.box);
        EXPECT_EQ(fact_band(r), c.band);
        EXPECT_EQ(fact_slip(r), c.slip);
        EXPECT_EQ(fact_gesichert(r), c.gesichert);
        EXPECT_EQ(fact_hartnaeckig(r), c.hartnaeckig);
        EXPECT_NEAR(r.persistence, c.persistence, 1e-4);
        if (c.due_after < 0) {
            // A fact never tried has no due day and stays out of review however late the day asked
            // about.
            EXPECT_EQ(fact_due_day(r), kNoDay);
            EXPECT_FALSE(fact_due(r, kDay0 + 100));
        } else {
            const Day last = kDay0 + c.tries.back().day;
            EXPECT_EQ(fact_due_day(r), last + c.due_after);
            EXPECT_EQ(fact_due(r, last + c.due_after), true);
            // In box 0 the fact is due on the very day of its latest try, so there is no earlier
            // day of waiting to check.
            if (c.due_after > 0) {
                EXPECT_FALSE(fact_due(r, last + c.due_after - 1));
            }
        }
    }
}

TEST(Tries, TheLearningModesRepeatCountsForSpeedNotAsAFailure) {
    HistoryScript s;
    script_run(s, 0, 800, 'M', 2);
    script_wrong(s, 7, 8, 5000);
    script_wrong(s, 7, 8, 4000);
    script_right(s, 7, 8, 3000);
    script_right(s, 8, 7, 1000);  // the factors swapped: the same fact
    const PupilModel m = model_of(s.answers);
    const FactRecord& r = times_record(m, 7, 8);
    // Only the first answer in the run, the wrong one at 5000 ms, is a try. The repeats still
    // enter the answer count and the median, (3000 + 1000) / 2 = 2000 ms, but the fast one neither
    // raises the box nor outweighs the wrong try in the band.
    EXPECT_EQ(r.tries, 1U);
    EXPECT_EQ(r.wrong_tries, 1U);
    EXPECT_EQ(r.answers, 4U);
    EXPECT_EQ(fact_median(r), 2000U);  // of the two right answers
    EXPECT_EQ(fact_band(r), Band::unsure);
    EXPECT_EQ(r.box, 0);
}

TEST(Tries, APracticeRoundsPlannedRepeatsAreNoTries) {
    HistoryScript s;
    script_run(s, 0, 800, 'U', 0);
    script_right(s, 7, 8, 1900);
    script_right(s, 2, 3, 1000);
    script_right(s, 8, 7, 2600);
    script_right(s, 7, 8, 1200);
    const PupilModel m = model_of(s.answers);
    const FactRecord& r = times_record(m, 7, 8);
    EXPECT_EQ(r.tries, 1U);
    EXPECT_EQ(r.answers, 3U);
    // The first answer at 1900 ms raises the box to 1, and the two repeats leave it there. All
    // three times count for the median: of 1200, 1900 and 2600 the middle one is 1900.
    EXPECT_EQ(r.box, 1);
    EXPECT_EQ(fact_median(r), 1900U);
    EXPECT_TRUE(m.met_times);
    EXPECT_FALSE(m.met_divide);
}

TEST(Tries, InterleavedRunsKeepTheirOwnTries) {
    // Two programs in one folder: run A, run B, run A again.
    HistoryScript s;
    script_run(s, 0, 800);
    script_wrong(s, 7, 8, 1000);
    const std::int64_t a = s.run;
    script_run(s, 0, 801);
    script_right(s, 7, 8, 1000);
    // Going back to the earlier run number makes the next answer a repeat within run A. A model
    // that remembered only the run just before would take it for a third try.
    s.run = a;
    script_right(s, 7, 8, 1000);
    const PupilModel m = model_of(s.answers);
    const FactRecord& r = times_record(m, 7, 8);
    EXPECT_EQ(r.tries, 2U);
    EXPECT_EQ(r.answers, 3U);
}

TEST(Tries, ADivisionFactIsItsOwnFact) {
    HistoryScript s;
    script_run(s, 0, 800, 'T', 3);
    // In a 'T' run the numbers are dividend and divisor. The wrong 24 : 6 must touch neither 24 :
    // 4 nor the multiplication 4 x 6 with the same three numbers.
    script_wrong(s, 24, 6, 3000);
    script_right(s, 24, 4, 3000);
    const PupilModel m = model_of(s.answers);
    EXPECT_EQ(fact_band(divide_record(m, 24, 6)), Band::unsure);
    EXPECT_EQ(fact_band(divide_record(m, 24, 4)), Band::almost_secure);
    EXPECT_EQ(fact_band(times_record(m, 4, 6)), Band::not_practised);
    EXPECT_TRUE(m.met_divide);
    EXPECT_FALSE(m.met_times);
}

TEST(Tries, AnswersToNoFactAreCountedAndSkipped) {
    HistoryScript s;
    script_run(s, 0, 800);
    script_right(s, 1, 5, 1000);
    script_right(s, 3, 5, 1000);
    const PupilModel m = model_of(s.answers);
    // The answer count includes the skipped one: 1 x 5 belongs to no fact, so it adds to both
    // counts but to no record.
    EXPECT_EQ(m.answers, 2U);
    EXPECT_EQ(m.skipped, 1U);
    EXPECT_EQ(times_record(m, 3, 5).tries, 1U);
}

TEST(WrongTyped, TheMostFrequentComeFirstRepeatsIncluded) {
    HistoryScript s;
    script_run(s, 0, 800, 'M', 2);
    script_answer(s, 7, 8, 54, 3000);
    script_answer(s, 7, 8, 64, 3000);  // the learning mode's repeat
    script_answer(s, 7, 8, 56, 3000);
    for (int day = 1; day <= 4; ++day) {
        script_run(s, day, 800, 'M', 2);
        script_answer(s, 8, 7, 64, 3000);
        script_answer(s, 8, 7, 56, 3000);
    }
    const PupilModel m = model_of(s.answers);
    const FactRecord& r = times_record(m, 7, 8);
    const std::vector<WrongTyped> typed = fact_wrong_typed(r);
    // An ASSERT, since the lines below index the list. 64 was typed once as a repeat on day 0 and
    // once on each of the four later days, which makes 5; 8 x 7 counts for the same fact as 7 x 8.
    ASSERT_EQ(typed.size(), 2U);
    EXPECT_EQ(typed[0].typed, 64);
    EXPECT_EQ(typed[0].count, 5U);
    EXPECT_EQ(typed[1].typed, 54);
    EXPECT_EQ(typed[1].count, 1U);
}

TEST(WrongTyped, ValuesBeyondThoseKeptAreCountedApart) {
    HistoryScript s;
    script_run(s, 0, 800, 'M', 2);
    // Types two more different wrong values than are kept. The first kWrongTypedKept get a place
    // of their own and the last two go into wrong_typed_other. The 12 typed afterwards already has
    // its place, so its count rises to 2 and puts it first.
    for (int typed = 10; typed < 10 + static_cast<int>(kWrongTypedKept) + 2; ++typed)
        script_answer(s, 7, 8, typed, 3000);
    script_answer(s, 7, 8, 12, 3000);
    const PupilModel m = model_of(s.answers);
    const FactRecord& r = times_record(m, 7, 8);
    EXPECT_EQ(fact_wrong_typed(r).size(), kWrongTypedKept);
    EXPECT_EQ(fact_wrong_typed(r)[0].typed, 12);
    EXPECT_EQ(fact_wrong_typed(r)[0].count, 2U);
    EXPECT_EQ(r.wrong_typed_other, 2U);
}

TEST(Gesichert, TheCountIsKeptForEveryDayWithTries) {
    HistoryScript s;
    for (int day : {0, 1, 2, 9}) {
        script_run(s, day, 800);
        script_right(s, 2, 3, kFast);
        script_right(s, 4, 5, day == 9 ? 9000 : kFast);
    }
    const PupilModel m = model_of(s.answers);
    EXPECT_EQ(model_gesichert_on(m, kDay0 - 1), 0);
    // After two fast days both facts are only in box 2, one short of gesichert.
    EXPECT_EQ(model_gesichert_on(m, kDay0 + 1), 0);
    EXPECT_EQ(model_gesichert_on(m, kDay0 + 2), 2);
    // Day 8 has no tries, so the count of the latest day before it, day 2, still holds.
    EXPECT_EQ(model_gesichert_on(m, kDay0 + 8), 2);
    EXPECT_EQ(model_gesichert_on(m, kDay0 + 9), 1);  // 4 x 5 fell to box 2
    EXPECT_EQ(model_gesichert_on(m, kDay0 + 40), 1);
    EXPECT_EQ(m.gesichert, 1);
}

TEST(Due, TheFactsDueForReviewLongestDueFirst) {
    // 2 x 9 on day 0 (box 1, due on day 1), 3 x 4 on days 0 and 1 (box 2,
    // due on day 4), 2 x 3 on day 2 (due on day 3), 5 x 5 slow (box 0, due
    // on day 2), 6 x 6 gesichert on days 0 to 2 (due on day 9).
    HistoryScript s;
    for (int day = 0; day < 3; ++day) {
        script_run(s, day, 800, 'U', 0);
        if (day == 0) script_right(s, 2, 9, kFast);
        if (day < 2) script_right(s, 3, 4, kFast);
        if (day == 2) script_right(s, 2, 3, kFast);
        // 2500 ms is right but too slow to rise, so 5 x 5 stays in box 0 and is due on the same
        // day.
        if (day == 2) script_right(s, 5, 5, 2500);
        script_right(s, 6, 6, kFast);
    }
    const PupilModel m = model_of(s.answers);
    EXPECT_EQ(m.last_practice_day, kDay0 + 2);
    const auto names = [&m](int day) {
        std::string text;
        for (const Fact& f : model_due(m, kDay0 + day)) text += fact_name(f) + ";";
        return text;
    };
    // A fact is due from its due day on: 5 x 5, due on day 2, is already listed. Nothing is
    // answered after day 2, so the later lists only grow at the end, in the order of the due days.
    EXPECT_EQ(names(2), "2 x 9;5 x 5;");
    EXPECT_EQ(names(3), "2 x 9;5 x 5;2 x 3;");
    EXPECT_EQ(names(4), "2 x 9;5 x 5;2 x 3;3 x 4;");
    EXPECT_EQ(names(9), "2 x 9;5 x 5;2 x 3;3 x 4;6 x 6;");
}

TEST(Pupils, ThePersistentGapsComeFirstNotTheSingleSlips) {
    const HistoryScript s = weak_pupil();
    const PupilModel m = model_of(s.answers);
    const FactRecord& seven_eight = times_record(m, 7, 8);
    std::uint32_t wrong = 0;
    // Counts wrong answers in the raw history, repeats included. That gives 6 of 11 answers, while
    // the record has only 3 tries, all wrong.
    for (const HistoryAnswer& a : s.answers)
        if (fact_id_of(a) == fact_id(times(7, 8)) && !a.right) ++wrong;
    EXPECT_EQ(seven_eight.answers, 11U);
    EXPECT_EQ(wrong, 6U);
    EXPECT_EQ(seven_eight.tries, 3U);
    EXPECT_EQ(seven_eight.wrong_tries, 3U);

    const std::vector<FactView> weakest = model_weakest(m);
    ASSERT_GE(weakest.size(), 4U);
    EXPECT_EQ(fact_name(weakest[0].fact), "7 x 8");
    EXPECT_EQ(fact_name(weakest[1].fact), "6 x 7");
    EXPECT_EQ(weakest[0].band, Band::unsure);
    EXPECT_EQ(weakest[1].band, Band::unsure);
    // The two real gaps must stand well apart from what follows, not just come first in the sort.
    EXPECT_GT(weakest[1].persistence, 2 * weakest[2].persistence);
    EXPECT_EQ(fact_band(divide_record(m, 21, 7)), Band::unsure);
    EXPECT_EQ(fact_band(divide_record(m, 14, 7)), Band::unsure);

    const std::vector<WrongTyped> typed = fact_wrong_typed(seven_eight);
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed[0].typed, 64);
    EXPECT_EQ(typed[0].count, 5U);
}

TEST(Pupils, AStrongPupilsTypoIsASlipInNoWeakestListOrClassCount) {
    const PupilModel strong = model_of(strong_pupil().answers);
    const FactRecord& r = times_record(strong, 7, 8);
    EXPECT_EQ(r.wrong_tries, 1U);
    EXPECT_EQ(fact_band(r), Band::secure);
    EXPECT_TRUE(fact_slip(r));
    EXPECT_TRUE(model_weakest(strong).empty());
    // The one wrong try drops 7 x 8 from the gesichert facts although its band is still secure, so
    // all multiplications but one are counted.
    EXPECT_EQ(strong.gesichert, kTimesFacts - 1);

    const std::vector<PupilModel> class_of_one = {strong};
    EXPECT_TRUE(class_weakest(class_of_one).empty());

    const std::vector<PupilModel> both = {model_of(weak_pupil().answers), strong};
    const std::vector<ClassFact> weakest = class_weakest(both);
    ASSERT_GE(weakest.size(), 2U);
    EXPECT_EQ(fact_name(weakest[0].fact), "7 x 8");
    EXPECT_EQ(fact_name(weakest[1].fact), "6 x 7");
    // Both pupils have answered 7 x 8 wrongly, but only the weak one is unsure of it; the strong
    // pupil's slip does not count.
    EXPECT_EQ(weakest[0].unsure, 1);
}

TEST(Pupils, TheModelOfAWholeHistoryIsTheReplayOfItsAnswers) {
    const HistoryScript s = weak_pupil();
    PupilModel step;
    // Adding the answers one at a time must end in the same state as model_of, so a caller can
    // keep a model up to date without replaying the history.
    for (const HistoryAnswer& a : s.answers) model_add(step, a);
    const PupilModel whole = model_of(s.answers);
    for (int id = 0; id < kFacts; ++id) {
        const FactRecord& x = step.facts[static_cast<std::size_t>(id)];
        const FactRecord& y = whole.facts[static_cast<std::size_t>(id)];
        EXPECT_EQ(x.box, y.box);
        EXPECT_EQ(x.tries, y.tries);
        EXPECT_EQ(fact_band(x), fact_band(y));
    }
    EXPECT_EQ(step.answers, s.answers.size());
}

TEST(Pupils, AFullTableAnsweredFastOnThreeDaysIsGesichert) {
    HistoryScript s;
    for (int day = 0; day < 3; ++day) {
        script_run(s, day, 800, 'M', 3);
        script_all_times(s, 1000);
        script_run(s, day, 900, 'T', 3);
        script_all_divide(s, 1000);
    }
    const PupilModel m = model_of(s.answers);
    EXPECT_EQ(m.gesichert, kFacts);
    EXPECT_TRUE(model_hartnaeckig(m).empty());
    // On day 1 all boxes stand at 2; the third fast day lifts the whole table to gesichert at
    // once, so the count jumps from 0 to kFacts.
    EXPECT_EQ(model_gesichert_on(m, kDay0 + 1), 0);
    EXPECT_EQ(model_gesichert_on(m, kDay0 + 2), kFacts);
}

}  // namespace
}  // namespace zolm::learning
