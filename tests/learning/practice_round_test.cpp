// Putting a practice round together: the targets at their three places
// among known facts, known facts due first, the round's sizes, placement
// rounds, the operations the pupil has met, "hartnäckig" facts left out,
// division targets only after their multiplication fact, and the factors'
// order drawn at random.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "learning/history_script.hpp"
#include "learning/practice_round.hpp"

namespace zolm::learning {
namespace {

using test::HistoryScript;
using test::kDay0;
using test::script_all_divide;
using test::script_all_times;
using test::script_right;
using test::script_run;
using test::script_wrong;

using Pairs = std::vector<std::pair<int, int>>;

// Places count from 0. at() throws when the round is shorter than expected, so a wrong size shows
// as a failed test and not as a read past the end.
std::string name_at(const PracticeRound& r, std::size_t place) {
    return fact_name(r.tasks.at(place).fact);
}

// The cast lets callers compare the count with plain int arithmetic.
int count_place(const PracticeRound& r, RoundPlace place) {
    return static_cast<int>(std::count_if(
        r.tasks.begin(), r.tasks.end(), [place](const RoundTask& t) { return t.place == place; }));
}

// The whole table fast on days 0 to 2, but 6 x 7 and 7 x 8 wrong each day
// (then right after the learning mode's repeat, 7 x 8 the slower).
HistoryScript two_gaps() {
    HistoryScript s;
    for (int day = 0; day < 3; ++day) {
        script_run(s, day, 800, 'M', 3);
        // The skip list drops a pair in both orders, so 60 of the 64 tasks are answered here and
        // the two gaps get their own answers below.
        script_all_times(s, 1200, {{6, 7}, {7, 8}});
        // The slower right answer, 5000 against 4000 ms, is what ranks 7 x 8 before 6 x 7; the
        // tests that expect 7 x 8 in place 1 depend on it.
        script_wrong(s, 7, 8, 3000);
        script_right(s, 7, 8, 5000);
        script_wrong(s, 6, 7, 3000);
        script_right(s, 6, 7, 4000);
    }
    return s;
}

PracticeRound compose(const HistoryScript& s, int today, int tasks = kRoundTasks,
                      std::uint32_t seed = 0x123456) {
    // The generator is made anew in each call, so equal arguments give equal rounds. `today`
    // counts from kDay0, like the days of the scripts.
    Random random{seed};
    return round_compose(model_of(s.answers), kDay0 + today, tasks, random);
}

TEST(RoundTargets, EachTargetTakesItsThreePlacesAmongKnownFacts) {
    const PracticeRound r = compose(two_gaps(), 3);
    ASSERT_EQ(r.tasks.size(), 20U);
    EXPECT_FALSE(r.placement);
    // Between places 1 and 4 lie two other tasks, between 4 and 10 five. The second target runs
    // the same pattern two places later: 3, 6, 12.
    for (const std::size_t p : {1U, 4U, 10U}) EXPECT_EQ(name_at(r, p), "7 x 8") << p;
    for (const std::size_t p : {3U, 6U, 12U}) EXPECT_EQ(name_at(r, p), "6 x 7") << p;
    std::set<std::string> known;
    for (std::size_t p = 0; p < r.tasks.size(); ++p) {
        const RoundTask& t = r.tasks[p];
        const bool target = t.place == RoundPlace::target;
        EXPECT_EQ(target, p == 1 || p == 3 || p == 4 || p == 6 || p == 10 || p == 12) << p;
        // `repeat` marks the second and third showing of a target; the first, in places 1 and 3,
        // is not a repeat.
        EXPECT_EQ(t.repeat, p == 4 || p == 6 || p == 10 || p == 12) << p;
        if (!target) known.insert(fact_name(t.fact));
    }
    // 20 tasks less 2 x 3 target places leave 14, and 14 names in the set mean that no known fact
    // came twice.
    EXPECT_EQ(known.size(), 14U);  // distinct, and neither target among them
    EXPECT_EQ(known.count("7 x 8") + known.count("6 x 7"), 0U);
}

TEST(RoundTargets, WeakestFirstThenVerySlowSlowAndNotYetAsked) {
    // 8 x 8 wrong, 3 x 9 at 8 s, 4 x 9 at 4 s, 2 x 7 and 9 x 9 never asked;
    // each case leaves out the weakest of the one before.
    struct Case {
        Pairs present;
        const char* first;
        const char* second;
    };
    // Read downwards, each case turns the weakest fact of the one before into a quick, right one,
    // so its second target moves up to first.
    const Case cases[] = {
        {{{8, 8}, {3, 9}, {4, 9}}, "8 x 8", "3 x 9"},
        {{{3, 9}, {4, 9}}, "3 x 9", "4 x 9"},
        {{{4, 9}}, "4 x 9", "2 x 7"},
        {{}, "2 x 7", "9 x 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // The pair is compared as written, so `present` must name a fact in the same order as the
        // calls below.
        const auto has = [&c](int a, int b) {
            return std::find(c.present.begin(), c.present.end(), std::pair(a, b)) !=
                   c.present.end();
        };
        HistoryScript s;
        for (int day = 0; day < 3; ++day) {
            script_run(s, day, 800, 'M', 3);
            // All five special facts are left out here. 2 x 7 and 9 x 9 get no answer later
            // either, which keeps them untried; with 34 of 36 facts tried the round is still no
            // placement round.
            script_all_times(s, 1200, {{8, 8}, {3, 9}, {4, 9}, {2, 7}, {9, 9}});
            if (has(8, 8)) script_wrong(s, 8, 8, 1200);
            script_right(s, 8, 8, 1200);
            script_right(s, 3, 9, has(3, 9) ? 8000 : 1200);
            script_right(s, 4, 9, has(4, 9) ? 4000 : 1200);
        }
        const PracticeRound r = compose(s, 3);
        EXPECT_EQ(name_at(r, 1), c.first);
        EXPECT_EQ(name_at(r, 3), c.second);
    }
}

TEST(RoundSizes, KnownFactsKeepAtLeastSeventyPercent) {
    // Pairs of asked and given size: 5 is raised to 10 and 99 lowered to 40, anything between is
    // kept.
    const std::pair<int, int> cases[] = {{5, 10},  {10, 10}, {15, 15}, {19, 19},
                                         {20, 20}, {33, 33}, {40, 40}, {99, 40}};
    const HistoryScript s = two_gaps();
    for (const auto& [asked, size] : cases) {
        SCOPED_TRACE(asked);
        const PracticeRound r = compose(s, 3, asked);
        ASSERT_EQ(r.tasks.size(), static_cast<std::size_t>(size));
        // A target takes three places. At 20 tasks two targets leave 14 known, exactly 70 percent;
        // at 19 they would leave 13, about 68, so there is one target below 20.
        const int targets = size >= 20 ? 2 : 1;
        EXPECT_EQ(count_place(r, RoundPlace::target), 3 * targets);
        // Multiplied out to stay in whole numbers: for size 10, 7 known facts give 70 >= 70.
        EXPECT_GE(count_place(r, RoundPlace::known) * 10, size * 7);
        // Each target: at its place, after two other tasks, after five more.
        for (int t = 0; t < targets; ++t) {
            std::vector<std::size_t> shown;
            for (std::size_t p = 0; p < r.tasks.size(); ++p)
                if (r.tasks[p].place == RoundPlace::target &&
                    fact_name(r.tasks[p].fact) == (t == 0 ? "7 x 8" : "6 x 7"))
                    shown.push_back(p);
            // Must hold before the two distances are read, as they index `shown` up to 2.
            ASSERT_EQ(shown.size(), 3U);
            EXPECT_EQ(shown[1] - shown[0], 3U);
            EXPECT_EQ(shown[2] - shown[1], 6U);
        }
    }
}

TEST(RoundKnown, DueFactsFirstLongestDueFirstThenGesichertSeenLongestAgo) {
    // 2 x 3 tried on day 0 only (due on day 1), 2 x 4 on day 1 only (due on
    // day 2), 3 x 3 and 3 x 4 gesichert on days 0 to 2, the rest gesichert
    // on days 0 to 3; 7 x 8 and 6 x 7 wrong every day.
    HistoryScript s;
    const Pairs apart = {{2, 3}, {2, 4}, {3, 3}, {3, 4}, {6, 7}, {7, 8}};
    // The round is put together for day 4, so 2 x 3 is three days overdue and 2 x 4 two.
    for (int day = 0; day < 4; ++day) {
        script_run(s, day, 800, 'M', 3);
        script_all_times(s, 1200, apart);
        if (day == 0) script_right(s, 2, 3, 1200);
        if (day == 1) script_right(s, 2, 4, 1200);
        if (day < 3) script_right(s, 3, 3, 1200);
        if (day < 3) script_right(s, 3, 4, 1200);
        // Wrong every day, these two take the target places and stay out of the known facts whose
        // order is checked.
        script_wrong(s, 7, 8, 3000);
        script_wrong(s, 6, 7, 3000);
    }
    const PracticeRound r = compose(s, 4);
    // Collects the known facts in the order of the round, passing over the target places between
    // them.
    std::vector<std::string> known;
    for (const RoundTask& t : r.tasks)
        if (t.place == RoundPlace::known) known.push_back(fact_name(t.fact));
    ASSERT_GE(known.size(), 5U);
    EXPECT_EQ(known[0], "2 x 3");
    EXPECT_EQ(known[1], "2 x 4");
    // Last seen on day 2, 3 x 3 and 3 x 4 come before 2 x 2, which was seen on day 3.
    EXPECT_EQ(known[2], "3 x 3");
    EXPECT_EQ(known[3], "3 x 4");
    EXPECT_EQ(known[4], "2 x 2");  // then by ease among those seen on day 3
}

TEST(RoundKnown, WhenKnownFactsRunOutTheOthersFollowThenTheListStartsAgain) {
    // Every fact slow (4 s): none is known. 7 x 8 and 6 x 7 fell back on
    // three days, and 9 x 9 too.
    HistoryScript s;
    for (int day = 0; day < 6; ++day) {
        script_run(s, day, 800, 'M', 3);
        for (const auto& [a, b] : Pairs{{7, 8}, {6, 7}, {9, 9}}) {
            // Right on days 0, 2 and 4, wrong on days 1, 3 and 5: each wrong answer throws the
            // fact back after a success, three times in all.
            if (day % 2 == 0) script_right(s, a, b, 1000);
            if (day % 2 == 1) script_wrong(s, a, b, 1000);
        }
        script_all_times(s, 4000, {{7, 8}, {6, 7}, {9, 9}});
    }
    const PupilModel m = model_of(s.answers);
    // Makes sure the script gives what the test builds on: without three such facts, the 33
    // expected below would not follow.
    ASSERT_EQ(model_hartnaeckig(m).size(), 3U);
    Random random{1};
    const PracticeRound r = round_compose(m, kDay0 + 6, 40, random);
    ASSERT_EQ(r.tasks.size(), 40U);
    std::set<std::string> facts;
    for (const RoundTask& t : r.tasks) {
        EXPECT_NE(fact_name(t.fact), "7 x 8");
        EXPECT_NE(fact_name(t.fact), "6 x 7");
        EXPECT_NE(fact_name(t.fact), "9 x 9");
        facts.insert(fact_name(t.fact));
    }
    // 36 multiplication facts less the three left out. 40 places for 33 facts can be filled only
    // by asking some again, and none of the 33 may be missing.
    EXPECT_EQ(facts.size(), 33U);
}

TEST(RoundTargets, AHartnaeckigFactIsNoTargetAndNotPutUp) {
    HistoryScript s;
    for (int day = 0; day < 6; ++day) {
        script_run(s, day, 800, 'M', 3);
        script_all_times(s, 1200, {{7, 8}, {6, 7}});
        if (day % 2 == 0) script_right(s, 7, 8, 1000);
        if (day % 2 == 1) script_wrong(s, 7, 8, 1000);
        // Right but at 8 s, so 6 x 7 is weak without ever falling back, and remains a possible
        // target.
        script_right(s, 6, 7, 8000);
    }
    const PupilModel m = model_of(s.answers);
    ASSERT_EQ(model_hartnaeckig(m).size(), 1U);
    EXPECT_EQ(fact_name(model_hartnaeckig(m)[0]), "7 x 8");
    EXPECT_EQ(fact_name(model_weakest(m)[0].fact), "7 x 8");  // the report still lists it
    Random random{7};
    const PracticeRound r = round_compose(m, kDay0 + 6, 20, random);
    ASSERT_EQ(r.tasks.size(), 20U);
    EXPECT_EQ(name_at(r, 1), "6 x 7");
    // A round of 20 has room for two targets, but the other facts are quick and right and none is
    // untried, so one target with its three places is all there is.
    EXPECT_EQ(count_place(r, RoundPlace::target), 3);  // no second target is weak
    for (const RoundTask& t : r.tasks) EXPECT_NE(fact_name(t.fact), "7 x 8");
}

TEST(RoundTargets, ADivisionTargetWaitsForItsMultiplicationFact) {
    // 21 : 7 wrong on three days, 24 : 6 once; 3 x 7 wrong on the last day
    // (box 0), or right as the rest (box 3).
    for (const bool pair_known : {false, true}) {
        SCOPED_TRACE(pair_known);
        HistoryScript s;
        for (int day = 0; day < 3; ++day) {
            script_run(s, day, 800, 'M', 3);
            script_all_times(s, 1200, {{3, 7}});
            // The right answer that follows on the same day does not make up for this one: 3 x 7
            // still counts as box 0.
            if (day == 2 && !pair_known) script_wrong(s, 3, 7, 1200);
            script_right(s, 3, 7, 1200);
            script_run(s, day, 900, 'T', 3);
            script_wrong(s, 21, 7, 3000);
            // 24 : 6 is the control: its partner 4 x 6 is known in both cases, so it may be a
            // target each time.
            if (day == 2) script_wrong(s, 24, 6, 3000);
            // Also gives 24 : 6 its right answer after the wrong one; just 21 : 7 is left out and
            // answered on its own.
            script_all_divide(s, 1200, {{21, 7}});
            script_right(s, 21, 7, 3000);
        }
        const PracticeRound r = compose(s, 3);
        std::set<std::string> targets;
        for (const RoundTask& t : r.tasks)
            if (t.place == RoundPlace::target) targets.insert(fact_name(t.fact));
        if (pair_known) {
            EXPECT_EQ(name_at(r, 1), "21 : 7");
            EXPECT_EQ(name_at(r, 3), "24 : 6");
        } else {
            // 3 x 7 takes the place of 21 : 7, which has to wait. The set compares which facts are
            // targets, not their order.
            EXPECT_EQ(targets, (std::set<std::string>{"3 x 7", "24 : 6"}));
        }
    }
}

TEST(RoundOperations, FactsComeFromTheOperationsMet) {
    struct Case {
        const char* name;
        bool times;
        bool divide;
    };
    const Case cases[] = {
        {"multiplication only", true, false},
        {"division only", false, true},
        {"both", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryScript s;
        for (int day = 0; day < 3; ++day) {
            script_run(s, day, 800, 'M', 3);
            if (c.times) script_all_times(s, 1200);
            // Starting a run adds no answer, so with `divide` false the history holds no trace of
            // division.
            script_run(s, day, 900, 'T', 3);
            if (c.divide) script_all_divide(s, 1200);
        }
        // 40 tasks are more than the 36 multiplication facts, so the first case also shows that a
        // shortage is not filled with division.
        const PracticeRound r = compose(s, 3, 40);
        ASSERT_EQ(r.tasks.size(), 40U);
        bool saw_times = false;
        bool saw_divide = false;
        for (const RoundTask& t : r.tasks) {
            (t.fact.operation == Operation::times ? saw_times : saw_divide) = true;
            if (t.fact.operation == Operation::divide) {
                // In a division fact `a` is the divisor and `b` the quotient: 21 : 7 has a = 7 and
                // b = 3, is shown with 21 first and 7 second.
                EXPECT_EQ(t.first, t.fact.a * t.fact.b);
                EXPECT_EQ(t.second, t.fact.a);
            }
        }
        EXPECT_EQ(saw_times, c.times);
        EXPECT_EQ(saw_divide, c.divide);
    }
}

TEST(RoundPlacement, LittleHistoryGivesFactsNotYetAnsweredOnceEach) {
    struct Case {
        const char* name;
        int times_tried;   // of 36, easiest last
        int divide_tried;  // of 64
        bool placement;
        std::size_t size;
    };
    // The cases sit on both sides of one half: 17 and 18 of 36, 49 and 50 of 100. Once both
    // operations are met, their facts are counted together.
    const Case cases[] = {
        {"no history: multiplication", 0, 0, true, 20},
        {"17 of 36 tried", 17, 0, true, 20},
        {"18 of 36 tried", 18, 0, false, 20},
        {"31 of 64 division facts", 0, 31, true, 20},
        {"49 of 100 facts", 20, 29, true, 20},
        {"50 of 100 facts", 20, 30, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryScript s;
        script_run(s, 0, 800, 'M', 3);
        // Facts are tried from the highest id down, so the untried ones are those with the low
        // ids, beginning with 2 x 2.
        for (int id = kTimesFacts - 1; id >= kTimesFacts - c.times_tried; --id) {
            const Fact f = fact_of_id(id);
            script_right(s, f.a, f.b, 1500);
        }
        script_run(s, 0, 900, 'T', 3);
        // Division ids follow the multiplication ids, so counting down from kFacts - 1 stays
        // within division for up to 64 facts.
        for (int id = kFacts - 1; id >= kFacts - c.divide_tried; --id) {
            const Fact f = fact_of_id(id);
            script_right(s, f.a * f.b, f.a, 1500);
        }
        const PupilModel m = model_of(s.answers);
        Random random{3};
        const PracticeRound r = round_compose(m, kDay0 + 1, 20, random);
        EXPECT_EQ(r.placement, c.placement);
        EXPECT_EQ(r.tasks.size(), c.size);
        // What follows holds for placement rounds alone; the other cases end with the check of the
        // size.
        if (!c.placement) continue;
        // Untried facts first, then (17 of 36) one seen before.
        const int untried = (c.divide_tried == 0 || c.times_tried > 0 ? 36 - c.times_tried : 0) +
                            (c.divide_tried > 0 ? 64 - c.divide_tried : 0);
        std::set<int> facts;
        for (const RoundTask& t : r.tasks) {
            EXPECT_EQ(t.place, RoundPlace::placement);
            EXPECT_FALSE(t.repeat);
            // As no fact comes twice, the size of the set is the place of the task. With 17 of 36
            // tried, 19 are untried: places 0 to 18 must have no tries and place 19 must have
            // some.
            const bool first_ones = static_cast<int>(facts.size()) < untried;
            EXPECT_EQ(model_fact(m, t.fact).tries == 0, first_ones) << fact_name(t.fact);
            facts.insert(fact_id(t.fact));
            // Also true without any history, where a pupil starts with multiplication.
            const bool times_only = c.divide_tried == 0;
            const bool divide_only = c.times_tried == 0 && c.divide_tried > 0;
            if (times_only || divide_only) {
                EXPECT_EQ(t.fact.operation, times_only ? Operation::times : Operation::divide);
            }
        }
        EXPECT_EQ(facts.size(), r.tasks.size());
        if (c.times_tried == 0 && c.divide_tried == 0) {
            EXPECT_EQ(name_at(r, 0), "2 x 2");
        }
    }
}

TEST(RoundPlacement, FewerUntriedFactsThanPlacesAreFollowedByThoseSeenLongestAgo) {
    HistoryScript s;
    // A day for each fact makes the order of last seen the order of the ids, so the expected
    // places can be given as ids.
    for (int id = 0; id < 17; ++id) {
        script_run(s, id, 800, 'M', 3);  // fact `id` on day `id`
        const Fact f = fact_of_id(id);
        script_right(s, f.a, f.b, 1500);
    }
    const PracticeRound r = compose(s, 20, 40);
    ASSERT_TRUE(r.placement);
    // 40 were asked for, but a placement round does not start its list again, so it ends with the
    // facts.
    ASSERT_EQ(r.tasks.size(), 36U);  // every multiplication fact once
    // The 19 untried facts fill places 0 to 18; then come ids 0 to 16, from day 0 to day 16, in
    // places 19 to 35.
    EXPECT_EQ(fact_id(r.tasks[19].fact), 0);
    EXPECT_EQ(fact_id(r.tasks[20].fact), 1);
    EXPECT_EQ(fact_id(r.tasks[35].fact), 16);
}

TEST(RoundFactors, DrawnAtRandomAndTheSameForTheSameGenerator) {
    const HistoryScript s = two_gaps();
    const PupilModel m = model_of(s.answers);
    Random a{0x4711};
    Random b{0x4711};
    const PracticeRound x = round_compose(m, kDay0 + 3, 40, a);
    const PracticeRound y = round_compose(m, kDay0 + 3, 40, b);
    // Equal states show that both rounds drew equally often, so whatever is drawn next would agree
    // too.
    EXPECT_EQ(a.state, b.state);
    int swapped = 0;
    int kept = 0;
    for (std::size_t i = 0; i < x.tasks.size(); ++i) {
        const RoundTask& t = x.tasks[i];
        EXPECT_EQ(t.first, y.tasks[i].first);
        EXPECT_EQ(t.second, y.tasks[i].second);
        // Holds because two_gaps has multiplication answers alone; a division task would have its
        // product in `first`.
        EXPECT_EQ(std::min(t.first, t.second), t.fact.a);
        EXPECT_EQ(std::max(t.first, t.second), t.fact.b);
        // With equal factors a swap can't be seen, so squares count for neither side.
        if (t.fact.a == t.fact.b) continue;
        (t.first == t.fact.a ? kept : swapped) += 1;
    }
    // A loose bound, enough to show that both orders occur; the fixed seed gives the same counts
    // in every run.
    EXPECT_GT(swapped, 5);
    EXPECT_GT(kept, 5);
}

}  // namespace
}  // namespace zolm::learning
