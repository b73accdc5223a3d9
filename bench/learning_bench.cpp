// The model of a pupil and the practice round put together from it, over a
// history of 100,000 answers as the history reader gives them: a school
// year of runs of every set and of practice rounds, some answers wrong,
// the learning mode's repeats among them. A round must be ready well
// within a frame (16 ms), the model's replay included.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "history/history_answer.hpp"
#include "learning/practice_round.hpp"
#include "learning/pupil_model.hpp"

namespace {

using zolm::HistoryAnswer;
using zolm::Operation;

constexpr std::size_t kAnswers = 100000;

// Runs of 32 to 64 answers, four a school day from September on, sets in
// turn (every fifth a practice round), about one answer in eight wrong and
// asked again at once.
std::vector<HistoryAnswer> make_history() {
    std::vector<HistoryAnswer> answers;
    answers.reserve(kAnswers);
    unsigned seed = 4711;
    const auto next = [&seed] { return seed = seed * 1103515245U + 12345U, (seed >> 8) & 0xFFFF; };
    const zolm::learning::Day first = zolm::learning::day_of(2026, 9, 1);
    for (int run = 0; answers.size() < kAnswers; ++run) {
        const std::int64_t date = zolm::learning::day_date(first + run / 4);
        const std::int64_t lauf = date * 1000000 + std::int64_t{8 + run % 4} * 10000 + 1500;
        const bool practice = run % 5 == 4;
        const bool divide = !practice && run % 5 >= 2;
        const int count = practice ? 20 : 32 + run % 2 * 32;
        std::uint32_t nr = 0;
        for (int task = 0; task < count && answers.size() < kAnswers; ++task) {
            HistoryAnswer a;
            a.run = lauf;
            a.set_kind = practice ? 'U' : divide ? 'T' : 'M';
            a.set_number = static_cast<std::uint8_t>(practice ? 0 : 1 + run % 3);
            a.operation = divide ? Operation::divide : Operation::times;
            const auto x = static_cast<std::uint8_t>(2 + next() % 8);
            const auto y = static_cast<std::uint8_t>(2 + next() % 8);
            a.first = divide ? static_cast<std::uint8_t>(x * y) : x;
            a.second = y;
            const int answer = divide ? x : x * y;
            const bool wrong = next() % 8 == 0;
            for (int again = 0; again <= (wrong ? 1 : 0) && answers.size() < kAnswers; ++again) {
                a.nr = ++nr;
                a.right = !wrong || again == 1;
                a.typed = static_cast<std::uint8_t>(a.right ? answer : answer + 1);
                a.ms = 600 + next() % 9000;
                answers.push_back(a);
            }
        }
    }
    return answers;
}

const std::vector<HistoryAnswer>& history() {
    static const std::vector<HistoryAnswer> answers = make_history();
    return answers;
}

zolm::learning::Day today() { return zolm::learning::day_of_run(history().back().run) + 1; }

// The model replayed from the 100,000 answers.
void BM_ModelFrom100kAnswers(benchmark::State& state) {
    const std::vector<HistoryAnswer>& answers = history();
    for (auto _ : state) {
        zolm::learning::PupilModel m = zolm::learning::model_of(answers);
        benchmark::DoNotOptimize(m);
    }
    state.counters["answers_per_s"] = benchmark::Counter(
        static_cast<double>(answers.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ModelFrom100kAnswers)->Unit(benchmark::kMillisecond);

// A round of 20 and of 40 put together from a model already replayed.
void BM_RoundCompose(benchmark::State& state) {
    const zolm::learning::PupilModel m = zolm::learning::model_of(history());
    const zolm::learning::Day day = today();
    zolm::Random random{0x123456};
    for (auto _ : state) {
        zolm::learning::PracticeRound r =
            zolm::learning::round_compose(m, day, static_cast<int>(state.range(0)), random);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RoundCompose)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

// What the key that starts a round costs: the replay of the whole history
// and the round of 20 from it.
void BM_RoundFrom100kAnswers(benchmark::State& state) {
    const std::vector<HistoryAnswer>& answers = history();
    const zolm::learning::Day day = today();
    zolm::Random random{0x123456};
    for (auto _ : state) {
        const zolm::learning::PupilModel m = zolm::learning::model_of(answers);
        zolm::learning::PracticeRound r = zolm::learning::round_compose(m, day, 20, random);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RoundFrom100kAnswers)->Unit(benchmark::kMillisecond);

}  // namespace
