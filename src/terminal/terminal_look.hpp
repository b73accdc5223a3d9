// How the terminal backend draws a cell where the terminal falls short of
// the grid: the xterm palette colour nearest to a text colour, and the
// ASCII stand-in of a byte whose code page 437 glyph the locale cannot
// show. Pure functions, apart from ncurses.
#pragma once

#include <cstdint>

namespace zolm {

// The xterm palette's colour nearest to `rgb`, from the colour cube and the
// grey ramp (16 to 255); the first 16 are left out, as terminals set them
// as they please.
short look_nearest_256(std::uint32_t rgb);

// The printable ASCII character that stands in for `byte`: letters without
// their accents, box drawing as + - | and =, shades and blocks as #, and ?
// where nothing comes close. Bytes 32 to 126 stand for themselves; 0 and
// 255 are blanks.
char look_ascii(unsigned char byte);

}  // namespace zolm
