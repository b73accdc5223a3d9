// Print semantics of the text screen: fit rule, pending wrap, line end,
// scrolling of the text window, clearing, colours and error 5.
#include <gtest/gtest.h>

#include <tuple>

#include "grid/screen.hpp"
#include "harness/grid_text.hpp"

namespace zolm {
namespace {

struct ScreenTest : ::testing::Test {
    void SetUp() override {
        // The colours must be set before the clear, which blanks the cells in the current colours.
        // Tests therefore begin with black on light grey blanks and the whole screen as the text
        // window.
        screen_set_window(s, 1, 25);
        screen_set_colour(s, kBlack, kLightGrey);
        screen_clear(s);
    }
    // Fill every row with its own marker letter so scrolling shows.
    void mark_rows() {
        // Row 1 gets A and row 25 gets Y, so the letter found in column 1 tells which row was
        // moved there.
        for (int r = 1; r <= 25; ++r)
            screen_cell(s, r, 1).ch = static_cast<unsigned char>('A' + r - 1);
    }
    Screen s;
};

TEST_F(ScreenTest, StartsLightGreyOnBlackBeforeAnyColourIsSet) {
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
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(screen_cell(s, r, c), (Cell{' ', kRed, kBlack}));
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.column, 1);
}

// Colours are kept per cell: the a keeps the black it was written in after the current foreground
// has turned red.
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
    // Eighty characters from column 1 fill the row exactly. The cursor then rests at 81, one past
    // the last column, and the move to the next row is held back.
    screen_print(s, std::string(80, '='), false);
    EXPECT_EQ(screen_cell(s, 1, 1).ch, 'A');
    EXPECT_EQ(s.column, 81);  // pending wrap
    screen_line_end(s);
    // Row 1 now shows the marker of the former row 2. A C here would mean that the pending wrap
    // and the line end had each scrolled.
    EXPECT_EQ(screen_cell(s, 1, 1).ch, 'B');  // scrolled once
    EXPECT_EQ(screen_row_bytes(s, 24), std::string(80, '='));
    EXPECT_EQ(screen_row_bytes(s, 25), std::string(80, ' '));
    EXPECT_EQ(s.row, 25);
    EXPECT_EQ(s.column, 1);
}

TEST_F(ScreenTest, LineEndAtPendingWrapMovesDownOneRowOnly) {
    screen_locate(s, 3, 1);
    // The text fills row 3 and leaves a pending wrap, and the closing line end uses that wrap up.
    // The cursor lands on row 4, not 5.
    screen_print(s, std::string(80, 'x'), true);
    EXPECT_EQ(s.row, 4);
    EXPECT_EQ(s.column, 1);
}

TEST_F(ScreenTest, PendingWrapHappensBeforeTheNextCharacter) {
    screen_locate(s, 3, 80);
    // This uses screen_write since screen_print would apply the fit rule: two characters do not
    // fit at column 80, so both would move to row 4.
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
    // From column c there are 81 - c columns left. At column 70 that makes 11, so 11 characters
    // stay on row 5 and 12 start on row 6.
    for (const Case& c :
         {Case{70, 20, 6, 1},                      // does not fit: line end first
          Case{70, 11, 5, 70},                     // exactly fits columns 70 to 80
          Case{70, 12, 6, 1}, Case{1, 100, 5, 1},  // column 1: never a line end first
          Case{81, 1, 6, 1}}) {                    // pending wrap: nothing fits
        // Each case needs a blank screen, or letters left by the case before could satisfy the
        // check.
        SetUp();
        // screen_locate refuses column 81, so that case goes to column 80 and writes one character
        // to reach the pending wrap.
        screen_locate(s, 5, c.column == 81 ? 80 : c.column);
        if (c.column == 81) screen_write(s, "z");
        screen_print(s, std::string(c.length, 'q'), false);
        EXPECT_EQ(screen_cell(s, c.row_after, c.first_column).ch, 'q')
            << c.column << " " << c.length;
        // A blank just left of the expected start proves that the text begins there and not
        // earlier.
        if (c.first_column > 1) {
            EXPECT_EQ(screen_cell(s, c.row_after, c.first_column - 1).ch, ' ');
        }
    }
}

TEST_F(ScreenTest, EmptyTextNeverTriggersTheFitRule) {
    screen_locate(s, 5, 81 - 1);
    screen_write(s, "z");
    // Not even one character fits at a pending wrap, yet printing nothing must leave the cursor
    // where it is.
    screen_print(s, "", false);
    EXPECT_EQ(s.row, 5);
    EXPECT_EQ(s.column, 81);
}

TEST_F(ScreenTest, ScrollingBlanksTheBottomRowInTheCurrentColours) {
    mark_rows();
    screen_set_colour(s, kLightBlue, kLightGrey);
    screen_locate(s, 25, 3);
    // The text takes columns 3 to 59, which leaves 60 to 80 free, or 21 columns. The 23 blanks
    // that follow do not fit, and the line end on row 25 scrolls the window.
    screen_print(s, std::string(57, 'm'), false);
    screen_print(s, std::string(23, ' '), false);  // 21 columns left: line end first
    // Y is the marker of row 25, moved up with its text: 2 + 57 + 21 makes the full 80 columns.
    EXPECT_EQ(screen_row_bytes(s, 24), "Y " + std::string(57, 'm') + std::string(21, ' '));
    EXPECT_EQ(screen_cell(s, 25, 1), (Cell{' ', kLightBlue, kLightGrey}));
    // The 23 blanks reach only column 23, so the colours in column 80 come from the scroll itself.
    EXPECT_EQ(screen_cell(s, 25, 80), (Cell{' ', kLightBlue, kLightGrey}));
    EXPECT_EQ(s.row, 25);
    EXPECT_EQ(s.column, 24);
}

TEST_F(ScreenTest, APlaceOrColourOutOfRangeChangesNothingAndLeavesError5) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*call)(Screen&);
    };
    const Case cases[] = {
        {"row 0", [](Screen& t) { screen_locate(t, 0, 1); }},
        {"row 26", [](Screen& t) { screen_locate(t, 26, 1); }},
        {"column 0", [](Screen& t) { screen_locate(t, 1, 0); }},
        {"column 81", [](Screen& t) { screen_locate(t, 1, 81); }},
        {"above the window", [](Screen& t) { screen_locate(t, 3, 1); }},
        {"window from row 0", [](Screen& t) { screen_set_window(t, 0, 25); }},
        {"window to row 26", [](Screen& t) { screen_set_window(t, 1, 26); }},
        {"window upside down", [](Screen& t) { screen_set_window(t, 9, 8); }},
        {"foreground 16", [](Screen& t) { screen_set_colour(t, 16, 0); }},
        {"foreground -1", [](Screen& t) { screen_set_colour(t, -1, 0); }},
        {"background 8", [](Screen& t) { screen_set_colour(t, 0, 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen t;
        // Window, cursor and colours are moved off a new screen's values, so a refused call that
        // reset any of them would show. The cursor is placed after the window because setting a
        // window moves it.
        screen_set_window(t, 5, 20);
        screen_locate(t, 7, 9);
        screen_set_colour(t, kRed, kLightGrey);
        const Screen before = t;
        c.call(t);
        EXPECT_EQ(t.error, 5);
        EXPECT_EQ(t.cells, before.cells);
        EXPECT_EQ(std::tie(t.row, t.column, t.window_top, t.window_bottom, t.fg, t.bg),
                  std::tie(before.row, before.column, before.window_top, before.window_bottom,
                           before.fg, before.bg));
    }
    // The outermost valid values must be accepted: last row and column, a window of a single row,
    // and the highest foreground and background.
    screen_locate(s, 25, 80);
    screen_set_window(s, 25, 25);
    screen_set_colour(s, 15, 7);
    EXPECT_EQ(s.error, 0);
    // The column is 1 although 80 was set before, because the new window puts the cursor at its
    // own start.
    EXPECT_EQ(std::tie(s.row, s.column, s.fg, s.bg), std::make_tuple(25, 1, 15, 7));
}

}  // namespace
}  // namespace zolm
