/*
 * Works on a Screen the caller owns, through free functions that share its cursor, window and
 * current colours. Program text is converted to code page 437, passes the fit rule, then goes byte
 * by byte into the cells; a full row or a line end moves the cursor down and, on the window's
 * bottom row, scrolls. Blanked cells take the current colours, so set those before clearing or
 * printing.
 */
#include "grid/screen.hpp"

#include "grid/cp437.hpp"

namespace zolm {

namespace {

// A call refused for its arguments: error 5, which ends the program.
void screen_refuse(Screen& s) { s.error = 5; }

// Shift the window rows up by one and blank its bottom row.
void screen_scroll(Screen& s) {
    // Index r holds the row below row r; going top down copies each row before it is overwritten.
    for (int r = s.window_top; r < s.window_bottom; ++r) s.cells[r - 1] = s.cells[r];
    for (auto& c : s.cells[s.window_bottom - 1]) c = Cell{' ', s.fg, s.bg};
}

// Write one byte at the cursor, taking a pending wrap first.
void screen_put(Screen& s, char ch) {
    // Column 81 wraps only here, so filling the bottom row does not scroll until another byte
    // comes.
    if (s.column > kColumns) screen_line_end(s);
    s.cells[s.row - 1][s.column - 1] = Cell{static_cast<unsigned char>(ch), s.fg, s.bg};
    ++s.column;
}

}  // namespace

Cell& screen_cell(Screen& s, int row, int column) { return s.cells[row - 1][column - 1]; }

const Cell& screen_cell(const Screen& s, int row, int column) {
    return s.cells[row - 1][column - 1];
}

void screen_set_window(Screen& s, int top, int bottom) {
    if (top < 1 || bottom > kRows || top > bottom) return screen_refuse(s);
    s.window_top = top;
    s.window_bottom = bottom;
    s.row = top;
    s.column = 1;
}

void screen_clear(Screen& s) {
    for (int r = s.window_top; r <= s.window_bottom; ++r)
        for (auto& c : s.cells[r - 1]) c = Cell{' ', s.fg, s.bg};
    s.row = s.window_top;
    s.column = 1;
}

void screen_set_colour(Screen& s, int fg, int bg) {
    if (fg < 0 || fg > 15 || bg < 0 || bg > 7) return screen_refuse(s);
    s.fg = static_cast<std::uint8_t>(fg);
    s.bg = static_cast<std::uint8_t>(bg);
}

void screen_locate(Screen& s, int row, int column) {
    if (row < s.window_top || row > s.window_bottom || column < 1 || column > kColumns)
        return screen_refuse(s);
    s.row = row;
    s.column = column;
}

void screen_print(Screen& s, std::string_view text, bool line_end) {
    // At column 75 six cells are left (81 - 75): seven bytes start a new row, six stay. From
    // column 1 a longer text simply wraps.
    if (!text.empty() && s.column != 1 && static_cast<int>(text.size()) > kColumns + 1 - s.column)
        screen_line_end(s);
    screen_write(s, text);
    if (line_end) screen_line_end(s);
}

void screen_write(Screen& s, std::string_view text) {
    for (char ch : text) screen_put(s, ch);
}

void screen_print_text(Screen& s, std::string_view utf8, bool line_end) {
    // Converting first makes the fit rule count cells, not UTF-8 bytes.
    screen_print(s, cp437(utf8), line_end);
}

void screen_print_at(Screen& s, int row, int column, std::string_view utf8) {
    screen_locate(s, row, column);
    screen_print_text(s, utf8);
}

// Leaves black on light grey set; the earlier colours are not restored.
void screen_print_label(Screen& s, std::string_view before, std::string_view key,
                        std::string_view after) {
    screen_set_colour(s, kBlack, kLightGrey);
    screen_print_text(s, before);
    screen_set_colour(s, kRed, kLightGrey);
    screen_print_text(s, key);
    screen_set_colour(s, kBlack, kLightGrey);
    screen_print_text(s, after, true);
}

void screen_line_end(Screen& s) {
    // Also clears a pending wrap, so 80 characters plus a line end advance one row, not two.
    s.column = 1;
    if (s.row >= s.window_bottom) {
        screen_scroll(s);
        s.row = s.window_bottom;
    } else {
        ++s.row;
    }
}

}  // namespace zolm
