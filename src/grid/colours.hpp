// The 16 text colours of the grid as a backend shows them: their RGB
// value, and the number of the nearest ANSI colour (SGR 30 to 37 are 0 to
// 7, 90 to 97 are 8 to 15), which is also the curses colour number.
#pragma once

#include <array>
#include <cstdint>

namespace zolm {

struct TextColour {
    std::uint32_t rgb;
    short ansi;
};

// clang-format off
inline constexpr std::array<TextColour, 16> kTextColours = {{
    {0x000000, 0}, {0x0000AA, 4},  {0x00AA00, 2},  {0x00AAAA, 6},
    {0xAA0000, 1}, {0xAA00AA, 5},  {0xAA5500, 3},  {0xAAAAAA, 7},
    {0x555555, 8}, {0x5555FF, 12}, {0x55FF55, 10}, {0x55FFFF, 14},
    {0xFF5555, 9}, {0xFF55FF, 13}, {0xFFFF55, 11}, {0xFFFFFF, 15},
}};
// clang-format on

}  // namespace zolm
