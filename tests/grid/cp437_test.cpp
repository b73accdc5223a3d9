// The glyph table against the reference list of code page 437 glyphs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "grid/cp437.hpp"
#include "harness/grid_text.hpp"

namespace zolm {
namespace {

// Each data row gives a byte in hexadecimal and the code of its glyph, and the byte's table entry
// must equal that code.
TEST(Cp437, EveryByteShowsItsStandardGlyph) {
    std::ifstream in(std::string(ZOLM_TEST_DATA) + "/cp437.tsv");
    ASSERT_TRUE(in) << "missing tests/data/cp437.tsv";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string byte_hex, code;
        fields >> byte_hex >> code;
        const auto byte = static_cast<unsigned char>(std::stoi(byte_hex, nullptr, 16));
        // The first two characters of the code are a prefix and are cut off before the rest is
        // read as hexadecimal.
        auto glyph = static_cast<char32_t>(std::stoul(code.substr(2), nullptr, 16));
        if (byte == 0) glyph = U' ';  // a NUL cell shows as a blank
        EXPECT_EQ(cp437_glyph(byte), glyph) << byte_hex;
        ++rows;
    }
    // Without this count a table cut short would still pass, as the loop checks only the rows it
    // finds.
    EXPECT_EQ(rows, 256);
    EXPECT_EQ(cp437_glyph(1), U'\u263A');
    EXPECT_EQ(cp437_glyph(27), U'\u2190');
    EXPECT_EQ(cp437_glyph(127), U'\u2302');
    EXPECT_EQ(cp437_glyph(220), U'\u2584');
}

TEST(Cp437, ProgramTextsBecomeCodePage437Bytes) {
    EXPECT_EQ(cp437("Lösung"), "L\x94sung");
    // The expected text is split after \x81 because a hex escape takes in every hex digit that
    // follows, so the c of "ck" would become part of it.
    EXPECT_EQ(cp437("zurück Verhältnis muß"),
              "zur\x81"
              "ck Verh\x84ltnis mu\xE1");
    EXPECT_EQ(cp437("┌─┐│└┘▄"), "\xDA\xC4\xBF\xB3\xC0\xD9\xDC");
    EXPECT_EQ(cp437("€"), "?");  // no byte for it
    EXPECT_EQ(cp437_to_utf8(cp437("Datenträger ist schreibgeschützt !")),
              "Datenträger ist schreibgeschützt !");
}

}  // namespace
}  // namespace zolm
