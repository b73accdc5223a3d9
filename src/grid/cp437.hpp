// Code page 437: the character set of every text the program prints or
// writes. Program texts are written in UTF-8 in the source and turned into
// code page 437 bytes once, where they are defined.
#pragma once

#include <string>
#include <string_view>

namespace zolm {

// The Unicode glyph that a text-mode cell shows for `byte` (0 is a blank).
char32_t cp437_glyph(unsigned char byte);

// UTF-8 text to code page 437 bytes; a character without a byte becomes '?'.
std::string cp437(std::string_view utf8);

// The length of the valid UTF-8 sequence at the start of `text` and its
// code point in `code`, or 0 when it does not start with one (an empty
// text included).
std::size_t utf8_sequence(std::string_view text, char32_t& code);

// Append one code point to `out` as UTF-8.
void append_utf8(std::string& out, char32_t cp);

}  // namespace zolm
