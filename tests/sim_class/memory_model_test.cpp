// The simulated class's memory model: the spacing effect (spaced study
// beats massed study at a later test), forgetting that a night slows
// down, the decay rule, recall and latency around the threshold, and
// divisions reached through their product.
#include "sim_class/memory_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace zolm::sim {
namespace {

constexpr double kDaySeconds = 24.0 * 3600.0;
// The braces hold whether the fact is a division, then the two factors. For a division the divisor
// comes first and the quotient second, so {true, 7, 6} would be 42 : 7 = 6.
const int k6x7 = sim_fact_id({false, 6, 7});
const int k42by6 = sim_fact_id({true, 6, 7});  // 42 : 6 = 7

// A pupil of default parameters who has never met a fact.
PupilMemory blank_pupil() {
    PupilMemory p;
    // The tests below compute their expected values from this 0.177, so a change here must be
    // carried over to them.
    for (FactMemory& f : p.facts) f.decay_intercept = 0.177;
    return p;
}

// Study fact `id` `times` times, `gap` seconds of session apart, or a
// real day apart with `daily`.
void study_series(PupilMemory& p, int id, int times, double gap, bool daily) {
    for (int i = 0; i < times; ++i) {
        // The pause comes before each study but the first, so the series ends at the moment of its
        // last study. Four studies with a gap of 20 from time 0 fall at 0, 20, 40 and 60. With
        // `daily` the gap is ignored.
        if (i > 0) daily ? memory_break(p, kDaySeconds) : memory_session(p, gap);
        memory_study(p, id, p.now);
    }
}

TEST(MemoryModel, FactNumbersTakeBothOrdersOfAProductAsOneFactAndEveryDivisionApart) {
    std::set<int> ids;
    for (int a = 2; a <= 9; ++a)
        for (int b = 2; b <= 9; ++b) {
            EXPECT_EQ(sim_fact_id({false, a, b}), sim_fact_id({false, b, a}));
            ids.insert(sim_fact_id({false, a, b}));
            ids.insert(sim_fact_id({true, a, b}));
        }
    // The 64 ordered pairs make 36 products, since a x b and b x a share a number, and 64
    // divisions: 100 facts. Together with the smallest and largest number, this size shows that
    // the numbers run from 0 without a hole, as indexing `facts` by them requires.
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kFacts));
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), kFacts - 1);
    // The round trip is checked from the number's side only: 7 x 6 and 6 x 7 share a number, so a
    // product's order of factors can't be recovered.
    for (int id = 0; id < kFacts; ++id) EXPECT_EQ(sim_fact_id(sim_fact_of(id)), id) << id;
    EXPECT_EQ(sim_fact_answer(sim_fact_of(k6x7)), 42);
    EXPECT_EQ(sim_fact_answer(sim_fact_of(k42by6)), 7);
    EXPECT_EQ(sim_fact_pair(k42by6), k6x7);
    EXPECT_EQ(sim_fact_pair(sim_fact_id({true, 7, 6})), k6x7);
}

TEST(MemoryModel, SpacedStudyBeatsMassedStudyAtATestAWeekAfterTheLast) {
    PupilMemory massed = blank_pupil();
    PupilMemory spaced = blank_pupil();
    study_series(massed, k6x7, 4, 20, false);
    study_series(spaced, k6x7, 4, 0, true);
    // Right after the last study the massed series is ahead ...
    memory_session(massed, 10);
    // Both pupils need some time after their last study, because a trace of age zero has no finite
    // ln(t^-a).
    memory_session(spaced, 10);
    EXPECT_GT(memory_activation(massed, k6x7, massed.now),
              memory_activation(spaced, k6x7, spaced.now));
    // ... a week later the spaced one is.
    memory_break(massed, 7 * kDaySeconds);
    memory_break(spaced, 7 * kDaySeconds);
    const double m_massed = memory_activation(massed, k6x7, massed.now);
    const double m_spaced = memory_activation(spaced, k6x7, spaced.now);
    // The margins ask for a clear gap, not just the right order: 0.2 in activation, then 20
    // percentage points in the chance of recall.
    EXPECT_GT(m_spaced, m_massed + 0.2);
    EXPECT_GT(memory_recall_chance(spaced.params, m_spaced),
              memory_recall_chance(massed.params, m_massed) + 0.2);
}

TEST(MemoryModel, ATraceLaidDownWhileTheFactIsActiveDecaysFaster) {
    PupilMemory p = blank_pupil();
    memory_study(p, k6x7, 0);
    // Taken before the second study, because that study's decay depends on the activation left by
    // the earlier trace alone. Here m = -0.177 * ln(5), about -0.285, so exp(m) is about 0.75.
    const double m = memory_activation(p, k6x7, 5);
    memory_study(p, k6x7, 5);
    const FactMemory& f = p.facts[static_cast<std::size_t>(k6x7)];
    ASSERT_EQ(f.traces.size(), 2U);
    // With no earlier trace to raise it, the first decay is the bare intercept.
    EXPECT_DOUBLE_EQ(f.traces[0].decay, 0.177);
    EXPECT_DOUBLE_EQ(f.traces[1].decay, p.params.decay_scale * std::exp(m) + 0.177);
    // One trace: m = ln(t^-a).
    EXPECT_NEAR(memory_activation(blank_pupil(), k6x7, 100), -20.0, 1e-9);
    // The fact without traces above gives the floor of -20 where ln(0) would be minus infinity.
    // One trace 100 seconds old gives -0.177 * 4.605, about -0.815.
    PupilMemory once = blank_pupil();
    memory_study(once, k6x7, 0);
    EXPECT_NEAR(memory_activation(once, k6x7, 100), -0.177 * std::log(100.0), 1e-12);
}

TEST(MemoryModel, ForgettingGoesOnOverABreakButANightCostsLessThanTheSameTimeInASession) {
    PupilMemory p = blank_pupil();
    study_series(p, k6x7, 3, 60, false);
    // Both copies start from the same three traces, so only the kind of time that passes can set
    // them apart.
    PupilMemory night = p;
    PupilMemory awake = p;
    memory_break(night, 16 * 3600.0);
    memory_session(awake, 16 * 3600.0);
    // One second on, because the last study lies exactly at p.now.
    const double m_now = memory_activation(p, k6x7, p.now + 1);
    const double m_night = memory_activation(night, k6x7, night.now);
    const double m_awake = memory_activation(awake, k6x7, awake.now);
    EXPECT_LT(m_night, m_now);
    EXPECT_LT(m_awake, m_night);
    // A week's break costs more than a night.
    memory_break(night, 7 * kDaySeconds);
    EXPECT_LT(memory_activation(night, k6x7, night.now), m_night);
}

TEST(MemoryModel, RecallIsEvenAtTheThresholdAndFasterTheMoreActive) {
    const MemoryParams q;
    EXPECT_DOUBLE_EQ(memory_recall_chance(q, q.threshold), 0.5);
    // Half a unit of activation to either side must move the chance from below 15 to above 85
    // percent, which bounds how flat the curve may become.
    EXPECT_GT(memory_recall_chance(q, q.threshold + 0.5), 0.85);
    EXPECT_LT(memory_recall_chance(q, q.threshold - 0.5), 0.15);
    // At activation 0 the latency factor is itself the recall time in seconds.
    EXPECT_DOUBLE_EQ(memory_recall_seconds(q, 0), q.latency_factor);
    EXPECT_LT(memory_recall_seconds(q, 1), memory_recall_seconds(q, 0));
}

TEST(MemoryModel, ADivisionIsReachedThroughItsProductSlowerThanTheProductItself) {
    PupilMemory p = blank_pupil();
    p.params.latency_factor = 1.2;
    // Neither the division nor its product has a trace yet, so both routes to the answer are
    // closed.
    EXPECT_LT(memory_fluent_chance(p, k42by6), 0.01);
    study_series(p, k6x7, 6, 0, true);
    memory_session(p, 60);
    const double product = memory_fluent_chance(p, k6x7);
    const double derived = memory_fluent_chance(p, k42by6);
    EXPECT_GT(product, 0.7);
    EXPECT_GT(derived, 0.1);
    // The detour must cost more than the chance of transfer alone, since deriving also takes time.
    EXPECT_LT(derived, product * p.params.transfer);
    // Its own traces make it faster than the way round.
    for (int i = 0; i < 6; ++i) {
        memory_break(p, kDaySeconds);
        memory_study(p, k42by6, p.now);
        // The product is practised too, so that the way round doesn't fade during these six
        // further days.
        memory_study(p, k6x7, p.now);
    }
    memory_session(p, 60);
    EXPECT_GT(memory_fluent_chance(p, k42by6), derived + 0.1);
}

TEST(MemoryModel, EveryAnswerIsAStudyEventAndAFactAskedAgainAfterItsFeedbackIsMostlyRecalled) {
    int recalled_again = 0;
    constexpr int kPupils = 200;
    for (int i = 0; i < kPupils; ++i) {
        PupilMemory p = blank_pupil();
        // Without working out, a fact that has no traces can't be answered correctly, which makes
        // the first answer wrong for every seed.
        p.params.work_out = 0;
        SimRandom r{static_cast<std::uint64_t>(i)};
        const SimAnswer wrong = memory_answer(p, k6x7, r);
        ASSERT_FALSE(wrong.right);
        ASSERT_FALSE(wrong.recalled);
        const FactMemory& f = p.facts[static_cast<std::size_t>(k6x7)];
        ASSERT_EQ(f.traces.size(), 1U);
        // The question starts at 0, and the trace is dated to the end of the answer, not to its
        // start.
        EXPECT_DOUBLE_EQ(f.traces[0].at, wrong.seconds);
        // Asked again at once, after two seconds of feedback.
        p.now = wrong.seconds + 2;
        const SimAnswer again = memory_answer(p, k6x7, r);
        ASSERT_EQ(f.traces.size(), 2U);
        if (again.right && again.recalled) ++recalled_again;
    }
    // Recall stays random, so the test counts over 200 seeds and asks for more than 160.
    EXPECT_GT(recalled_again, kPupils * 8 / 10);
}

TEST(MemoryModel, ADivisionAnsweredThroughItsProductIsPracticeOfBoth) {
    PupilMemory p = blank_pupil();
    // Certain transfer takes one chance out of the route; the fixed seed below makes the remaining
    // draws repeatable.
    p.params.transfer = 1;
    for (int i = 0; i < 5; ++i) {
        memory_study(p, k6x7, p.now);
        memory_session(p, 1);
    }
    SimRandom r{3};
    const SimAnswer a = memory_answer(p, k42by6, r);
    EXPECT_TRUE(a.right);
    EXPECT_TRUE(a.recalled);
    EXPECT_GT(a.seconds, p.params.motor_seconds + p.params.derive_seconds);
    EXPECT_EQ(p.facts[static_cast<std::size_t>(k42by6)].traces.size(), 1U);
    // Five studies plus the one that came from answering the division.
    EXPECT_EQ(p.facts[static_cast<std::size_t>(k6x7)].traces.size(), 6U);
}

}  // namespace
}  // namespace zolm::sim
