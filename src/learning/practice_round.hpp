// A practice round: the tasks of one round put together from what a pupil
// knows, a few weak facts rehearsed among many known ones.
//
// - Facts come only from the operations the pupil has answered tasks of;
//   with no history at all, from multiplication.
// - With fewer than half of those facts ever tried, the round is a
//   placement round: facts not yet tried, easy ones first, then tried facts
//   seen longest ago; each once, so that a round can be shorter than asked
//   when the operations have fewer facts.
// - Otherwise up to two target facts (one in a round under 20 tasks, so
//   that known facts keep at least 70 % of the places): the weakest by
//   `fact_weaker` among "unsicher", "sehr langsam", "langsam" and not yet
//   tried, never a "hartnäckig" one, a division fact only when its
//   multiplication fact is in box 1 or more. Each is put up three times:
//   at its place, again after two other tasks and again after five more.
//   The first target's place is the 2nd task, the second target's the 4th
//   (the 1st when a round of one target has no room before it).
// - Every other place goes to a known fact ("sicher" or "fast sicher"):
//   those due for review first, the longest due first, then gesichert ones
//   seen longest ago, then the others seen longest ago. When known facts
//   run out, the other facts follow (tried ones seen longest ago, then
//   untried ones, easy first); when all run out, the list starts again.
//   "hartnäckig" facts are never put up.
// - The factors of a multiplication task are put up in random order, one
//   draw of the generator each.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "learning/pupil_model.hpp"
#include "text/random.hpp"

namespace zolm::learning {

inline constexpr int kRoundTasks = 20;
inline constexpr int kRoundTasksMin = 10;
inline constexpr int kRoundTasksMax = 40;
inline constexpr int kTargetSpan = 10;  // a target's three places span ten tasks

// What a place of the round is for.
enum class RoundPlace : std::uint8_t { target, known, placement };

struct RoundTask {
    Fact fact;
    std::uint8_t first = 2;  // as put up: first x second, or product : divisor
    std::uint8_t second = 2;
    RoundPlace place = RoundPlace::known;
    bool repeat = false;  // a target's second or third place
};

struct PracticeRound {
    bool placement = false;
    std::vector<RoundTask> tasks;  // in the order put up
};

// The round of `tasks` places (clamped to 10 to 40) for the pupil of `m` on
// `today`, drawing the factors' order from `random`.
PracticeRound round_compose(const PupilModel& m, Day today, int tasks, Random& random);

// The places of a target's three showings (from 0) when its first is at
// `first`.
std::array<int, 3> round_target_places(int first);

}  // namespace zolm::learning
