// Texts shown outside the 80 x 25 grid: the help, the notice on a small
// terminal and the messages on standard error. They are written in UTF-8;
// where the locale's character set is not UTF-8 their umlauts and ß are
// spelled out in ASCII, one way everywhere (ä ae, ö oe, ü ue, Ä Ae, Ö Oe,
// Ü Ue, ß ss), and so are the few other signs the reports use (– -, → ->,
// × x, „ and “ "). Inside the grid a cell holds one character, so the grid has
// stand-ins of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zolm {

// True when the locale's character set is UTF-8.
bool locale_is_utf8();

// `utf8` as it is when `utf8_locale`, else with its umlauts and ß spelled
// out in ASCII.
std::string locale_spelled(std::string_view utf8, bool utf8_locale);

// The number of characters in `utf8`, which is the columns it takes on a
// terminal (continuation bytes not counted).
std::size_t text_length(std::string_view utf8);

// The byte offset of character `count` (from 0) in `utf8`, or its size
// when it has no more characters.
std::size_t text_offset(std::string_view utf8, std::size_t count);

// `utf8` for the current locale.
std::string locale_text(std::string_view utf8);

// Break `utf8` into lines of at most `width` characters at its blanks; a
// word longer than a line is cut. '~' is a blank that does not break.
std::vector<std::string> text_wrap(std::string_view utf8, std::size_t width);

}  // namespace zolm
