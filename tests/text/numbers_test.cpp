// Number formatting as the screen and the results file show it. Expected
// texts write every blank as "_" so that field widths can be counted.
#include "text/numbers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace zolm {
namespace {

std::string shown(std::string text) {
    for (char& c : text)
        if (c == ' ') c = '_';
    return text;
}

struct PictureCase {
    std::string_view picture;
    float value;
    std::string_view expected;
};

TEST(NumberPicture, FormatsValuesIntoTheField) {
    const PictureCase cases[] = {
        // Every picture without literals over the same values.
        {"##", 0.0f, "_0"},
        {"###", 0.0f, "__0"},
        {"####", 0.0f, "___0"},
        {"##.##", 0.0f, "_0.00"},
        {"###.##", 0.0f, "__0.00"},
        {"####.##", 0.0f, "___0.00"},
        {"##", 5.0f, "_5"},
        {"###", 5.0f, "__5"},
        {"####", 5.0f, "___5"},
        {"##.##", 5.0f, "_5.00"},
        {"###.##", 5.0f, "__5.00"},
        {"####.##", 5.0f, "___5.00"},
        {"##", 12.0f, "12"},
        {"###", 12.0f, "_12"},
        {"####", 12.0f, "__12"},
        {"##.##", 12.0f, "12.00"},
        {"###.##", 12.0f, "_12.00"},
        {"####.##", 12.0f, "__12.00"},
        {"##", 64.0f, "64"},
        {"###", 64.0f, "_64"},
        {"####", 64.0f, "__64"},
        {"##.##", 64.0f, "64.00"},
        {"###.##", 64.0f, "_64.00"},
        {"####.##", 64.0f, "__64.00"},
        {"##", 100.0f, "%100"},
        {"###", 100.0f, "100"},
        {"####", 100.0f, "_100"},
        {"##.##", 100.0f, "%100.00"},
        {"###.##", 100.0f, "100.00"},
        {"####.##", 100.0f, "_100.00"},
        {"##", 0.5f, "_1"},
        {"###", 0.5f, "__1"},
        {"####", 0.5f, "___1"},
        {"##.##", 0.5f, "_0.50"},
        {"###.##", 0.5f, "__0.50"},
        {"####.##", 0.5f, "___0.50"},
        {"##", 2.625f, "_3"},
        {"###", 2.625f, "__3"},
        {"####", 2.625f, "___3"},
        {"##.##", 2.625f, "_2.63"},
        {"###.##", 2.625f, "__2.63"},
        {"####.##", 2.625f, "___2.63"},
        {"##", 2.675f, "_3"},
        {"###", 2.675f, "__3"},
        {"####", 2.675f, "___3"},
        {"##.##", 2.675f, "_2.67"},
        {"###.##", 2.675f, "__2.67"},
        {"####.##", 2.675f, "___2.67"},
        {"##", 12.345f, "12"},
        {"###", 12.345f, "_12"},
        {"####", 12.345f, "__12"},
        {"##.##", 12.345f, "12.35"},
        {"###.##", 12.345f, "_12.35"},
        {"####.##", 12.345f, "__12.35"},
        {"##", 33.333333f, "33"},
        {"###", 33.333333f, "_33"},
        {"####", 33.333333f, "__33"},
        {"##.##", 33.333333f, "33.33"},
        {"###.##", 33.333333f, "_33.33"},
        {"####.##", 33.333333f, "__33.33"},
        {"##", 99.995f, "%100"},
        {"###", 99.995f, "100"},
        {"####", 99.995f, "_100"},
        {"##.##", 99.995f, "%100.00"},
        {"###.##", 99.995f, "100.00"},
        {"####.##", 99.995f, "_100.00"},
        {"##", 999.99f, "%1000"},
        {"###", 999.99f, "%1000"},
        {"####", 999.99f, "1000"},
        {"##.##", 999.99f, "%999.99"},
        {"###.##", 999.99f, "999.99"},
        {"####.##", 999.99f, "_999.99"},
        {"##", 1234.5f, "%1235"},
        {"###", 1234.5f, "%1235"},
        {"####", 1234.5f, "1235"},
        {"##.##", 1234.5f, "%1234.50"},
        {"###.##", 1234.5f, "%1234.50"},
        {"####.##", 1234.5f, "1234.50"},
        {"##", -1.5f, "-2"},
        {"###", -1.5f, "_-2"},
        {"####", -1.5f, "__-2"},
        {"##.##", -1.5f, "-1.50"},
        {"###.##", -1.5f, "_-1.50"},
        {"####.##", -1.5f, "__-1.50"},

        // Literals before and after the field.
        {"### ", 7.0f, "__7_"},
        {" ### ", 7.0f, "___7_"},
        {"####.## ", 12.5f, "__12.50_"},
        {"###.## s", 12.5f, "_12.50_s"},
        // An overflowing field pushes the literals behind it to the right.
        {"###.## s", 1234.5f, "%1234.50_s"},
        {" ### ", 1000.0f, "_%1000_"},

        // Half-way values that are stored exactly round away from zero.
        {"##.##", 0.125f, "_0.13"},
        {"##.##", 0.375f, "_0.38"},
        {"##.##", 0.625f, "_0.63"},
        {"##.##", 0.875f, "_0.88"},
        {"###", -2.5f, "_-3"},
        // A carry into a new integer digit leaves the value no longer below 1.
        {"##.##", 0.995f, "_1.00"},
        {"#", 0.5f, "1"},
        {"#", 0.4f, "0"},

        // A negative value rounded to zero keeps its minus sign.
        {"###", -0.25f, "_-0"},
        {"###.##", -0.004f, "_-0.00"},
        {"##.##", -0.004f, "-0.00"},
        // With no blank to spare there is no room for the zero.
        {"#", -0.4f, "-"},
        // Far below the last place: no rounding, only zeros show.
        {"###.##", 1e-45f, "__0.00"},
        {"###.##", -1e-45f, "_-0.00"},
        {"##.##", 0.0001f, "_0.00"},
        {"####.####", 0.0001f, "___0.0001"},
        // Negative zero shows as zero.
        {"###", -0.0f, "__0"},

        // A clock difference across midnight overflows by three positions.
        {"###.##", -86385.0f, "%-86385.00"},
        // Overflow by more than four positions keeps the same form.
        {"##", 1e9f, "%1000000000"},
        {"##", 3.4e38f, "%339999995214436400000000000000000000000"},
        {"##.#", -123456.7f, "%-123456.7"},

        // Pictures outside the program's own: a field with no integer
        // positions, a point that no "#" follows, no field at all.
        {".##", 0.5f, ".50"},
        {".##", 1.5f, "%1.50"},
        {"##.", 3.0f, "_3."},
        {"Zeit", 3.0f, "Zeit"},
        {"", 3.0f, ""},
        {"## ##", 1.0f, "_1_##"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(number_picture(c.picture, c.value)), c.expected)
            << "picture \"" << c.picture << "\", value " << c.value;
}

TEST(NumberPlain, WritesAWholeNumberWithItsSign) {
    const struct {
        int value;
        std::string_view plain;
        std::string_view text;
    } cases[] = {
        {42, "42", "_42"},
        {0, "0", "_0"},
        {4, "4", "_4"},
        {81, "81", "_81"},
        {70, "70", "_70"},
        {-3, "3", "-3"},
        {-2147483647 - 1, "2147483648", "-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(number_plain(c.value)), c.plain) << "value " << c.value;
        EXPECT_EQ(shown(number_to_text(c.value)), c.text) << "value " << c.value;
        EXPECT_EQ(shown(number_print_text(c.value)), std::string(c.text) + "_")
            << "value " << c.value;
    }
}

}  // namespace
}  // namespace zolm
