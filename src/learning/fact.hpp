// The facts a pupil learns: the 36 multiplication facts a x b (a x b and
// b x a are one fact, kept with the smaller factor first) and the 64
// division facts (q * d) : d, each its own fact, linked to the
// multiplication fact of its two numbers. Every fact has a number from 0
// to 99 (multiplication first), by which the model keeps it.
#pragma once

#include <cstdint>
#include <string>

#include "history/history_answer.hpp"

namespace zolm::learning {

inline constexpr int kTimesFacts = 36;
inline constexpr int kDivideFacts = 64;
inline constexpr int kFacts = kTimesFacts + kDivideFacts;

struct Fact {
    Operation operation = Operation::times;
    std::uint8_t a = 2;  // times: the smaller factor; divide: the divisor
    std::uint8_t b = 2;  // times: the larger factor; divide: the quotient
};

// The fact's number, 0 to 99.
int fact_id(const Fact& f);

// The fact of number `id` (0 to 99).
Fact fact_of_id(int id);

// The number of the fact an answer asked, or -1 when its task is none of
// the table (numbers outside 2 to 9, or a product that does not divide).
int fact_id_of(const HistoryAnswer& a);

// The multiplication fact of a division fact's two numbers; a
// multiplication fact is its own.
Fact fact_pair(const Fact& f);

// The right answer: the product, or the quotient.
int fact_answer(const Fact& f);

// "4 x 6", "24 : 6".
std::string fact_name(const Fact& f);

// Easy facts first: x 2, then x 5, then squares, then by product (the
// smaller factor, then multiplication before division, between equals).
// True when `x` comes before `y`.
bool fact_easier(const Fact& x, const Fact& y);

}  // namespace zolm::learning
