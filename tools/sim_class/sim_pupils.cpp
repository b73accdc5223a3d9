#include "sim_class/sim_pupils.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zolm::sim {

namespace {

// clang-format off
constexpr std::array<KindParams, kPupilKinds> kKinds = {{
    // name       a      tau     F    motor work  step  past
    {"strong",  0.150, -0.80,  1.0,  0.8,  0.8,  0.7,  1.4},
    {"typical", 0.177, -0.704, 1.2,  0.9,  0.6,  1.0,  1.0},
    {"weak",    0.200, -0.60,  1.4,  1.0,  0.4,  1.4,  0.7},
}};
// clang-format on

constexpr double kDay = 24.0 * 3600.0;
constexpr double kPupilSpread = 0.01;  // deviation of a pupil's and a fact's intercept
constexpr double kPastSpread = 0.4;    // deviation of ln(exposures)
constexpr double kLessonGap = 60;      // seconds between exposures on one day

// The pupil's school lessons before the first day: for each fact a number
// of exposures on days drawn at random, laid down in order.
void past_lessons(PupilMemory& m, double scale, SimRandom& r) {
    for (int id = 0; id < kFacts; ++id) {
        const SimFact f = sim_fact_of(id);
        const double mean = kPastExposures[f.divide ? 1 : 0][fact_difficulty(f)] * scale;
        const int count =
            static_cast<int>(std::lround(mean * std::exp(kPastSpread * sim_normal(r))));
        std::vector<double> at;
        for (int i = 0; i < count; ++i) {
            const int day = 1 + static_cast<int>(sim_uniform(r) * kPastDays);
            at.push_back(-m.params.between_sessions * kDay * day +
                         kLessonGap * sim_uniform(r) * 10);
        }
        std::sort(at.begin(), at.end());
        for (const double t : at) memory_study(m, id, t);
    }
}

}  // namespace

const KindParams& kind_params(PupilKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

int fact_difficulty(const SimFact& f) {
    // A division's two numbers are its product's factors.
    const int x = f.a;
    const int y = f.b;
    if (x == 2 || y == 2 || x == 5 || y == 5 || x == y) return 0;
    if (x == 3 || y == 3 || x == 4 || y == 4 || x == 9 || y == 9) return 1;
    return 2;
}

SimPupil pupil_make(int index, const ClassSetting& setting, std::uint64_t seed) {
    SimRandom r{seed * 0x100000001B3ULL + static_cast<std::uint64_t>(index) * 7919U + 1};
    SimPupil p;
    p.kind = static_cast<PupilKind>(index % kPupilKinds);
    const KindParams& k = kind_params(p.kind);
    MemoryParams& q = p.memory.params;
    q.threshold = k.threshold;
    q.between_sessions = setting.between_sessions;
    q.latency_factor = k.latency_factor * setting.latency_scale;
    q.motor_seconds = k.motor_seconds;
    q.work_out = std::min(1.0, k.work_out * setting.work_out_scale);
    q.step_seconds = k.step_seconds;
    const double pupil_a = k.decay_intercept + setting.decay_shift + kPupilSpread * sim_normal(r);
    for (FactMemory& f : p.memory.facts) f.decay_intercept = pupil_a + kPupilSpread * sim_normal(r);
    p.gaps = sim_uniform(r) < 1.0 / 3.0;
    if (p.gaps) {
        // Gaps among the middle and hard multiplication facts, each with
        // its two divisions.
        std::vector<int> open;
        for (int id = 0; id < kTimesFacts; ++id)
            if (fact_difficulty(sim_fact_of(id)) > 0) open.push_back(id);
        for (int g = 0; g < kGapFacts; ++g) {
            const auto pick =
                static_cast<std::size_t>(sim_uniform(r) * static_cast<double>(open.size()));
            const SimFact f = sim_fact_of(open[pick]);
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(pick));
            for (const int id :
                 {sim_fact_id(f), sim_fact_id({true, f.a, f.b}), sim_fact_id({true, f.b, f.a})})
                p.memory.facts[static_cast<std::size_t>(id)].decay_intercept += kGapDecayShift;
        }
    }
    past_lessons(p.memory, k.past_lessons, r);
    p.memory.now = 0;
    return p;
}

}  // namespace zolm::sim
