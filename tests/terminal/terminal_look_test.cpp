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
