// What zolm-report knows of a pupil: per fact only the latest three answers
// and two counters, per run only its totals, so that memory stays bounded
// by pupils x facts however long the histories grow.
//
// Facts: the 36 multiplication facts a x b (a x b and b x a are one fact,
// kept under the smaller factor first) and the 64 division facts (a * b) : b,
// both indexed by two numbers from 2 to 9.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_answer.hpp"

namespace zolm::report {

// How well a fact is known, weakest last but one; "not practised" says
// nothing about the pupil and sorts last.
enum class Band { secure, almost_secure, slow, very_slow, unsure, not_practised };

struct BandInfo {
    Band band;
    std::string_view name;   // German, as the report prints it
    char mark;               // shown in every grid cell, also without colour
    std::uint32_t up_to_ms;  // the median's upper limit (time bands only)
    int weight;              // how much the band counts towards a weakness
};

// The bands with their thresholds: the one place they are set.
inline constexpr std::array<BandInfo, 6> kBands = {{
    {Band::secure, "sicher", '+', 2000, 0},
    {Band::almost_secure, "fast sicher", 'o', 3000, 1},
    {Band::slow, "langsam", '~', 6000, 2},
    {Band::very_slow, "sehr langsam", '-', UINT32_MAX, 3},
    {Band::unsure, "unsicher", '!', 0, 4},
    {Band::not_practised, "noch nicht geübt", '.', 0, 0},
}};

// The table row of `band`.
const BandInfo& band_info(Band band);

using Operation = zolm::Operation;

// A fact: a x b (a <= b), or (quotient * divisor) : divisor.
struct Fact {
    Operation operation = Operation::times;
    int a = 2;  // times: the smaller factor; divide: the divisor
    int b = 2;  // times: the larger factor; divide: the quotient
};

// The fact's index in its table, 0 to 63.
int fact_index(const Fact& f);

// The fact as the report names it: "4 x 6", "24 : 6".
std::string fact_name(const Fact& f);

// The latest answers to one fact.
struct FactAnswers {
    std::array<std::uint32_t, 3> ms{};
    std::array<bool, 3> right{};
    std::uint8_t kept = 0;  // 0 to 3
    std::uint8_t next = 0;  // ring position of the next answer
    std::uint32_t asked = 0;
    std::uint32_t wrong = 0;
};

// Keep one answer as the latest.
void fact_add(FactAnswers& f, std::uint32_t ms, bool right);

// The median time of the latest answers; 0 when there are none.
std::uint32_t fact_median(const FactAnswers& f);

// Wrong answers among the latest ones.
int fact_recent_wrong(const FactAnswers& f);

// The band of a fact from its latest answers.
Band fact_band(const FactAnswers& f);

// One run's totals.
struct Run {
    std::int64_t start = 0;  // YYYYMMDDhhmmss
    char set[3] = {};        // "M1" .. "T3"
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
    std::array<FactAnswers, 64> times{};
    std::array<FactAnswers, 64> divide{};
    std::deque<Run> runs;
    std::uint64_t runs_dropped = 0;
};

// The answers of `f` for `p`.
FactAnswers& pupil_fact(Pupil& p, const Fact& f);
const FactAnswers& pupil_fact(const Pupil& p, const Fact& f);

// The run of `p` that starts at `start` in `set`, made when it is new.
Run& pupil_run(Pupil& p, std::int64_t start, std::string_view set);

// All runs of `p`, kept and dropped.
std::uint64_t pupil_run_count(const Pupil& p);

// The MI of the latest run with a right answer; negative when none.
double pupil_latest_mi(const Pupil& p);

// Grid cells (of 64 + 64) whose band is "sicher"; a x b and b x a count
// as two cells.
int pupil_secure_cells(const Pupil& p);

// A fact with its band and figures, for lists.
struct FactView {
    Fact fact;
    Band band;
    std::uint32_t median;
    int recent_wrong;
};

// The facts of `p` to practise next, weakest first: every practised fact
// that is not secure.
std::vector<FactView> pupil_weakest(const Pupil& p);

// The class's weakest facts: summed weakness over all pupils.
struct ClassFact {
    Fact fact;
    int weight = 0;  // summed band weights
    int unsure = 0;  // pupils for whom it is "unsicher"
    int slow = 0;    // pupils for whom it is "langsam" or "sehr langsam"
};
std::vector<ClassFact> class_weakest(const std::vector<Pupil>& pupils);

// Every fact of one table, in grid order.
std::vector<Fact> facts_all();

}  // namespace zolm::report
