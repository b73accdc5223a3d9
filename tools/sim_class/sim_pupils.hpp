// The pupils of a simulated class: three kinds (strong, typical, weak) that
// differ in how fast their traces decay, how active a fact must be to be
// recalled and how fast they answer; each comes with a past of school
// lessons (exposures to every fact, more to the easy ones: x 2, x 5, the
// squares, then x 3, x 4 and x 9), and one pupil in three has a few chronic
// gaps: facts whose traces decay much faster. A class setting shifts every
// decay intercept (a class that forgets faster), and can change the time
// between sessions, the latencies and the chance of working a fact out.
//
// A pupil is made from its seed alone, so that the same pupil can be put
// through every way of practising.
#pragma once

#include <cstdint>
#include <string>

#include "sim_class/memory_model.hpp"

namespace zolm::sim {

enum class PupilKind { strong, typical, weak };
inline constexpr int kPupilKinds = 3;

// What a kind of pupil is like.
struct KindParams {
    const char* name;
    double decay_intercept;  // a
    double threshold;        // tau
    double latency_factor;   // F, seconds
    double motor_seconds;
    double work_out;
    double step_seconds;
    double past_lessons;  // scale of the exposures before the first day
};
const KindParams& kind_params(PupilKind kind);

struct ClassSetting {
    std::string name;
    double decay_shift = 0;  // added to every decay intercept
    // For trying how far a result holds: other psychological time between
    // sessions, slower or faster answers, more or less working out.
    double between_sessions = 0.025;
    double latency_scale = 1;
    double work_out_scale = 1;
};

// How many facts a chronic gap takes, and how much faster they decay.
inline constexpr int kGapFacts = 3;
inline constexpr double kGapDecayShift = 0.15;

// Days of school lessons before the first day, and the exposures to a
// fact on them by how easy it is (times easy / middle / hard, divide
// easy / middle / hard), for a typical pupil.
inline constexpr int kPastDays = 40;
inline constexpr double kPastExposures[2][3] = {{16, 10, 6}, {4, 2, 1}};

struct SimPupil {
    PupilKind kind = PupilKind::typical;
    bool gaps = false;
    PupilMemory memory;
};

// Pupil number `index` of a class in `setting` whose seeds start from
// `seed`, its memory at the start of the first day (psychological time 0).
SimPupil pupil_make(int index, const ClassSetting& setting, std::uint64_t seed);

// 0 easy, 1 middle, 2 hard, by the fact's two numbers.
int fact_difficulty(const SimFact& f);

}  // namespace zolm::sim
