// The text screen: an in-memory grid of 25 rows by 80 columns, each cell a
// code page 437 byte and a colour pair, with the print semantics of the
// console (fit rule, pending wrap, line end, scrolling of the text window).
//
// Rows and columns count from 1 everywhere. The cursor column may stand at
// 81 (pending wrap) after a character went into column 80; the wrap happens
// only before the next character is written. The grid is the truth: the
// terminal backend only ever shows what is here.
//
// A call given a place or colour out of range (a fault of the program, no
// pupil's doing) changes nothing and leaves error 5 in `error`; the
// console then brings the end of the program at the next key wait, and
// control ends it with the error's report.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zolm {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// The 16 text colours used by the program.
enum Colour : std::uint8_t {
    kBlack = 0,
    kBlue = 1,
    kRed = 4,
    kMagenta = 5,
    kLightGrey = 7,
    kLightBlue = 9,
    kWhite = 15,
};

struct Cell {
    unsigned char ch = ' ';
    std::uint8_t fg = kLightGrey;  // 0 to 15
    std::uint8_t bg = kBlack;      // 0 to 7
    bool operator==(const Cell&) const = default;
};

struct Screen {
    std::array<std::array<Cell, kColumns>, kRows> cells{};
    int row = 1;
    int column = 1;
    int window_top = 1;
    int window_bottom = kRows;
    std::uint8_t fg = kLightGrey;
    std::uint8_t bg = kBlack;
    int error = 0;  // 5 once a call was refused; 0: none
};

// The cell at (row, column), both from 1.
Cell& screen_cell(Screen& s, int row, int column);
const Cell& screen_cell(const Screen& s, int row, int column);

// Set the text window to rows top..bottom; the cursor goes to (top, 1).
// Error 5 for rows outside 1 to 25 or top below bottom.
void screen_set_window(Screen& s, int top, int bottom);

// Blank every cell of the text window in the current colours; cursor home.
void screen_clear(Screen& s);

// Colours for all later writing, clearing and scrolling; error 5 for a
// foreground outside 0 to 15 or a background outside 0 to 7.
void screen_set_colour(Screen& s, int fg, int bg);

// Place the cursor; error 5 outside the window rows or columns 1 to 80.
void screen_locate(Screen& s, int row, int column);

// Print a text item: fit rule, then the characters, then an optional line end.
void screen_print(Screen& s, std::string_view text, bool line_end);

// Write characters at the cursor without the fit rule (picture output).
void screen_write(Screen& s, std::string_view text);

// Print a program text, given in UTF-8 and shown in code page 437, as a
// text item.
void screen_print_text(Screen& s, std::string_view utf8, bool line_end = false);

// Place the cursor at (row, column) and print the program text `utf8` there
// without a line end.
void screen_print_at(Screen& s, int row, int column, std::string_view utf8);

// A key label: `before` in black, `key` in red, `after` in black and a line
// end, all on light grey.
void screen_print_label(Screen& s, std::string_view before, std::string_view key,
                        std::string_view after);

// Move to column 1 of the next row, scrolling on the window's bottom row.
void screen_line_end(Screen& s);

}  // namespace zolm
