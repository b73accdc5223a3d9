/*
 * Maps facts to the numbers 0 to 99 and back, and ranks them by ease. Multiplication facts fill a
 * triangle of rows, division facts an 8 by 8 square after it. fact_id, fact_of_id and fact_id_of
 * must agree on this layout, because the model's records are indexed by it.
 */
#include "learning/fact.hpp"

#include <tuple>

namespace zolm::learning {

namespace {

// The 36 multiplication facts in grid order (a <= b), each with its number.
int times_id(int a, int b) {
    // Rows 2 to a-1 hold 8, 7, ... facts.
    int id = 0;
    // For 4 x 6, rows 2 and 3 give 8 + 7 = 15, and b - a adds 2, so the number is 17. A pair with
    // a > b would land on another fact's number.
    for (int row = 2; row < a; ++row) id += 10 - row;
    return id + (b - a);
}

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
    // Eight quotients per divisor: 24 : 6 has a = 6 and b = 4, so 36 + 4 * 8 + 2 = 70.
    return kTimesFacts + (f.a - 2) * 8 + (f.b - 2);
}

Fact fact_of_id(int id) {
    if (id >= kTimesFacts) {
        const int d = id - kTimesFacts;
        return {Operation::divide, static_cast<std::uint8_t>(2 + d / 8),
                static_cast<std::uint8_t>(2 + d % 8)};
    }
    // Undoes times_id by taking off whole rows: 17 - 8 - 7 leaves 2 in row 4, which is 4 x 6.
    int a = 2;
    while (id >= 10 - a) id -= 10 - a++;
    return {Operation::times, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a + id)};
}

int fact_id_of(const HistoryAnswer& a) {
    const auto in_table = [](int n) { return n >= 2 && n <= 9; };
    if (a.operation == Operation::times) {
        if (!in_table(a.first) || !in_table(a.second)) return -1;
        const int lo = a.first < a.second ? a.first : a.second;
        const int hi = a.first < a.second ? a.second : a.first;
        return times_id(lo, hi);
    }
    // The divisor's range is tested first, which keeps a zero away from the % and / after it.
    if (!in_table(a.second) || a.first % a.second != 0 || !in_table(a.first / a.second)) return -1;
    return kTimesFacts + (a.second - 2) * 8 + (a.first / a.second - 2);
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
