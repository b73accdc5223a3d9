#include "sim_class/memory_model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zolm::sim {

namespace {

// Below any activation that a trace leaves: recall is then out of reach.
constexpr double kNoActivation = -20.0;

// The standard normal distribution function.
double normal_below(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// The digits of the fact's answer.
int answer_digits(int id) { return sim_fact_answer(sim_fact_of(id)) >= 10 ? 2 : 1; }

// Reading the task and typing the answer's digits.
double typing_seconds(const MemoryParams& q, int id) {
    return q.motor_seconds + q.digit_seconds * (answer_digits(id) - 1);
}

// The chance that a recalled answer, `extra` seconds slower than a plain
// recall, is typed whole within `limit`.
double within_chance(const MemoryParams& q, double m, double extra, double limit) {
    const double room = limit - extra;
    if (room <= 0) return 0;
    return normal_below(std::log(room / memory_recall_seconds(q, m)) / q.latency_spread);
}

// A recall time drawn around the median.
double recall_draw(const MemoryParams& q, double m, SimRandom& r) {
    return memory_recall_seconds(q, m) * std::exp(q.latency_spread * sim_normal(r));
}

}  // namespace

double sim_uniform(SimRandom& r) {
    std::uint64_t z = (r.state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

double sim_normal(SimRandom& r) {
    // Box-Muller; 1 - u keeps the logarithm finite.
    const double u = 1.0 - sim_uniform(r);
    const double v = sim_uniform(r);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
}

int sim_fact_id(const SimFact& f) {
    if (f.divide) return kTimesFacts + (f.a - 2) * 8 + (f.b - 2);
    const int lo = std::min(f.a, f.b);
    const int hi = std::max(f.a, f.b);
    // Pairs lo <= hi in order: row lo starts after the rows above it.
    int id = 0;
    for (int row = 2; row < lo; ++row) id += 10 - row;
    return id + (hi - lo);
}

SimFact sim_fact_of(int id) {
    if (id >= kTimesFacts) {
        const int k = id - kTimesFacts;
        return {true, 2 + k / 8, 2 + k % 8};
    }
    int lo = 2;
    while (id >= 10 - lo) id -= 10 - lo++;
    return {false, lo, lo + id};
}

int sim_fact_answer(const SimFact& f) { return f.divide ? f.b : f.a * f.b; }

int sim_fact_pair(int id) {
    const SimFact f = sim_fact_of(id);
    return f.divide ? sim_fact_id({false, f.a, f.b}) : id;
}

double memory_activation(const PupilMemory& p, int id, double at) {
    const FactMemory& f = p.facts[static_cast<std::size_t>(id)];
    double sum = 0;
    for (const Trace& t : f.traces) sum += std::pow(std::max(at - t.at, kMinAge), -t.decay);
    return sum > 0 ? std::max(std::log(sum), kNoActivation) : kNoActivation;
}

void memory_study(PupilMemory& p, int id, double at) {
    FactMemory& f = p.facts[static_cast<std::size_t>(id)];
    const double m = memory_activation(p, id, at);
    const double decay = f.traces.empty() ? f.decay_intercept
                                          : p.params.decay_scale * std::exp(m) + f.decay_intercept;
    f.traces.push_back({at, decay});
}

double memory_recall_chance(const MemoryParams& q, double m) {
    return 1.0 / (1.0 + std::exp((q.threshold - m) / q.noise));
}

double memory_recall_seconds(const MemoryParams& q, double m) {
    return q.latency_factor * std::exp(-m);
}

void memory_session(PupilMemory& p, double seconds) { p.now += seconds; }

void memory_break(PupilMemory& p, double seconds) { p.now += p.params.between_sessions * seconds; }

double memory_fluent_chance(const PupilMemory& p, int id, double limit) {
    const MemoryParams& q = p.params;
    const double m = memory_activation(p, id, p.now);
    const double typing = typing_seconds(q, id);
    const double direct = memory_recall_chance(q, m) * within_chance(q, m, typing, limit);
    if (!sim_fact_of(id).divide) return direct;
    const double mp = memory_activation(p, sim_fact_pair(id), p.now);
    const double derived = q.transfer * memory_recall_chance(q, mp) *
                           within_chance(q, mp, typing + q.derive_seconds, limit);
    return direct + (1.0 - memory_recall_chance(q, m)) * derived;
}

SimAnswer memory_answer(PupilMemory& p, int id, SimRandom& r) {
    const MemoryParams& q = p.params;
    const SimFact f = sim_fact_of(id);
    const double typing = typing_seconds(q, id);
    SimAnswer a;
    const double m = memory_activation(p, id, p.now);
    int also_studied = -1;  // the product, when a division was reached through it
    if (sim_uniform(r) < memory_recall_chance(q, m)) {
        a = {true, true, typing + recall_draw(q, m, r)};
    } else if (f.divide && sim_uniform(r) < q.transfer) {
        const int pair = sim_fact_pair(id);
        const double mp = memory_activation(p, pair, p.now);
        if (sim_uniform(r) < memory_recall_chance(q, mp)) {
            a = {true, true, typing + q.derive_seconds + recall_draw(q, mp, r)};
            also_studied = pair;
        }
    }
    if (!a.right) {
        // Given up on recall: worked out by counting on, or a wrong answer.
        const double give_up = memory_recall_seconds(q, q.threshold);
        if (sim_uniform(r) < q.work_out)
            a = {true, false, typing + give_up + q.step_seconds * std::min(f.a, f.b)};
        else
            a = {false, false, typing + give_up};
    }
    memory_study(p, id, p.now + a.seconds);
    if (also_studied >= 0) memory_study(p, also_studied, p.now + a.seconds);
    return a;
}

}  // namespace zolm::sim
