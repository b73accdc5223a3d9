// Answers of a pupil written as a script of runs, for the model's tests:
// the records the history reader gives, made directly.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "history/history_answer.hpp"
#include "learning/pupil_model.hpp"

namespace zolm::learning::test {

// The first day of every script: Monday, 2 March 2026.
inline const Day kDay0 = day_of(2026, 3, 2);

struct HistoryScript {
    std::vector<HistoryAnswer> answers;
    std::int64_t run = 0;
    char set_kind = 'M';
    std::uint8_t set_number = 1;
    std::uint32_t nr = 0;
};

// The lauf of a run started on day `day` (from kDay0) at hh:mm.
inline std::int64_t run_at(int day, int hhmm) {
    return static_cast<std::int64_t>(day_date(kDay0 + day)) * 1000000 + std::int64_t{hhmm} * 100;
}

// Start a run of set `kind` `number` on day `day` at hh:mm.
inline void script_run(HistoryScript& s, int day, int hhmm, char kind = 'M',
                       std::uint8_t number = 3) {
    s.run = run_at(day, hhmm);
    s.set_kind = kind;
    s.set_number = number;
    s.nr = 0;
}

// One answer to the task `first` x `second` (or `first` : `second` for a
// set of kind 'T', or `divide` in a practice round): `typed` in `ms`.
inline void script_answer(HistoryScript& s, int first, int second, int typed, std::uint32_t ms,
                          bool divide = false) {
    HistoryAnswer a;
    a.run = s.run;
    a.set_kind = s.set_kind;
    a.set_number = s.set_number;
    a.nr = ++s.nr;
    a.operation = s.set_kind == 'T' || divide ? Operation::divide : Operation::times;
    a.first = static_cast<std::uint8_t>(first);
    a.second = static_cast<std::uint8_t>(second);
    a.typed = static_cast<std::uint8_t>(typed);
    const int answer = a.operation == Operation::times ? first * second : first / second;
    a.right = typed == answer;
    a.ms = ms;
    s.answers.push_back(a);
}

// A right answer to the task.
inline void script_right(HistoryScript& s, int first, int second, std::uint32_t ms,
                         bool divide = false) {
    const bool div = s.set_kind == 'T' || divide;
    script_answer(s, first, second, div ? first / second : first * second, ms, divide);
}

// A wrong answer to the task: one more than right.
inline void script_wrong(HistoryScript& s, int first, int second, std::uint32_t ms,
                         bool divide = false) {
    const bool div = s.set_kind == 'T' || divide;
    script_answer(s, first, second, (div ? first / second : first * second) + 1, ms, divide);
}

// A whole multiplication table answered right in `ms` each, both orders,
// as set 3 asks it, except the facts of `skip` (as "a x b", a <= b).
inline void script_all_times(HistoryScript& s, std::uint32_t ms,
                             const std::vector<std::pair<int, int>>& skip = {}) {
    for (int a = 2; a <= 9; ++a)
        for (int b = 2; b <= 9; ++b) {
            bool skipped = false;
            for (const auto& [x, y] : skip)
                if ((x == a && y == b) || (x == b && y == a)) skipped = true;
            if (!skipped) script_right(s, a, b, ms);
        }
}

// Every division fact answered right in `ms`, except those of `skip` (as
// product and divisor).
inline void script_all_divide(HistoryScript& s, std::uint32_t ms,
                              const std::vector<std::pair<int, int>>& skip = {}) {
    for (int d = 2; d <= 9; ++d)
        for (int q = 2; q <= 9; ++q) {
            bool skipped = false;
            for (const auto& [p, x] : skip)
                if (p == q * d && x == d) skipped = true;
            if (!skipped) script_right(s, q * d, d, ms, true);
        }
}

// A pupil who keeps getting 6 x 7 and 7 x 8 wrong, in every run, and
// answers them right only at about 8 s; 21 : 7 and 14 : 7 she got wrong
// once, in her latest division run.
inline HistoryScript weak_pupil() {
    HistoryScript s;
    const auto run_times = [&s](int day, bool aborted) {
        script_run(s, day, 900, 'M', 2);
        for (int a = 2; a <= 9; ++a) {
            for (int b = 6; b <= 9; ++b) {
                const bool seven_eight = (a == 7 && b == 8) || (a == 8 && b == 7);
                const bool six_seven = (a == 6 && b == 7) || (a == 7 && b == 6);
                if (!seven_eight && !six_seven) {
                    script_right(s, a, b, 2500 + static_cast<std::uint32_t>(a * b * 20));
                    continue;
                }
                const int wrong = seven_eight ? 64 : 48;
                const int second_wrong = seven_eight ? 54 : 36;
                const std::uint32_t ms = seven_eight ? 8400 : 7800;
                const bool first_order = a < b;
                // 7 x 8: wrong, right | 8 x 7: wrong, right (day 0);
                // wrong, wrong, right | right (day 2); wrong, right |
                // wrong, and the run aborted there (day 4).
                if (day == 0) {
                    script_answer(s, a, b, wrong, ms);
                    script_right(s, a, b, ms);
                } else if (day == 2 && first_order) {
                    script_answer(s, a, b, wrong, ms);
                    script_answer(s, a, b, wrong, ms);
                    script_right(s, a, b, ms);
                } else if (day == 2) {
                    script_right(s, a, b, ms);
                } else if (first_order) {
                    script_answer(s, a, b, second_wrong, ms);
                    script_right(s, a, b, ms);
                } else {
                    script_answer(s, a, b, wrong, ms);
                    if (aborted && seven_eight) return;
                    script_right(s, a, b, ms);
                }
            }
        }
    };
    const auto run_divide = [&s](int day, bool slips) {
        script_run(s, day, 900, 'T', 2);
        for (int d = 6; d <= 9; ++d)
            for (int q = 2; q <= 9; ++q) {
                const bool slip = slips && d == 7 && (q == 2 || q == 3);
                if (slip) {
                    script_wrong(s, q * d, d, 4000);
                    script_right(s, q * d, d, 3000);
                } else {
                    script_right(s, q * d, d, 3000 + static_cast<std::uint32_t>(q * 100));
                }
            }
    };
    run_times(0, false);
    run_divide(1, false);
    run_times(2, false);
    run_divide(3, true);
    run_times(4, true);
    return s;
}

// A strong pupil: set 3 every day at about 1.2 s, and on the last day a
// single typo on 7 x 8 at 0.9 s, answered right when it came back.
inline HistoryScript strong_pupil() {
    HistoryScript s;
    for (int day = 0; day <= 4; ++day) {
        script_run(s, day, 1000, 'M', 3);
        if (day == 4) script_wrong(s, 7, 8, 900);
        script_all_times(s, 1200);
    }
    return s;
}

inline const FactRecord& times_record(const PupilModel& m, int a, int b) {
    return model_fact(m, {Operation::times, static_cast<std::uint8_t>(a < b ? a : b),
                          static_cast<std::uint8_t>(a < b ? b : a)});
}

inline const FactRecord& divide_record(const PupilModel& m, int product, int divisor) {
    return model_fact(m, {Operation::divide, static_cast<std::uint8_t>(divisor),
                          static_cast<std::uint8_t>(product / divisor)});
}

}  // namespace zolm::learning::test
