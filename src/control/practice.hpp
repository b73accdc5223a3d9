// The practice round as the program offers it: a plain value that each
// backend sets from how it was started (the command line's --ueben and
// --runde=N, the page's address), and the round put together from a
// pupil's history when the pupil asks for one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "learning/practice_round.hpp"
#include "learning/pupil_model.hpp"
#include "text/clock.hpp"
#include "text/random.hpp"

namespace zolm {

struct FileLayer;
struct History;

struct PracticeOption {
    bool offered = false;                      // the main menu shows "< 3 >   Üben"
    int tasks = learning::kRules.round_tasks;  // places of a round, 10 to 40
    learning::RoundScope scope;                // what a teacher narrowed rounds to
};

// The N of "--runde=N": a whole number from 10 to 40 in plain digits, or
// none for anything else.
std::optional<int> practice_tasks_parse(std::string_view text);

// The rows of "--reihen=LISTE": rows from 2 to 9, single or as ranges,
// separated by commas ("6-9", "2,5,9", "3-5,9"), as RoundScope's bits; none
// for anything else.
std::optional<std::uint16_t> practice_rows_parse(std::string_view text);

// What the pupil knows, from the history `name` read through `files`
// answer by answer; a history that is missing or cannot be read (in part)
// gives what was read of it, so a round can always be put together. A
// damaged stretch passed over is kept in `told` (when not null) for the
// program's note at its end.
learning::PupilModel practice_model(FileLayer& files, const std::string& name,
                                    History* told = nullptr);

// The practice round of `option`'s size and scope at the local time `now`
// for the pupil of `model`, its draws from `random`.
learning::PracticeRound practice_round_of(const learning::PupilModel& model, const LocalTime& now,
                                          const PracticeOption& option, Random& random);

}  // namespace zolm
