// The rules of the learning model and of a practice round, in one table:
// the pupil model, the round's composition, the drill's handling of a
// round, the report and every legend read their figures from here. The
// time limits come from the band table, so a fact moves up a box within
// the same 2 s that makes it "sicher".
#pragma once

#include <array>
#include <cstdint>

#include "learning/band.hpp"

namespace zolm::learning {

inline constexpr int kBoxes = 6;

struct LearningRules {
    // A fact's box: due for review this many days after its latest try.
    std::array<int, kBoxes> due_days;
    std::uint32_t box_up_ms;    // a right try within: one box up (once a day)
    std::uint32_t box_down_ms;  // a right try over: one box down
    int gesichert_box;          // "gesichert" from this box on ...
    int recent_tries;           // ... with no wrong try among this many latest
    float persistence_fade;     // each try multiplies persistence by this
    // "hartnäckig": wrong at the day's first try on more than half of the
    // fact's days with a try within this many days of its latest, and on
    // at least this many of them.
    int stubborn_window_days;
    int stubborn_days;
    // A practice round.
    int round_tasks;      // places of a round by default ...
    int round_tasks_min;  // ... and the sizes the pupil may ask for
    int round_tasks_max;
    int miss_comes_back;  // a missed task comes back after this many others
    // The working set holds the facts the pupil answers in this many days
    // (at least the multiplication table): more would spread a short day
    // too thin, fewer would leave a long one short of new facts.
    float working_set_days;
};

inline constexpr LearningRules kRules = {
    {0, 1, 3, 7, 14, 28},
    kBands[0].up_to_ms,  // "sicher"
    kBands[2].up_to_ms,  // "langsam"
    3,
    3,
    0.8F,
    28,
    3,
    20,
    10,
    40,
    6,
    1.5F,
};

static_assert(kBands[0].band == Band::secure && kBands[2].band == Band::slow,
              "the box limits are the limits of \"sicher\" and \"langsam\"");

}  // namespace zolm::learning
