// A practice round: the tasks of one round, chosen by what the pupil needs
// most, from what the history can show.
//
// - Every place is a fact of its own: a round never asks a fact twice
//   (a missed task comes back later in the same round, which the drill
//   does), so a round of N places lists N tasks.
// - The working set: every multiplication fact, every division fact tried
//   before, and the untried division facts of multiplication facts the
//   pupil has answered fast since last missing them, family by family (both
//   divisions of a product together), the surest first, while the set
//   holds fewer facts than the pupil answers in `working_set_days` days. A
//   short day is thus spent on what it can bring to fluency rather than
//   spread over all 100 facts; a pupil who only ever practises also learns
//   to divide.
// - Need order: first the facts of the working set never tried, then the
//   facts due for review, the longest overdue for their interval first,
//   then the rest, seen longest ago first; facts outside the working set
//   only when the set has fewer facts than the round places.
//   A new pupil thus meets the whole multiplication table in the first
//   two rounds of 20, the untried facts drawn at random, and a day's rounds
//   meet every fact that is due. No fact is shut out: a "hartnäckig" fact
//   is put up, once, in every round while it is due, with a way to it from
//   a neighbour the pupil knows (fact_way) for the feedback.
// - A teacher may narrow what rounds take to some rows of the table, with
//   or without their divisions (RoundScope); the model is not narrowed.
// - Ties and the order the places are put up in are drawn from the
//   program's random source, so rounds differ from round to round; the
//   factors of a multiplication task stand in random order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "learning/learning_rules.hpp"
#include "learning/pupil_model.hpp"
#include "text/random.hpp"

namespace zolm::learning {

// Why a fact has its place.
enum class RoundPlace : std::uint8_t { untried, due, review, ahead };

struct RoundTask {
    Fact fact;
    std::uint8_t first = 2;  // as put up: first x second, or product : divisor
    std::uint8_t second = 2;
    RoundPlace place = RoundPlace::review;
    std::string way;  // a hartnäckig fact's way from a neighbour, shown after a wrong answer
};

struct PracticeRound {
    std::vector<RoundTask> tasks;  // in the order put up
};

// Which facts rounds may take: the rows of the table a teacher chose (bit r
// for the row of r, 2 to 9; a fact is in the rows of both its factors),
// and whether their divisions too.
inline constexpr std::uint16_t kAllRows = 0x3FC;
struct RoundScope {
    std::uint16_t rows = kAllRows;
    bool divide = true;
};

// Fact `f` is one that rounds of `scope` may take.
bool round_scope_has(const RoundScope& scope, const Fact& f);

// The places of a round the pupil asked `tasks` of: 10 to 40; 15 and 16
// become 17, since their results file (N + 6 lines) would scroll its
// first page away in the results viewer.
int round_size(int tasks);

// The round for the pupil of `m` on `today`, its size from round_size,
// the ties, the order and the factors drawn from `random`.
PracticeRound round_compose(const PupilModel& m, Day today, int tasks, Random& random,
                            const RoundScope& scope = {});

// The facts the next round of `tasks` places would practise, most needed
// first (easy first between equals instead of a draw): what to practise
// next.
std::vector<Fact> round_needed(const PupilModel& m, Day today, int tasks,
                               const RoundScope& scope = {});

// Why fact `f` would have a place on `today`.
RoundPlace round_place_of(const PupilModel& m, Day today, const Fact& f,
                          const RoundScope& scope = {});

// round_place_of of every fact, by number, at once: the working set is
// made once for a list of many facts.
std::array<RoundPlace, kFacts> round_places(const PupilModel& m, Day today,
                                            const RoundScope& scope = {});

}  // namespace zolm::learning
