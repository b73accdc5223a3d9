#include "terminal/terminal_look.hpp"

#include <string_view>

namespace zolm {

namespace {

// clang-format off
constexpr std::string_view kAsciiLow =  // bytes 0 to 31
    " ??????*?o?????*><|!PS-|^v><L-^v";
constexpr std::string_view kAsciiHigh =  // bytes 128 to 255
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--?\?!<>" "###|++++++|+++++"
    "++++-++++++++=++" "+++++++++++#_||-" "asGpSsutFTOd?fen" "=+><??:~o..vn2# ";
// clang-format on
static_assert(kAsciiLow.size() == 32 && kAsciiHigh.size() == 128);

}  // namespace

// The cube's distance is a sum over the three components, so its nearest
// colour has the nearest level in each; the lower level wins a tie, as the
// lower index does in a search of the whole cube. A grey, which comes after
// the cube, wins only when it is nearer.
short look_nearest_256(std::uint32_t rgb) {
    const int r = static_cast<int>(rgb >> 16 & 0xff);
    const int g = static_cast<int>(rgb >> 8 & 0xff);
    const int b = static_cast<int>(rgb & 0xff);
    auto square = [](int d) { return long{d} * d; };
    auto level_value = [](int i) { return i == 0 ? 0 : 55 + 40 * i; };
    auto nearest_level = [&](int value) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (square(level_value(i) - value) < square(level_value(best) - value)) best = i;
        return best;
    };
    const int lr = nearest_level(r), lg = nearest_level(g), lb = nearest_level(b);
    long best =
        square(level_value(lr) - r) + square(level_value(lg) - g) + square(level_value(lb) - b);
    int best_index = 16 + 36 * lr + 6 * lg + lb;
    for (int i = 0; i < 24; ++i) {
        const int grey = 8 + 10 * i;
        const long d = square(grey - r) + square(grey - g) + square(grey - b);
        if (d < best) {
            best = d;
            best_index = 232 + i;
        }
    }
    return static_cast<short>(best_index);
}

char look_ascii(unsigned char byte) {
    if (byte == 0xff) return ' ';
    if (byte >= 0x80) return kAsciiHigh[byte - 0x80u];
    if (byte < 0x20) return kAsciiLow[byte];
    if (byte == 0x7f) return '?';
    return static_cast<char>(byte);
}

}  // namespace zolm
