// The grid as tests read it back: a row's bytes, and code page 437 bytes
// as the glyphs a cell shows.
#pragma once

#include <string>
#include <string_view>

#include "grid/cp437.hpp"
#include "grid/screen.hpp"

namespace zolm {

// The bytes of one row (80 of them).
inline std::string screen_row_bytes(const Screen& s, int row) {
    std::string out;
    for (const Cell& c : s.cells[row - 1]) out.push_back(static_cast<char>(c.ch));
    return out;
}

// Code page 437 bytes to UTF-8, each byte as its glyph.
inline std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) append_utf8(out, cp437_glyph(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace zolm
