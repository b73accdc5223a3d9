// What zolm-report knows of a pupil: the model of what the pupil knows
// (learning/pupil_model.hpp, fixed in size by the 100 facts) and, per run,
// only its totals, so that memory stays bounded by pupils x facts however
// long the histories grow.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_answer.hpp"
#include "learning/pupil_model.hpp"

namespace zolm::report {

using Operation = zolm::Operation;
using learning::Band;
using learning::Day;
using learning::Fact;
using learning::FactView;

// One run's totals.
struct Run {
    std::int64_t start = 0;  // YYYYMMDDhhmmss
    char set[3] = {};        // the history's code: "M1" .. "T3", "U"
    std::uint32_t answers = 0;
    std::uint32_t right = 0;
    std::uint64_t ms = 0;
    float results_mi = -1;  // from a results file: its MI as written
};

// The run's MI in seconds (all answer times per right answer); negative
// when no answer was right.
double run_mi(const Run& r);

// The most runs kept per pupil; older ones are counted only.
inline constexpr std::size_t kRunsKept = 2000;

struct Pupil {
    std::string name;           // the folder that holds the pupil's files
    std::string source;         // the file read
    bool results_only = false;  // only the last run of a results file
    learning::PupilModel model;
    std::deque<Run> runs;
    std::uint64_t runs_dropped = 0;
};

// The run of `p` that starts at `start` in `set`, made when it is new.
Run& pupil_run(Pupil& p, std::int64_t start, std::string_view set);

// All runs of `p`, kept and dropped.
std::uint64_t pupil_run_count(const Pupil& p);

// The MI of the latest run with a right answer; negative when none.
double pupil_latest_mi(const Pupil& p);

// The facts of `p` shown with the slip mark, in fact order.
std::vector<FactView> pupil_slips(const Pupil& p);

// A wrong answer typed to a fact, for the list of the most frequent ones.
struct TypedWrong {
    Fact fact;
    std::uint8_t typed = 0;
    std::uint32_t count = 0;
};

// The wrong answers `p` typed at least twice to one fact, most frequent
// first (then the weaker fact first).
std::vector<TypedWrong> pupil_typed_wrong(const Pupil& p);

// The day of `p`'s latest practice round; learning::kNoDay when none.
Day pupil_last_practice(const Pupil& p);

}  // namespace zolm::report
