// Golden screen rows: a row of 80 glyphs built from texts at columns.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zolm::test {

// An 80-column row (UTF-8) with each text placed at its column, blanks elsewhere.
std::string golden_row(const std::vector<std::pair<int, std::string>>& pieces);

// Number of glyphs in a UTF-8 text.
int glyph_count(const std::string& utf8);

// The eight rows of the main menu as the program shows it, keyed by row.
std::vector<std::pair<int, std::string>> main_menu_rows();

}  // namespace zolm::test
