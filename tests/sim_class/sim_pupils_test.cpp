// The pupils of the simulated class: the kinds and their starting
// knowledge, easy facts known better than hard ones, a class that forgets
// faster, chronic gaps, and a pupil made from its seed alone.
#include "sim_class/sim_pupils.hpp"

#include <gtest/gtest.h>

namespace zolm::sim {
namespace {

const int k6x7 = sim_fact_id({false, 6, 7});

TEST(SimPupils, StrongPupilsKnowMoreThanWeakOnesAndEasyFactsMoreThanHardOnes) {
    const ClassSetting base{"base", 0};
    // The two settings differ in their number alone, 0 against 0.04, and the larger one must lower
    // the knowledge of the class.
    const ClassSetting forgetful{"faster", 0.04};
    double by_kind[kPupilKinds] = {};
    double by_difficulty[3] = {};
    int of_difficulty[3] = {};
    double forgetful_sum = 0;
    int gaps = 0;
    constexpr int kPupils = 60;
    for (int i = 0; i < kPupils; ++i) {
        const SimPupil p = pupil_make(i, base, 11);
        // Kinds are dealt out in turn by pupil number. With three kinds, 60 pupils give 20 of
        // each, so the sums by kind compare without dividing.
        EXPECT_EQ(static_cast<int>(p.kind), i % kPupilKinds);
        gaps += p.gaps ? 1 : 0;
        for (int id = 0; id < kTimesFacts; ++id) {
            const double chance = memory_fluent_chance(p.memory, id);
            by_kind[i % kPupilKinds] += chance;
            const int difficulty = fact_difficulty(sim_fact_of(id));
            by_difficulty[difficulty] += chance;
            // The difficulties don't have to hold equally many facts, so their sums are turned
            // into averages before they are compared.
            ++of_difficulty[difficulty];
        }
        // Same number and same seed as `p`, so the comparison is between the same pupils under
        // another setting, not between two random classes.
        const SimPupil f = pupil_make(i, forgetful, 11);
        for (int id = 0; id < kTimesFacts; ++id)
            forgetful_sum += memory_fluent_chance(f.memory, id);
    }
    EXPECT_GT(by_kind[0], by_kind[1]);
    EXPECT_GT(by_kind[1], by_kind[2]);
    EXPECT_GT(by_difficulty[0] / of_difficulty[0], by_difficulty[1] / of_difficulty[1]);
    EXPECT_GT(by_difficulty[1] / of_difficulty[1], by_difficulty[2] / of_difficulty[2]);
    EXPECT_LT(forgetful_sum, by_kind[0] + by_kind[1] + by_kind[2]);
    // Of 60 pupils, between 11 and 29 may have gaps.
    EXPECT_GT(gaps, kPupils / 6);
    EXPECT_LT(gaps, kPupils / 2);
}

TEST(SimPupils, APupilIsMadeFromItsSeedAlone) {
    const ClassSetting base{"base", 0};
    const SimPupil a = pupil_make(4, base, 99);
    const SimPupil b = pupil_make(4, base, 99);
    const SimPupil c = pupil_make(4, base, 100);
    for (int id = 0; id < kFacts; ++id)
        EXPECT_EQ(a.memory.facts[static_cast<std::size_t>(id)].traces.size(),
                  b.memory.facts[static_cast<std::size_t>(id)].traces.size());
    EXPECT_DOUBLE_EQ(memory_activation(a.memory, k6x7, 0), memory_activation(b.memory, k6x7, 0));
    // Two pupils without any trace of 6 x 7 would both read the floor value and fail here, so this
    // seed pair also relies on the fact having been met.
    EXPECT_NE(memory_activation(a.memory, k6x7, 0), memory_activation(c.memory, k6x7, 0));
}

TEST(SimPupils, AChronicGapDecaysFasterThanThePupilsOtherFacts) {
    const ClassSetting base{"base", 0};
    for (int i = 0; i < 30; ++i) {
        const SimPupil p = pupil_make(i, base, 5);
        if (!p.gaps) continue;
        int fast = 0;
        for (int id = 0; id < kTimesFacts; ++id) {
            const double a = p.memory.facts[static_cast<std::size_t>(id)].decay_intercept;
            // Half the shift is the dividing line between ordinary facts and gaps. The base
            // setting adds nothing to the decay, so the intercept of the kind serves as the
            // reference.
            if (a > kind_params(p.kind).decay_intercept + kGapDecayShift / 2) {
                ++fast;
                // Gaps must not fall on facts of the easiest class, 0.
                EXPECT_GT(fact_difficulty(sim_fact_of(id)), 0);
            }
        }
        EXPECT_EQ(fast, kGapFacts) << "pupil " << i;
        // The first pupil with gaps settles the test; the failure below is reached only when none
        // of the 30 has any.
        return;
    }
    FAIL() << "no pupil with gaps among 30";
}

}  // namespace
}  // namespace zolm::sim
