// Putting a practice round together: its sizes, a new pupil's first rounds
// over the whole table in no order a pupil can count on, places by need
// (untried, then overdue for their interval, then the rest), a day's
// rounds meeting every fact due, the working set that brings in division
// family by family, hartnäckig facts kept in with their way, and rounds
// that differ from draw to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "learning/history_script.hpp"
#include "learning/practice_round.hpp"

namespace zolm::learning {
namespace {

using test::HistoryScript;
using test::kDay0;
using test::script_all_times;
using test::script_right;
using test::script_run;
using test::script_wrong;

PracticeRound compose(const PupilModel& m, int today, int tasks = kRules.round_tasks,
                      std::uint32_t seed = 0x123456) {
    Random random{seed};
    return round_compose(m, kDay0 + today, tasks, random);
}

std::set<int> facts_of(const PracticeRound& r) {
    std::set<int> ids;
    for (const RoundTask& t : r.tasks) ids.insert(fact_id(t.fact));
    return ids;
}

// Answer every task of `r` right in `ms`, as a practice round on `day`.
void answer_round(HistoryScript& s, const PracticeRound& r, int day, int hhmm,
                  std::uint32_t ms = 1500) {
    script_run(s, day, hhmm, 'U', 0);
    for (const RoundTask& t : r.tasks)
        script_right(s, t.first, t.second, ms, t.fact.operation == Operation::divide);
}

// The whole multiplication table fast on days 0 to 2: gesichert.
HistoryScript table_known() {
    HistoryScript s;
    for (int day = 0; day < 3; ++day) {
        script_run(s, day, 800, 'M', 3);
        script_all_times(s, 1200);
    }
    return s;
}

// The same, each fact once a day, as set 4 asks it: 36 answers a day.
HistoryScript table_known_once() {
    HistoryScript s;
    for (int day = 0; day < 3; ++day) {
        script_run(s, day, 800, 'M', 4);
        for (int a = 2; a <= 9; ++a)
            for (int b = a; b <= 9; ++b) script_right(s, b, a, 1200);
    }
    return s;
}

TEST(RoundSizes, AsAskedFrom10To40ButNeverAFileThatScrollsItsFirstPage) {
    const std::pair<int, int> cases[] = {{5, 10},  {10, 10}, {14, 14}, {15, 17}, {16, 17},
                                         {17, 17}, {20, 20}, {40, 40}, {90, 40}};
    for (const auto& [asked, size] : cases) {
        EXPECT_EQ(round_size(asked), size) << asked;
        const PracticeRound r = compose(PupilModel{}, 0, asked);
        EXPECT_EQ(r.tasks.size(), static_cast<std::size_t>(size)) << asked;
        EXPECT_EQ(facts_of(r).size(), r.tasks.size()) << "every place a fact of its own";
        // A results file of N task lines has N + 6 lines; 21 and 22 scroll.
        EXPECT_NE(size + 6, 21);
        EXPECT_NE(size + 6, 22);
    }
}

TEST(RoundNewPupil, TwoRoundsMeetTheWholeTableMixedNotInTableOrder) {
    for (const bool next_day : {false, true}) {
        HistoryScript s;
        const PracticeRound first = compose(model_of(s.answers), 0);
        std::vector<int> ids;
        for (const RoundTask& t : first.tasks) {
            EXPECT_EQ(t.fact.operation, Operation::times);
            EXPECT_EQ(t.place, RoundPlace::untried);
            ids.push_back(fact_id(t.fact));
        }
        EXPECT_FALSE(std::is_sorted(ids.begin(), ids.end()));
        std::vector<Fact> facts;
        for (const RoundTask& t : first.tasks) facts.push_back(t.fact);
        EXPECT_FALSE(std::is_sorted(facts.begin(), facts.end(), fact_easier));
        answer_round(s, first, 0, 900, 2500);

        const PracticeRound second = compose(model_of(s.answers), next_day ? 1 : 0, 20, 777);
        std::set<int> met = facts_of(first);
        const std::set<int> more = facts_of(second);
        met.insert(more.begin(), more.end());
        EXPECT_EQ(met.size(), static_cast<std::size_t>(kTimesFacts)) << next_day;
        for (int id = 0; id < kTimesFacts; ++id) EXPECT_EQ(met.count(id), 1U) << id;
    }
}

TEST(RoundNewPupil, DrawsDifferFromRoundToRoundAndOneDrawGivesOneRound) {
    const PupilModel m = model_of(table_known().answers);
    const auto order = [&m](std::uint32_t seed) {
        std::vector<std::string> names;
        for (const RoundTask& t : compose(m, 10, 20, seed).tasks)
            names.push_back(fact_name(t.fact));
        return names;
    };
    EXPECT_EQ(order(1), order(1));
    EXPECT_NE(order(1), order(2));
    EXPECT_NE(order(2), order(3));
    int swapped = 0;
    for (const RoundTask& t : compose(model_of({}), 0, 40, 5).tasks)
        if (t.fact.operation == Operation::times) swapped += t.first > t.second ? 1 : 0;
    EXPECT_GT(swapped, 6);
    EXPECT_LT(swapped, 30);
}

// Untried (the division the working set brings in), missed yesterday (box
// 0), due on time, not due: the untried facts first, then the missed ones,
// then those overdue for their interval, then the rest by how soon due.
TEST(RoundNeed, UntriedThenOverdueForTheirIntervalThenTheRest) {
    HistoryScript s = table_known_once();  // every fact box 3, due on day 9
    script_run(s, 8, 800, 'M', 3);
    script_wrong(s, 7, 8, 1500);
    script_wrong(s, 6, 9, 1500);
    script_run(s, 8, 900, 'M', 1);  // three facts raised to box 4 (due day 22)
    for (const auto& [a, b] : {std::pair{2, 2}, {2, 3}, {2, 4}}) script_right(s, a, b, 1000);
    const PupilModel m = model_of(s.answers);

    const std::vector<Fact> needed = round_needed(m, kDay0 + 9, 40);
    ASSERT_EQ(needed.size(), 40U);
    // Room for as many facts as a day and a half of answers, whole families;
    // a round of 40 reaches past the divisions.
    const auto room = static_cast<std::size_t>(
        static_cast<float>(model_daily_answers(m, kDay0 + 9)) * kRules.working_set_days);
    ASSERT_LT(room - kTimesFacts, 36U);
    std::size_t fresh = 0;
    while (fresh < needed.size() &&
           round_place_of(m, kDay0 + 9, needed[fresh]) == RoundPlace::untried) {
        EXPECT_EQ(needed[fresh].operation, Operation::divide);
        ++fresh;
    }
    EXPECT_GE(fresh, room - kTimesFacts);
    EXPECT_LE(fresh, room - kTimesFacts + 1);
    EXPECT_EQ(fact_name(needed[fresh]), "6 x 9");  // box 0: due since day 8, easier first
    EXPECT_EQ(fact_name(needed[fresh + 1]), "7 x 8");
    for (std::size_t i = fresh + 2; i < needed.size(); ++i) {
        EXPECT_EQ(model_fact(m, needed[i]).box, 3) << fact_name(needed[i]);
        EXPECT_EQ(round_place_of(m, kDay0 + 9, needed[i]), RoundPlace::due);
    }
    // The round takes the same untried and missed facts, the rest of its
    // places from the facts due on time.
    const std::set<int> round = facts_of(compose(m, 9, 40));
    for (std::size_t i = 0; i < fresh + 2; ++i) EXPECT_EQ(round.count(fact_id(needed[i])), 1U);
    EXPECT_EQ(round.count(fact_id(Fact{Operation::times, 2, 2})), 0U);  // not due
}

TEST(RoundNeed, ADaysRoundsMeetEveryFactDue) {
    HistoryScript s = table_known_once();
    const PupilModel before = model_of(s.answers);
    ASSERT_EQ(model_due(before, kDay0 + 9).size(), static_cast<std::size_t>(kTimesFacts));
    std::set<int> met;
    for (int round = 0; round < 3; ++round) {
        const PracticeRound r = compose(model_of(s.answers), 9, 20, 100 + round);
        for (const RoundTask& t : r.tasks)
            if (t.fact.operation == Operation::times) met.insert(fact_id(t.fact));
        answer_round(s, r, 9, 1000 + round);
    }
    EXPECT_EQ(met.size(), static_cast<std::size_t>(kTimesFacts));
}

// Division comes in family by family (both divisions of a product
// together) for products answered fast, as much as the pupil's days have
// room for: none for a new pupil, a few after short days, all of it after
// long ones. A pupil who only ever presses 3 learns to divide.
TEST(RoundWorkingSet, DivisionComesInFamilyByFamilyAsTheDaysHaveRoom) {
    const PupilModel none = model_of({});
    for (const RoundTask& t : compose(none, 0, 20).tasks)
        EXPECT_EQ(t.fact.operation, Operation::times);
    const PracticeRound forty = compose(none, 0, 40);  // the table, then what comes next
    EXPECT_EQ(std::count_if(forty.tasks.begin(), forty.tasks.end(),
                            [](const RoundTask& t) { return t.place == RoundPlace::ahead; }),
              40 - kTimesFacts);

    const auto divisions_in = [](const HistoryScript& s, int today) {
        const PupilModel m = model_of(s.answers);
        int count = 0;
        for (int id = kTimesFacts; id < kFacts; ++id)
            count +=
                round_place_of(m, kDay0 + today, fact_of_id(id)) == RoundPlace::untried ? 1 : 0;
        return count;
    };
    HistoryScript s = table_known();  // 64 answers a day
    const int room = static_cast<int>(64 * kRules.working_set_days);
    const int some = divisions_in(s, 3);
    EXPECT_GE(some, room - kTimesFacts);
    EXPECT_LE(some, room - kTimesFacts + 1);  // the last family whole

    const PracticeRound r = compose(model_of(s.answers), 3, 20);
    for (const RoundTask& t : r.tasks) {
        if (t.fact.operation != Operation::divide) continue;
        EXPECT_EQ(t.place, RoundPlace::untried);
        const Fact f = fact_pair(t.fact);
        const Fact other{Operation::divide, t.fact.b, t.fact.a};
        if (f.a != f.b) {
            EXPECT_EQ(round_place_of(model_of(s.answers), kDay0 + 3, other), RoundPlace::untried)
                << fact_name(t.fact) << ": its family comes in whole";
        }
    }

    for (int day = 3; day < 6; ++day) {  // long days: two more passes over the table
        for (int pass = 0; pass < 2; ++pass) {
            script_run(s, day, 800 + pass, 'M', 3);
            script_all_times(s, 1200);
        }
    }
    EXPECT_EQ(divisions_in(s, 6), kDivideFacts);
}

// Every fact's place at once, as a report lists them, is the place each
// fact has alone: with and without a working set, due and not, narrowed
// to some rows or not.
TEST(RoundWorkingSet, EveryFactsPlaceAtOnceIsItsPlaceAlone) {
    HistoryScript some_wrong = table_known();
    script_run(some_wrong, 3, 900, 'M', 3);
    script_wrong(some_wrong, 7, 8, 2500);
    script_wrong(some_wrong, 6, 9, 2500);
    script_run(some_wrong, 3, 930, 'T', 1);
    script_right(some_wrong, 56, 8, 1500);
    const PupilModel models[] = {model_of({}), model_of(table_known().answers),
                                 model_of(some_wrong.answers)};
    const RoundScope scopes[] = {{}, {static_cast<std::uint16_t>((1U << 3) | (1U << 7)), false}};
    std::set<RoundPlace> seen;
    for (const PupilModel& m : models) {
        for (const int today : {0, 3, 4, 10, 40}) {
            for (const RoundScope& scope : scopes) {
                const std::array<RoundPlace, kFacts> places = round_places(m, kDay0 + today, scope);
                for (int id = 0; id < kFacts; ++id) {
                    const RoundPlace alone =
                        round_place_of(m, kDay0 + today, fact_of_id(id), scope);
                    EXPECT_EQ(places[static_cast<std::size_t>(id)], alone)
                        << fact_name(fact_of_id(id)) << " on day " << today;
                    seen.insert(alone);
                }
            }
        }
    }
    EXPECT_EQ(seen.size(), 4U) << "every kind of place is met";
}

TEST(RoundWorkingSet, TheDaysAnswersAreTodaysOrTheMeanOfTheLatestDays) {
    HistoryScript s;
    for (const auto& [day, answers] : {std::pair{0, 10}, {1, 30}, {3, 20}}) {
        script_run(s, day, 800, 'M', 1);
        for (int i = 0; i < answers; ++i) script_right(s, 2, 2 + i % 8, 1500);
    }
    const PupilModel m = model_of(s.answers);
    EXPECT_EQ(model_daily_answers(m, kDay0 + 3), 20U);  // today's 20 against a mean of 20
    EXPECT_EQ(model_daily_answers(m, kDay0 + 4), 20U);  // (10 + 30 + 20) / 3
    EXPECT_EQ(model_daily_answers(model_of({}), kDay0), 0U);
    script_run(s, 4, 800, 'M', 1);
    for (int i = 0; i < 50; ++i) script_right(s, 2, 3, 1500);
    EXPECT_EQ(model_daily_answers(model_of(s.answers), kDay0 + 4), 50U);
}

// A teacher's rows: only facts with a factor of those rows, and their
// divisions unless left out; the round keeps its size while there are
// enough such facts.
TEST(RoundScope, ATeachersRowsAndOperationsNarrowWhatRoundsTake) {
    HistoryScript s = table_known();
    for (int day = 3; day < 6; ++day) {
        script_run(s, day, 800, 'M', 3);
        script_all_times(s, 1200);
    }
    const PupilModel m = model_of(s.answers);
    const RoundScope late{static_cast<std::uint16_t>((1U << 8) | (1U << 9)), true};
    const RoundScope times_only{kAllRows, false};
    for (std::uint32_t seed = 1; seed < 10; ++seed) {
        Random a{seed};
        const PracticeRound rows = round_compose(m, kDay0 + 6, 20, a, late);
        EXPECT_EQ(rows.tasks.size(), 20U);
        for (const RoundTask& t : rows.tasks) {
            const Fact f = fact_pair(t.fact);
            EXPECT_TRUE(f.a >= 8 || f.b >= 8) << fact_name(t.fact);
        }
        Random b{seed};
        for (const RoundTask& t : round_compose(m, kDay0 + 6, 40, b, times_only).tasks)
            EXPECT_EQ(t.fact.operation, Operation::times) << fact_name(t.fact);
    }
    EXPECT_TRUE(round_scope_has({}, {Operation::divide, 7, 8}));
    EXPECT_FALSE(round_scope_has(times_only, {Operation::divide, 7, 8}));
    EXPECT_TRUE(round_scope_has(late, {Operation::divide, 7, 8}));  // 56 : 7 is of the row of 8
    EXPECT_FALSE(round_scope_has(late, {Operation::times, 3, 7}));
}

TEST(RoundWorkingSet, AFactNotMetForWeeksIsDueNotSecure) {
    HistoryScript s;
    for (int day = 0; day < 4; ++day) {  // four days fast in one week: box 4, 14 days
        script_run(s, day, 800, 'M', 1);
        script_right(s, 7, 8, 1000);
    }
    const PupilModel m = model_of(s.answers);
    const FactRecord& r = model_fact(m, {Operation::times, 7, 8});
    ASSERT_EQ(r.box, 4);
    EXPECT_TRUE(fact_gesichert_on(r, kDay0 + 3 + 14 + 14));
    EXPECT_FALSE(fact_gesichert_on(r, kDay0 + 3 + 14 + 15));
    EXPECT_FALSE(fact_gesichert_on(r, kDay0 + 3 + 42));
    EXPECT_EQ(model_gesichert_count(m, kDay0 + 4, Operation::times), 1);
    EXPECT_EQ(model_gesichert_count(m, kDay0 + 45, Operation::times), 0);
    EXPECT_EQ(model_gesichert_count(m, kDay0 + 4, Operation::divide), 0);
}

// 7 x 8 wrong at the first try on four of seven days, the rest of the
// table known: hartnäckig, in every round while due, even one of ten
// places among new facts, with its way.
TEST(RoundHartnaeckig, StaysInEveryRoundWhileDueWithItsWay) {
    HistoryScript s = table_known();
    for (int day = 3; day < 7; ++day) {
        script_run(s, day, 800, 'M', 1);
        script_wrong(s, 7, 8, 3000);
        script_right(s, 7, 8, 3000);
    }
    const PupilModel m = model_of(s.answers);
    ASSERT_EQ(model_hartnaeckig(m).size(), 1U);
    for (std::uint32_t seed = 1; seed < 30; ++seed) {
        const PracticeRound r = compose(m, 7, 10, seed);
        const auto it = std::find_if(r.tasks.begin(), r.tasks.end(), [](const RoundTask& t) {
            return fact_name(t.fact) == "7 x 8";
        });
        ASSERT_NE(it, r.tasks.end()) << seed;
        EXPECT_EQ(it->way, "7 x 8 = 7 x 7 + 7");
        EXPECT_EQ(std::count_if(r.tasks.begin(), r.tasks.end(),
                                [](const RoundTask& t) { return !t.way.empty(); }),
                  1);
    }
}

TEST(RoundHartnaeckig, ScatteredSlipsOverALongHistoryMakeNoFactHartnaeckig) {
    HistoryScript s;
    unsigned seed = 99;
    for (int day = 0; day < 200; ++day) {
        script_run(s, day, 800, 'M', 3);
        for (int a = 2; a <= 9; ++a)
            for (int b = 2; b <= 9; ++b) {
                seed = seed * 1103515245U + 12345U;
                if ((seed >> 16) % 100 < 15) script_wrong(s, a, b, 1500);
                script_right(s, a, b, 1500);
            }
    }
    const PupilModel m = model_of(s.answers);
    EXPECT_LE(model_hartnaeckig(m).size(), 1U);
    EXPECT_EQ(compose(m, 200).tasks.size(), 20U);
}

TEST(FactWay, FromANeighbourThePupilKnowsOrFromTenOrNone) {
    const PupilModel none = model_of({});
    EXPECT_EQ(fact_way(none, {Operation::times, 7, 8}), std::nullopt);
    EXPECT_EQ(fact_way(none, {Operation::times, 8, 9}), "8 x 9 = 8 x 10 - 8");
    EXPECT_EQ(fact_way(none, {Operation::divide, 9, 8}), "72 : 9 = 8, denn 8 x 9 = 72");
    const PupilModel known = model_of(table_known().answers);
    EXPECT_EQ(fact_way(known, {Operation::times, 7, 8}), "7 x 8 = 7 x 7 + 7");
    EXPECT_EQ(fact_way(known, {Operation::times, 2, 2}), "2 x 2 = 2 x 3 - 2");
    EXPECT_EQ(fact_way(known, {Operation::divide, 8, 7}), "56 : 8 = 7, denn 7 x 8 = 56");

    HistoryScript s = table_known();  // 7 x 7 slips: the next neighbour
    script_run(s, 3, 800, 'M', 1);
    script_wrong(s, 7, 7, 1500);
    EXPECT_EQ(fact_way(model_of(s.answers), {Operation::times, 7, 8}), "7 x 8 = 6 x 8 + 8");

    HistoryScript near;  // 7 x 7 right in 2.5 s: nearly known, the way of the last resort
    script_run(near, 0, 800, 'M', 1);
    script_right(near, 7, 7, 2500);
    EXPECT_EQ(fact_way(model_of(near.answers), {Operation::times, 7, 8}), "7 x 8 = 7 x 7 + 7");
}

}  // namespace
}  // namespace zolm::learning
