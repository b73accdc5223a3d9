// A pupil over simulated days: three days of multiplication set 3 with two
// gaps, wrong at the first try each day (hartnäckig), then one practice
// round a day, each put together from the history so far and answered by a
// pupil who learns a fact after seeing it put up twice and knows every
// division whose multiplication she knows. The gaps move from box 0 to
// gesichert and leave hartnäckig; what was gesichert stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "learning/history_script.hpp"
#include "learning/practice_round.hpp"

namespace zolm::learning {
namespace {

using test::HistoryScript;
using test::kDay0;
using test::script_all_times;
using test::script_answer;
using test::script_right;
using test::script_run;
using test::times_record;

bool is_gap(const Fact& f) {
    return f.operation == Operation::times && ((f.a == 6 && f.b == 7) || (f.a == 7 && f.b == 8));
}

TEST(SimulatedPupil, TwoGapsBecomeGesichertThroughPracticeRoundsWhileTheRestStays) {
    HistoryScript s;
    for (int day = 0; day < 3; ++day) {
        script_run(s, day, 800, 'M', 3);
        script_answer(s, 7, 8, 54, 4000);
        script_answer(s, 6, 7, 48, 4000);
        script_all_times(s, 1300, {{6, 7}, {7, 8}});
        script_right(s, 8, 7, 7000);  // come back later in the run
        script_right(s, 7, 6, 7000);
    }
    const PupilModel before = model_of(s.answers);
    ASSERT_EQ(before.gesichert, kTimesFacts - 2);
    ASSERT_EQ(times_record(before, 7, 8).box, 0);
    ASSERT_EQ(fact_band(times_record(before, 6, 7)), Band::unsure);
    ASSERT_EQ(model_hartnaeckig(before).size(), 2U);

    std::map<int, int> shown;  // by fact: how often put up in a round
    std::map<int, int> gesichert_on;
    for (int day = 3; day < 15; ++day) {
        const PupilModel m = model_of(s.answers);
        Random random{static_cast<std::uint32_t>(day * 977)};
        const PracticeRound round = round_compose(m, kDay0 + day, kRules.round_tasks, random);
        ASSERT_EQ(round.tasks.size(), static_cast<std::size_t>(kRules.round_tasks));
        for (const RoundTask& t : round.tasks) {
            // While hartnäckig, each gap is in every round, with its way.
            if (!fact_hartnaeckig(model_fact(m, t.fact))) continue;
            EXPECT_TRUE(is_gap(t.fact)) << fact_name(t.fact);
            EXPECT_FALSE(t.way.empty());
        }
        for (const Fact& gap : model_hartnaeckig(m)) {
            if (!fact_due(model_fact(m, gap), kDay0 + day)) continue;
            EXPECT_TRUE(
                std::any_of(round.tasks.begin(), round.tasks.end(),
                            [&gap](const RoundTask& t) { return fact_id(t.fact) == fact_id(gap); }))
                << fact_name(gap) << " on day " << day;
        }

        script_run(s, day, 1500, 'U', 0);
        for (const RoundTask& t : round.tasks) {
            const int answer = fact_answer(t.fact);
            const bool divide = t.fact.operation == Operation::divide;
            if (is_gap(t.fact) && ++shown[fact_id(t.fact)] <= 2) {
                script_answer(s, t.first, t.second, answer + 10, 2500);
                script_answer(s, t.first, t.second, answer, 3000);  // asked again later
            } else {
                script_answer(s, t.first, t.second, answer, is_gap(t.fact) ? 1600 : 1300, divide);
            }
        }

        const PupilModel after = model_of(s.answers);
        for (int id = 0; id < kTimesFacts; ++id) {
            const Fact f = fact_of_id(id);
            const FactRecord& r = after.facts[static_cast<std::size_t>(id)];
            if (!is_gap(f)) {
                EXPECT_TRUE(fact_gesichert_on(r, kDay0 + day)) << fact_name(f) << " on day " << day;
            } else if (fact_gesichert(r) && gesichert_on.count(id) == 0) {
                gesichert_on[id] = day;
            }
        }
    }
    const PupilModel end = model_of(s.answers);
    EXPECT_TRUE(model_hartnaeckig(end).empty());
    EXPECT_EQ(model_gesichert_count(end, kDay0 + 14, Operation::times), kTimesFacts);
    EXPECT_GT(model_gesichert_count(end, kDay0 + 14, Operation::divide), 0);
    EXPECT_EQ(model_gesichert_on(end, kDay0 + 2), kTimesFacts - 2);
    ASSERT_EQ(gesichert_on.size(), 2U);
    for (const auto& [id, day] : gesichert_on) {
        EXPECT_LE(day, 10) << fact_name(fact_of_id(id));
        EXPECT_GE(times_record(end, fact_of_id(id).a, fact_of_id(id).b).box, kRules.gesichert_box);
    }
}

}  // namespace
}  // namespace zolm::learning
