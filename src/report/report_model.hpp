// What zolm-report knows of a pupil: the model of what the pupil knows
// (learning/pupil_model.hpp, fixed in size by the 100 facts) and, per run,
// only its totals, so that memory stays bounded by the facts however long
// the histories grow. One pupil is held at a time; of the pupils read
// before, only the few figures of the class overview are kept.
#pragma once

#include <array>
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

// What the class overview shows of one pupil.
struct ClassRow {
    std::string name;
    bool results_only = false;
    std::uint64_t runs = 0;
    double latest_mi = -1;
    int gesichert = 0;
    std::array<Fact, 3> weakest{};  // the first `weakest_count` of them
    std::uint8_t weakest_count = 0;
    Day last_practice = learning::kNoDay;
};

// The class overview's figures, gathered pupil by pupil: a row per pupil
// and the facts summed over the class, as learning::class_weakest sums them.
struct ClassFigures {
    std::vector<ClassRow> rows;
    std::array<learning::ClassFact, learning::kFacts> facts{};
};

// Add `p` to the class figures `c`.
void class_add(ClassFigures& c, const Pupil& p);

// The class's weakest facts, ranked as learning::class_weakest ranks them.
std::vector<learning::ClassFact> class_weakest_facts(const ClassFigures& c);

}  // namespace zolm::report
