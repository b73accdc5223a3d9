#include "learning/fact.hpp"

#include <array>
#include <tuple>

namespace zolm::learning {

namespace {

// The 36 multiplication facts in grid order (a <= b), each with its
// number: rows 2 to a-1 hold 8, 7, ... facts, 10 (a - 2) - (2 + ... + (a - 1))
// in all.
constexpr int times_id(int a, int b) { return 10 * (a - 2) - ((a - 1) * a / 2 - 1) + (b - a); }

// The division fact of divisor `d` and quotient `q`.
constexpr int divide_id(int d, int q) { return kTimesFacts + (d - 2) * 8 + (q - 2); }

// Every fact by its number, made once: the lists of facts ask for them
// fact by fact.
constexpr std::array<Fact, kFacts> kFactOfId = [] {
    std::array<Fact, kFacts> facts{};
    for (int x = 2; x <= 9; ++x) {
        for (int y = 2; y <= 9; ++y) {
            const auto a = static_cast<std::uint8_t>(x);
            const auto b = static_cast<std::uint8_t>(y);
            if (x <= y) facts[static_cast<std::size_t>(times_id(x, y))] = {Operation::times, a, b};
            facts[static_cast<std::size_t>(divide_id(x, y))] = {Operation::divide, a, b};
        }
    }
    return facts;
}();

// The group of a fact's two numbers in the order of ease.
int ease_group(int x, int y) {
    if (x == 2 || y == 2) return 0;
    if (x == 5 || y == 5) return 1;
    if (x == y) return 2;
    return 3;
}

}  // namespace

int fact_id(const Fact& f) {
    if (f.operation == Operation::times) return times_id(f.a, f.b);
    return divide_id(f.a, f.b);
}

Fact fact_of_id(int id) { return kFactOfId[static_cast<std::size_t>(id)]; }

int fact_id_of(const HistoryAnswer& a) {
    const auto in_table = [](int n) { return n >= 2 && n <= 9; };
    if (a.operation == Operation::times) {
        if (!in_table(a.first) || !in_table(a.second)) return -1;
        const int lo = a.first < a.second ? a.first : a.second;
        const int hi = a.first < a.second ? a.second : a.first;
        return times_id(lo, hi);
    }
    if (!in_table(a.second)) return -1;
    const int quotient = a.first / a.second;  // one division, where the rest would be another
    if (quotient * a.second != a.first || !in_table(quotient)) return -1;
    return divide_id(a.second, quotient);
}

Fact fact_pair(const Fact& f) {
    if (f.operation == Operation::times) return f;
    const std::uint8_t lo = f.a < f.b ? f.a : f.b;
    const std::uint8_t hi = f.a < f.b ? f.b : f.a;
    return {Operation::times, lo, hi};
}

int fact_answer(const Fact& f) { return f.operation == Operation::times ? f.a * f.b : f.b; }

std::string fact_name(const Fact& f) {
    if (f.operation == Operation::times) return std::to_string(f.a) + " x " + std::to_string(f.b);
    return std::to_string(f.a * f.b) + " : " + std::to_string(f.a);
}

bool fact_easier(const Fact& x, const Fact& y) {
    // The tuple compares from left to right. The last two entries part facts that share a pair,
    // such as 4 x 6, 24 : 4 and 24 : 6, so no two different facts tie and sorting gives one fixed
    // order.
    const auto key = [](const Fact& f) {
        const Fact p = fact_pair(f);
        return std::tuple(ease_group(p.a, p.b), p.a * p.b, p.a, static_cast<int>(f.operation), f.a);
    };
    return key(x) < key(y);
}

}  // namespace zolm::learning
