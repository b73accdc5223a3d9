#include "terminal/terminal_look.hpp"

#include <climits>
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

short look_nearest_256(std::uint32_t rgb) {
    const int r = static_cast<int>(rgb >> 16 & 0xff);
    const int g = static_cast<int>(rgb >> 8 & 0xff);
    const int b = static_cast<int>(rgb & 0xff);
    long best = LONG_MAX;
    int best_index = 16;
    auto consider = [&](int index, int cr, int cg, int cb) {
        const long d = long{cr - r} * (cr - r) + long{cg - g} * (cg - g) + long{cb - b} * (cb - b);
        if (d < best) {
            best = d;
            best_index = index;
        }
    };
    auto level = [](int i) { return i == 0 ? 0 : 55 + 40 * i; };
    for (int i = 0; i < 216; ++i) consider(16 + i, level(i / 36), level(i / 6 % 6), level(i % 6));
    for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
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
