#include "text/random.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zolm {

void random_reseed(Random& r, double seed) {
    // The bits of the double; memcpy rather than std::bit_cast, which the
    // WebAssembly build's standard library does not have.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    const auto mixed = static_cast<std::uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFF);
    r.state = (mixed << 8) | (r.state & 0xFF);
}

float random_draw(Random& r) {
    r.state = (r.state * kRandomMultiplier + kRandomIncrement) & 0xFFFFFF;
    return static_cast<float>(r.state) / 16777216.0f;
}

int random_pick(Random& r, int n) {
    // Exact in double: a draw is k / 2^24, so k * n needs at most 31 bits.
    const double d = random_draw(r);
    return static_cast<int>(std::floor(d * n)) + 1;
}

}  // namespace zolm
