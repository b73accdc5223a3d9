// The 24-bit random generator: a full-period linear congruential generator
// modulo 2^24 whose upper 16 bits a reseed replaces and whose lower 8 bits
// keep cycling, so that draws after reseeds with the same clock reading
// still differ.
//
// Multiplier and increment are chosen so that the 256 states reachable
// from one seed spread over the whole range with no gap wider than 2^18:
// with the clock standing still, 256 draws reach every task of a 64-task set.
#pragma once

#include <cstdint>

namespace zolm {

inline constexpr std::uint32_t kRandomMultiplier = 0xFD43FD;
inline constexpr std::uint32_t kRandomIncrement = 0x269EC3;

struct Random {
    std::uint32_t state = 0;  // 24 bits
};

// Mix `seed` into the state: bits 8 to 23 become the exclusive-or of the two
// most significant 16-bit words of the seed as a 64-bit double.
void random_reseed(Random& r, double seed);

// Advance one step; a value from 0 up to but not including 1 (k / 2^24).
float random_draw(Random& r);

// A draw turned into a number from 1 to n: floor(draw * n) + 1.
int random_pick(Random& r, int n);

}  // namespace zolm
