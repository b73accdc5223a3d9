// Print semantics of the text screen: fit rule, pending wrap, line end,
// scrolling of the text window, clearing, colours and error 5.
#include <gtest/gtest.h>

#include "grid/screen.hpp"
#include "platform/error.hpp"

namespace zolm {
namespace {

struct ScreenTest : ::testing::Test {
    void SetUp() override {
        // The colours must be set before the clear, which blanks the cells in the current colours.
        // FitRule calls this again to get an empty screen for each of its cases.
        screen_set_window(s, 1, 25);
        screen_set_colour(s, kBlack, kLightGrey);
        screen_clear(s);
    }
    // Fill every row with its own marker letter so scrolling shows.
    void mark_rows() {
        // Row 1 gets 'A' and row 25 gets 'Y', so the letter found in column 1 tells which row
        // moved there.
        for (int r = 1; r <= 25; ++r)
            screen_cell(s, r, 1).ch = static_cast<unsigned char>('A' + r - 1);
    }
    Screen s;
};

TEST_F(ScreenTest, StartsLightGreyOnBlackBeforeAnyColourIsSet) {
    // The fixture's own screen has already been given black on light grey, so the initial state
    // needs one that SetUp has not touched.
    Screen fresh;
    EXPECT_EQ(fresh.fg, kLightGrey);
    EXPECT_EQ(fresh.bg, kBlack);
    EXPECT_EQ(screen_cell(fresh, 25, 80), (Cell{' ', kLightGrey, kBlack}));
}

TEST_F(ScreenTest, ClearBlanksInTheCurrentColoursAndHomesTheCursor) {
    screen_locate(s, 10, 10);
    screen_print(s, "xyz", false);
    screen_set_colour(s, kRed, kBlack);
    screen_clear(s);
    // ASSERT stops at the first wrong cell, where EXPECT could report up to 2000 of them.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(screen_cell(s, r, c), (Cell{' ', kRed, kBlack}));
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.column, 1);
}

TEST_F(ScreenTest, ColoursApplyToLaterWritingOnly) {
    screen_print(s, "a", false);
    screen_set_colour(s, kRed, kLightGrey);
    screen_print(s, "b", false);
    EXPECT_EQ(screen_cell(s, 1, 1).fg, kBlack);
    EXPECT_EQ(screen_cell(s, 1, 2).fg, kRed);
}

TEST_F(ScreenTest, FullLastRowDoesNotScrollUntilALineEnd) {
    mark_rows();
    screen_locate(s, 25, 1);
    screen_print(s, std::string(80, '='), false);
    EXPECT_EQ(screen_cell(s, 1, 1).ch, 'A');
    EXPECT_EQ(s.column, 81);  // pending wrap
    screen_line_end(s);
    EXPECT_EQ(screen_cell(s, 1, 1).ch, 'B');  // scrolled once
    EXPECT_EQ(screen_row_bytes(s, 24), std::string(80, '='));
    EXPECT_EQ(screen_row_bytes(s, 25), std::string(80, ' '));
    EXPECT_EQ(s.row, 25);
    EXPECT_EQ(s.column, 1);
}

TEST_F(ScreenTest, LineEndAtPendingWrapMovesDownOneRowOnly) {
    screen_locate(s, 3, 1);
    screen_print(s, std::string(80, 'x'), true);
    // The 80 characters leave the cursor at column 81 of row 3. The line end uses up that pending
    // wrap instead of adding to it, so the cursor lands on row 4 and not on row 5.
    EXPECT_EQ(s.row, 4);
    EXPECT_EQ(s.column, 1);
}

TEST_F(ScreenTest, PendingWrapHappensBeforeTheNextCharacter) {
    screen_locate(s, 3, 80);
    screen_write(s, "ab");
    EXPECT_EQ(screen_cell(s, 3, 80).ch, 'a');
    EXPECT_EQ(screen_cell(s, 4, 1).ch, 'b');
}

TEST_F(ScreenTest, FitRule) {
    struct Case {
        int column;
        std::size_t length;
        int row_after, first_column;  // where the text starts
    };
    // From column c there are 81 - c columns left: 11 from column 70, so length 11 stays on row 5
    // while 12 and 20 start on row 6. A text of 100 in column 1 could not fit on any row, so it
    // starts where it is and wraps.
    for (const Case& c :
         {Case{70, 20, 6, 1},                      // does not fit: line end first
          Case{70, 11, 5, 70},                     // exactly fits columns 70 to 80
          Case{70, 12, 6, 1}, Case{1, 100, 5, 1},  // column 1: never a line end first
          Case{81, 1, 6, 1}}) {                    // pending wrap: nothing fits
        // A fresh screen keeps a 'q' left by an earlier case from satisfying this one.
        SetUp();
        // Column 81 cannot be reached with screen_locate, which raises error 5 for it. The case
        // writes one character in column 80 instead, which leaves the wrap pending.
        screen_locate(s, 5, c.column == 81 ? 80 : c.column);
        if (c.column == 81) screen_write(s, "z");
        screen_print(s, std::string(c.length, 'q'), false);
        EXPECT_EQ(screen_cell(s, c.row_after, c.first_column).ch, 'q')
            << c.column << " " << c.length;
        // A blank to the left shows that the text begins in this column and not earlier.
        if (c.first_column > 1) {
            EXPECT_EQ(screen_cell(s, c.row_after, c.first_column - 1).ch, ' ');
        }
    }
}

TEST_F(ScreenTest, EmptyTextNeverTriggersTheFitRule) {
    screen_locate(s, 5, 81 - 1);
    screen_write(s, "z");
    // An empty text must leave the pending wrap alone, although no column is left on the row.
    screen_print(s, "", false);
    EXPECT_EQ(s.row, 5);
    EXPECT_EQ(s.column, 81);
}

TEST_F(ScreenTest, ScrollingBlanksTheBottomRowInTheCurrentColours) {
    mark_rows();
    screen_set_colour(s, kLightBlue, kLightGrey);
    screen_locate(s, 25, 3);
    // The text fills columns 3 to 59 and leaves the cursor at 60, with columns 60 to 80 free.
    screen_print(s, std::string(57, 'm'), false);
    screen_print(s, std::string(23, ' '), false);  // 21 columns left: line end first
    EXPECT_EQ(screen_row_bytes(s, 24), "Y " + std::string(57, 'm') + std::string(21, ' '));
    EXPECT_EQ(screen_cell(s, 25, 1), (Cell{' ', kLightBlue, kLightGrey}));
    // The 23 printed blanks reach only column 23, so the colours in column 80 can come only from
    // the scroll itself.
    EXPECT_EQ(screen_cell(s, 25, 80), (Cell{' ', kLightBlue, kLightGrey}));
    EXPECT_EQ(s.row, 25);
    EXPECT_EQ(s.column, 24);
}

TEST_F(ScreenTest, PlacingTheCursorOutsideTheScreenIsError5) {
    // Only the first element names std::pair. The list's type is deduced from it, and the other
    // braces are converted to it.
    for (auto [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
        try {
            screen_locate(s, row, column);
            ADD_FAILURE() << row << "," << column;
        } catch (const Error& e) {
            EXPECT_EQ(e.number, 5);
        }
    }
    EXPECT_NO_THROW(screen_locate(s, 25, 80));
}

}  // namespace
}  // namespace zolm
