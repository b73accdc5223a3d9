/*
 * Fits UTF-8 text to the locale's character set and to a line width. locale_text passes the answer
 * of locale_is_utf8 to locale_spelled, while text_wrap measures with text_length and cuts with
 * text_offset, at character starts. Spelling can lengthen a text, so it has to come before
 * wrapping.
 */
#include "text/locale_text.hpp"

#include <langinfo.h>

#include <cstring>

namespace zolm {

std::size_t text_length(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++n;
    }
    return n;
}

std::size_t text_offset(std::string_view utf8, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; at < utf8.size(); ++at) {
        // n counts lead bytes only, so the result is where a character starts: in "äb", count 1
        // gives offset 2.
        if ((static_cast<unsigned char>(utf8[at]) & 0xc0) != 0x80 && n++ == count) return at;
    }
    return at;
}

bool locale_is_utf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

std::string locale_spelled(std::string_view utf8, bool utf8_locale) {
    if (utf8_locale) return std::string(utf8);
    static constexpr std::string_view kSpelled[][2] = {
        {"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"Ä", "Ae"}, {"Ö", "Oe"}, {"Ü", "Ue"},
        {"ß", "ss"}, {"–", "-"},  {"→", "->"}, {"×", "x"},  {"„", "\""}, {"“", "\""}};
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        bool replaced = false;
        for (const auto& pair : kSpelled) {
            if (utf8.substr(at, pair[0].size()) == pair[0]) {
                out += pair[1];
                at += pair[0].size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += utf8[at++];
    }
    return out;
}

std::string locale_text(std::string_view utf8) { return locale_spelled(utf8, locale_is_utf8()); }

std::vector<std::string> text_wrap(std::string_view utf8, std::size_t width) {
    // With width 0 the cutting loop below would remove nothing and never end.
    if (width == 0) width = 1;
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t end = utf8.find(' ', at);
        if (end == std::string_view::npos) end = utf8.size();
        std::string word(utf8.substr(at, end - at));
        at = end + 1;
        // Done after the split at blanks, so these blanks cannot end a line.
        for (char& c : word) {
            if (c == '~') c = ' ';
        }
        if (!line.empty() && text_length(line) + 1 + text_length(word) > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        // The rest stays in line for the next word to join: at width 4, "abcdefghij" leaves "ij".
        while (text_length(line) > width) {
            const std::size_t cut = text_offset(line, width);
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace zolm
