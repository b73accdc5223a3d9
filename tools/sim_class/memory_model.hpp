// A pupil's memory of the table's facts, after the activation model with
// the spacing effect of Pavlik and Anderson (2005, "Practice and
// forgetting effects on vocabulary memory: an activation-based model of
// the spacing effect", Cognitive Science 29):
//
//   every study event i of a fact leaves a trace that decays as t_i^-d_i,
//   t_i its age in psychological seconds;
//   d_i = c * e^(m_(i-1)) + a_f: a trace laid down while the fact is still
//   highly active decays faster (massed study is worth less, the spacing
//   effect); the first trace decays at a_f;
//   the activation m = ln(sum of t_i^-d_i);
//   recall succeeds with the chance 1 / (1 + e^((tau - m) / s));
//   a recalled answer takes F * e^-m, spread log-normally, plus the time
//   to read the task and type the digits; a failed recall gives up after
//   F * e^-tau;
//   time between sessions counts h times (psychological time), so that a
//   night costs what about half an hour of the day would.
//
// A multiplication fact a x b is one fact for either order. A division
// fact has traces of its own; when it is not recalled it can be reached
// through its multiplication fact (with the chance `transfer`, slower by
// `derive_seconds`), which is then a study event of that fact too. Every
// answer is a study event of the fact asked: a right one, and a wrong one
// followed by the drill's feedback, which shows the right answer.
//
// Invariants: a fact's traces are in the order laid down, each at a
// psychological time before any later one; an activation is read only
// after its last trace (ages are at least kMinAge).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zolm::sim {

inline constexpr int kTimesFacts = 36;
inline constexpr int kDivideFacts = 64;
inline constexpr int kFacts = kTimesFacts + kDivideFacts;
inline constexpr double kMinAge = 0.5;  // seconds: no trace is read younger

// The pupil's own random source (splitmix64), apart from the program's.
struct SimRandom {
    std::uint64_t state = 0;
};
double sim_uniform(SimRandom& r);  // [0, 1)
double sim_normal(SimRandom& r);   // mean 0, deviation 1

// A fact of the table: times a x b (a <= b), or divide (a * b) : a = b.
struct SimFact {
    bool divide = false;
    int a = 2;
    int b = 2;
};
int sim_fact_id(const SimFact& f);  // 0 to 35 times, 36 to 99 divide
SimFact sim_fact_of(int id);
int sim_fact_answer(const SimFact& f);
int sim_fact_pair(int id);  // a division fact's multiplication fact; a times fact's own id

// What sets a pupil's memory apart.
struct MemoryParams {
    double decay_scale = 0.217;       // c
    double threshold = -0.704;        // tau
    double noise = 0.255;             // s
    double between_sessions = 0.025;  // h
    double latency_factor = 2.0;      // F, seconds
    double latency_spread = 0.3;      // deviation of ln(latency) around F * e^-m
    double motor_seconds = 0.9;       // reading the task and typing the first digit
    double digit_seconds = 0.2;       // each further digit
    double transfer = 0.8;            // chance to try a division through its product
    double derive_seconds = 1.0;      // what that costs on top of recalling the product
    double work_out = 0.5;            // chance to work a fact out that is not recalled
    double step_seconds = 1.0;        // each step of working it out (counting on)
};

struct Trace {
    double at = 0;     // psychological seconds
    double decay = 0;  // d_i
};

struct FactMemory {
    double decay_intercept = 0.177;  // a_f
    std::vector<Trace> traces;
};

struct PupilMemory {
    MemoryParams params;
    std::array<FactMemory, kFacts> facts{};
    double now = 0;  // psychological seconds
};

// The activation of fact `id` at psychological time `at`; a very low
// value for a fact never studied.
double memory_activation(const PupilMemory& p, int id, double at);

// Lay down a trace of fact `id` at `at` (after its last one).
void memory_study(PupilMemory& p, int id, double at);

// The chance that recall succeeds at activation `m`.
double memory_recall_chance(const MemoryParams& q, double m);

// The median time to a recalled answer at activation `m`, without the
// reading and typing.
double memory_recall_seconds(const MemoryParams& q, double m);

// Advance the psychological clock by `seconds` of a session, or by a
// break of `seconds` real time.
void memory_session(PupilMemory& p, double seconds);
void memory_break(PupilMemory& p, double seconds);

// The chance that fact `id` is answered right from memory within `limit`
// seconds at the pupil's `now` (a division directly, or through its
// product), taken over the latency's spread: a fluent fact.
double memory_fluent_chance(const PupilMemory& p, int id, double limit = 3.0);

// The pupil's answer to a task of fact `id` put up at `now`: right or
// wrong, and the seconds until the whole answer is typed. The study
// events it brings are laid down at the answer's end; `now` is not moved.
struct SimAnswer {
    bool right = false;
    bool recalled = false;  // from memory (a division possibly through its product)
    double seconds = 0;
};
SimAnswer memory_answer(PupilMemory& p, int id, SimRandom& r);

}  // namespace zolm::sim
