// Clock reading, date and time texts, and the random generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "text/clock.hpp"
#include "text/random.hpp"

namespace zolm {
namespace {

TEST(Clock, SecondsSinceMidnightInSinglePrecision) {
    EXPECT_EQ(clock_seconds({1993, 6, 15, 0, 0, 0, 0}), 0.0f);
    EXPECT_EQ(clock_seconds({1993, 6, 15, 10, 5, 7, 25}), static_cast<float>(36307.25));
    EXPECT_EQ(clock_seconds({1993, 6, 15, 23, 59, 59, 99}), static_cast<float>(86399.99));
    // Just after midnight is smaller than just before it.
    EXPECT_LT(clock_seconds({1993, 6, 16, 0, 0, 0, 1}),
              clock_seconds({1993, 6, 15, 23, 59, 59, 99}));
}

TEST(Clock, DateTextIsDayFirst) {
    EXPECT_EQ(date_dotted_text({1993, 6, 15, 10, 5, 7, 0}), "15.06.1993");
    EXPECT_EQ(date_dotted_text({2026, 12, 3, 0, 0, 0, 0}), "03.12.2026");
}

TEST(Clock, TimeTextRoundsToTheNearestSecondWithoutWrapping) {
    struct Case {
        LocalTime t;
        const char* text;
    };
    for (const Case& c : {Case{{1993, 6, 15, 10, 5, 7, 0}, "10:05:07"},
                          Case{{1993, 6, 15, 10, 5, 7, 49}, "10:05:07"},
                          Case{{1993, 6, 15, 10, 5, 7, 50}, "10:05:08"},
                          Case{{1993, 6, 15, 9, 59, 59, 50}, "10:00:00"},
                          Case{{1993, 6, 15, 23, 59, 59, 50}, "24:00:00"},
                          Case{{1993, 6, 15, 0, 0, 0, 0}, "00:00:00"}})
        EXPECT_EQ(time_text(c.t), c.text);
}

TEST(Random, DrawsAreMultiplesOfTwoToTheMinus24BelowOne) {
    Random r;
    for (int i = 0; i < 1000; ++i) {
        const float d = random_draw(r);
        ASSERT_GE(d, 0.0f);
        ASSERT_LT(d, 1.0f);
        ASSERT_EQ(d * 16777216.0f, static_cast<float>(r.state));
    }
}

TEST(Random, FullPeriodModulo2To24) {
    Random r;
    const std::uint32_t start = r.state;
    std::uint32_t steps = 0;
    do {
        random_draw(r);
        ++steps;
    } while (r.state != start && steps <= (1u << 24));
    EXPECT_EQ(steps, 1u << 24);
}

TEST(Random, ReseedReplacesTheUpperSixteenBitsAndKeepsTheLowEight) {
    Random r;
    r.state = 0xABCDEF;
    random_reseed(r, 36307.25);
    const auto bits = std::bit_cast<std::uint64_t>(36307.25);
    const auto upper = static_cast<std::uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFF);
    EXPECT_EQ(r.state, (upper << 8) | 0xEF);
}

TEST(Random, SameSeedBeforeEach256DrawsGives256DifferentValues) {
    Random r;
    std::set<float> seen;
    for (int i = 0; i < 256; ++i) {
        random_reseed(r, 40000.5f);
        seen.insert(random_draw(r));
    }
    EXPECT_EQ(seen.size(), 256u);
}

TEST(Random, AStillClockReachesEveryTaskOfEachSetSize) {
    // Whatever the clock reading, reseeding with it before every draw
    // reaches every task index within 256 draws, so the last unsolved task
    // never waits for the clock to move. The 256 reachable states of any
    // seed are those of seed 0 shifted, so checking the largest gap between
    // them covers every seed at once.
    std::vector<std::uint32_t> states;
    for (std::uint32_t low = 0; low < 256; ++low)
        states.push_back((kRandomMultiplier * low + kRandomIncrement) & 0xFFFFFF);
    std::sort(states.begin(), states.end());
    std::uint32_t widest = (states.front() + (1u << 24)) - states.back();
    for (std::size_t i = 1; i < states.size(); ++i)
        widest = std::max(widest, states[i] - states[i - 1]);
    EXPECT_LE(widest, (1u << 24) / 64);

    // And directly, for a spread of clock readings and every set size.
    for (float seed : {0.0f, 0.05f, 36307.25f, 43200.0f, 86399.99f}) {
        for (int n : {32, 36, 64}) {
            Random r;
            std::set<int> hit;
            for (int i = 0; i < 256; ++i) {
                random_reseed(r, seed);
                hit.insert(random_pick(r, n));
            }
            EXPECT_EQ(static_cast<int>(hit.size()), n) << seed << " " << n;
            EXPECT_EQ(*hit.begin(), 1);
            EXPECT_EQ(*hit.rbegin(), n);
        }
    }
}

}  // namespace
}  // namespace zolm
