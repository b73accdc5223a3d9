// A practice round as the drill runs it: its places in the drill state, in
// the order the round puts them up, and its distinct tasks (one per fact,
// in the order first put up) as the tasks the results file lists.
#pragma once

namespace zolm {

struct DrillState;

namespace learning {
struct PracticeRound;
}

// Load `round` into `d`: the task count N is its number of places, the
// mode 0 (a wrong answer comes back at once, the factors stay as the
// round put them), no set of the division sub-menu. The round must have at
// most 64 distinct facts.
void round_load(DrillState& d, const learning::PracticeRound& round);

}  // namespace zolm
