// The terminal's colours and ASCII stand-ins, against the reference table
// of the 16 text colours and the glyphs they stand in for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "grid/colours.hpp"
#include "terminal/terminal_look.hpp"

namespace zolm {
namespace {

TEST(TerminalLook, TextColoursAreTheReferenceRgbAndAnsiColours) {
    std::ifstream in(std::string(ZOLM_TEST_DATA) + "/text-colours.tsv");
    ASSERT_TRUE(in) << "missing tests/data/text-colours.tsv";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string number, name, rgb, sgr;
        std::getline(fields, number, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, rgb, '\t');
        std::getline(fields, sgr, '\t');
        const TextColour& colour = kTextColours.at(std::stoul(number));
        EXPECT_EQ(colour.rgb, std::stoul(rgb.substr(1), nullptr, 16)) << name;
        const int code = std::stoi(sgr);
        EXPECT_EQ(colour.ansi, code >= 90 ? code - 90 + 8 : code - 30) << name;
        ++rows;
    }
    EXPECT_EQ(rows, 16);
}

TEST(TerminalLook, NearestPaletteColourComesFromTheCubeOrTheGreyRamp) {
    struct Case {
        std::uint32_t rgb;
        short index;
    };
    const Case cases[] = {
        {0x000000, 16},   // black: the cube's corner, not the terminal's own 0
        {0xFFFFFF, 231},  // white
        {0xAAAAAA, 248},  // light grey: grey 168 lies nearer than cube 175
        {0x0000AA, 19},   // blue: 0, 0, 175
        {0xFF5555, 203},  // light red: 255, 95, 95
    };
    for (const Case& c : cases) EXPECT_EQ(look_nearest_256(c.rgb), c.index) << std::hex << c.rgb;
}

// The palette entry of least squared distance, the lowest index on a tie,
// by trying all 240.
short nearest_by_search(std::uint32_t rgb) {
    const long r = rgb >> 16 & 0xff, g = rgb >> 8 & 0xff, b = rgb & 0xff;
    auto level = [](long i) { return i == 0 ? 0 : 55 + 40 * i; };
    long best = -1;
    short best_index = 0;
    for (short index = 16; index < 256; ++index) {
        const long i = index - 16;
        const long cr = index < 232 ? level(i / 36) : 8 + 10 * (index - 232);
        const long cg = index < 232 ? level(i / 6 % 6) : cr;
        const long cb = index < 232 ? level(i % 6) : cr;
        const long d = (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b);
        if (best < 0 || d < best) {
            best = d;
            best_index = index;
        }
    }
    return best_index;
}

TEST(TerminalLook, NearestPaletteColourIsTheNearestOfAllEntries) {
    // Every fifth value of each component, the ties between two levels
    // (115 lies as far from 95 as from 135) and the 16 text colours.
    for (std::uint32_t r = 0; r < 256; r += 5)
        for (std::uint32_t g = 0; g < 256; g += 5)
            for (std::uint32_t b = 0; b < 256; b += 5) {
                const std::uint32_t rgb = r << 16 | g << 8 | b;
                ASSERT_EQ(look_nearest_256(rgb), nearest_by_search(rgb)) << std::hex << rgb;
            }
    for (const std::uint32_t rgb : {0x737373u, 0x73005Fu, 0x2F2F2Fu, 0x9B9B9Bu, 0x5F0073u})
        EXPECT_EQ(look_nearest_256(rgb), nearest_by_search(rgb)) << std::hex << rgb;
    for (const TextColour& c : kTextColours)
        EXPECT_EQ(look_nearest_256(c.rgb), nearest_by_search(c.rgb)) << std::hex << c.rgb;
}

TEST(TerminalLook, EveryByteHasAPrintableAsciiStandIn) {
    for (int b = 0; b < 256; ++b) {
        const char c = look_ascii(static_cast<unsigned char>(b));
        EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << "byte " << b;
    }
    struct Case {
        unsigned char byte;
        char stand_in;
    };
    const Case cases[] = {{0x81, 'u'}, {0x94, 'o'}, {0xE1, 's'}, {0xC4, '-'}, {0xB3, '|'},
                          {0xDA, '+'}, {0xDB, '#'}, {0xCD, '='}, {0xFF, ' '}, {'7', '7'}};
    for (const Case& c : cases) EXPECT_EQ(look_ascii(c.byte), c.stand_in) << int{c.byte};
}

}  // namespace
}  // namespace zolm
