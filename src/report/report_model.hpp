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

// How many days before the report's day the counts and changes look back.
inline constexpr std::array<int, 2> kDaysBack = {7, 28};

// The model as it was at the end of an earlier day.
struct ModelBack {
    Day day = learning::kNoDay;
    std::int64_t after = 0;  // the first lauf (YYYYMMDDhhmmss) after that day
    bool taken = false;      // an answer after the day came: `model` is the model before it
    learning::PupilModel model;
};

struct Pupil {
    std::string name;                  // the folder that holds the pupil's files
    std::string source;                // the file read
    std::vector<std::string> sources;  // every file found for the pupil, in the order found
    bool results_only = false;         // only the last run of a results file
    learning::PupilModel model;
    std::deque<Run> runs;  // changed only through pupil_run
    std::uint64_t runs_dropped = 0;
    std::array<ModelBack, kDaysBack.size()> back;  // kDaysBack before the report's day
    std::int64_t back_next = INT64_MAX;            // the earliest `after` of those not taken
    // The run the latest answer went to, while it lies in this pupil's own
    // `runs` (a copy of the pupil, whose deque is another, looks it up anew):
    // the answers of a run follow each other.
    Run* latest_run = nullptr;
    const std::deque<Run>* latest_runs = nullptr;
};

// Make `p`, before its first answer, keep its model as it was kDaysBack
// days before `today` (nothing for learning::kNoDay).
void pupil_look_back(Pupil& p, Day today);

// Add the answer `a` to the model of `p`, and to the models kept back.
void pupil_model_add(Pupil& p, const HistoryAnswer& a);

// The model of `p` as it was at the end of the day kDaysBack[i] days
// before the report's day (answers come in time order).
const learning::PupilModel& pupil_model_back(const Pupil& p, std::size_t i);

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

// Whether `m` holds answers of `op`.
bool model_met(const learning::PupilModel& m, Operation op);

// The facts of `op` that count as gesichert in `m` on `day`.
int model_secured(const learning::PupilModel& m, Day day, Operation op);

// How many facts `op` has: 36 multiplication facts, 64 division facts.
int operation_facts(Operation op);

// The day of `p`'s latest practice round; learning::kNoDay when none.
Day pupil_last_practice(const Pupil& p);

// What the class overview shows of one pupil.
struct ClassRow {
    std::string name;
    bool results_only = false;
    std::uint64_t runs = 0;
    double latest_mi = -1;
    std::array<int, 2> gesichert{-1, -1};  // multiplication, division; -1 when never met
    std::array<Fact, 3> weakest{};         // the first `weakest_count` of them
    std::uint8_t weakest_count = 0;
    Day last_practice = learning::kNoDay;
};

// The class overview's figures, gathered pupil by pupil: a row per pupil
// and the facts summed over the class, as learning::class_weakest sums them.
struct ClassFigures {
    std::vector<ClassRow> rows;
    learning::ClassTotals facts;
};

// Add `p` to the class figures `c` of a report made on `today`.
void class_add(ClassFigures& c, const Pupil& p, Day today);

}  // namespace zolm::report
