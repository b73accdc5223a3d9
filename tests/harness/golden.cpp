/*
 * Builds the rows a test expects on the screen by cutting UTF-8 text into glyphs and laying them
 * into 80 one-glyph cells, so that columns count glyphs and not bytes.
 */
#include "harness/golden.hpp"

namespace zolm::test {

namespace {

// Split UTF-8 into one string per glyph.
std::vector<std::string> glyphs(const std::string& utf8) {
    std::vector<std::string> out;
    for (char ch : utf8) {
        // A byte of the form 10xxxxxx continues the glyph before it, so C3 A4 stays one string; at
        // the very start of the text it gets a string of its own.
        if ((static_cast<unsigned char>(ch) & 0xC0) == 0x80 && !out.empty())
            out.back().push_back(ch);
        else
            out.emplace_back(1, ch);
    }
    return out;
}

}  // namespace

int glyph_count(const std::string& utf8) { return static_cast<int>(glyphs(utf8).size()); }

std::string golden_row(const std::vector<std::pair<int, std::string>>& pieces) {
    std::vector<std::string> cells(80, " ");
    for (const auto& [column, text] : pieces) {
        int c = column - 1;
        // Columns count from 1. A glyph past column 80 makes at() throw std::out_of_range, and a
        // later piece overwrites an earlier one.
        for (auto& g : glyphs(text)) cells.at(static_cast<std::size_t>(c++)) = g;
    }
    std::string out;
    for (auto& g : cells) out += g;
    return out;
}

std::vector<std::pair<int, std::string>> main_menu_rows() {
    return {{4, golden_row({{8, "ZOLM"}})},
            {5, golden_row({{8, "Rechnen im Zahlenraum bis 100"}})},
            {8, golden_row({{8, "      Auswahl:"}})},
            {10, golden_row({{8, "      < 0 >   Info"}})},
            {11, golden_row({{8, "      < 1 >   Malnehmen"}})},
            {12, golden_row({{8, "      < 2 >   Teilen"}})},
            {14, golden_row({{8, "      < E >   Ergebnis ansehen"}})},
            {19, golden_row({{8, "      <ESC>   Ende"}})}};
}

}  // namespace zolm::test
