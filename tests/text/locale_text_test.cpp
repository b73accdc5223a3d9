// Texts outside the grid: one ASCII spelling of the umlauts, and breaking
// at blanks so that a terminal never cuts a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/locale_text.hpp"

namespace zolm {
namespace {

// Each umlaut becomes two letters and ß becomes "ss"; a capital keeps only its first letter large,
// as in "Aepfel". With true the text comes back unchanged.
TEST(LocaleText, SpellsEveryUmlautOneWayOutsideUtf8) {
    EXPECT_EQ(locale_spelled("Rücktaste löschen, wählen, Äpfel, Öl, Übung, groß", false),
              "Ruecktaste loeschen, waehlen, Aepfel, Oel, Uebung, gross");
    EXPECT_EQ(locale_spelled("Rücktaste", true), "Rücktaste");
}

using Lines = std::vector<std::string>;

struct WrapCase {
    const char* what;
    std::string text;
    // In characters, so "größer" takes 6 although it has 8 bytes.
    std::size_t width;
    Lines lines;
};

// The blank at a break disappears, while the three blanks inside a line stay. A tilde prints as a
// blank but never breaks: at width 9, "mit 80 x 25" would need 11, so "80 x 25" moves down whole.
// Width 0 acts like 1, so wrapping still advances, and an empty text gives no lines.
TEST(LocaleText, WrapBreaksAtBlanksAndCountsCharactersNotBytes) {
    const WrapCase cases[] = {
        {"fits", "zwei Wörter", 11, {"zwei Wörter"}},
        {"breaks before the word that does not fit",
         "Nicht abgefangener Fehler: Nr.: 75 ;   bitte melden ... (Pfad-/Datei-Zugriffsfehler)",
         79,
         {"Nicht abgefangener Fehler: Nr.: 75 ;   bitte melden ...",
          "(Pfad-/Datei-Zugriffsfehler)"}},
        {"umlauts count as one column", "größer größer", 6, {"größer", "größer"}},
        {"a tilde is a blank that holds", "mit 80~x~25 Zeichen", 9, {"mit", "80 x 25", "Zeichen"}},
        {"a word longer than a line is cut", "Zugriffsfehler", 5, {"Zugri", "ffsfe", "hler"}},
        {"cut between characters, not bytes", "ääää", 3, {"äää", "ä"}},
        {"no width at all", "ab", 0, {"a", "b"}},
        {"nothing", "", 10, {}},
    };
    for (const WrapCase& c : cases) {
        EXPECT_EQ(text_wrap(c.text, c.width), c.lines) << c.what;
    }
}

// The offset is the number of bytes before character `count`: in "Jürgen" J takes 1 and ü 2, so
// character 2 starts at 3. A count past the end gives the byte length, as 9 in "Kind" gives 4.
TEST(LocaleText, LengthAndOffsetCountCharactersNotBytes) {
    struct Case {
        const char* text;
        std::size_t length;
        std::size_t count;
        std::size_t offset;  // of character `count`
    };
    const Case cases[] = {
        {"", 0, 0, 0},   {"Kind", 4, 2, 2}, {"Kind", 4, 9, 4}, {"Jürgen", 6, 2, 3},
        {"Öz", 2, 1, 2}, {"ßß", 2, 2, 4},   {"a→b", 3, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_length(c.text), c.length);
        EXPECT_EQ(text_offset(c.text, c.count), c.offset);
    }
}

}  // namespace
}  // namespace zolm
