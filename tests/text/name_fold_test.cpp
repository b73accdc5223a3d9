// The name fold: one pupil for names that differ only in case (full case
// folding) or in composed and decomposed marks, over every script whose
// letters have a case, and apart for names that differ otherwise; names
// that show nothing; over Unicode's own normalisation test and case
// foldings where Debian's unicode-data is installed.
#include "text/name_fold.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

#include "grid/cp437.hpp"

namespace zolm {
namespace {

// One row of the two comparison tables below. The struct doesn't say whether a and b must fold
// alike: the first test wants equal folds, the second unequal ones. The label what is printed on
// failure, because two spellings of one name can look identical in the output.
struct Same {
    const char* what;
    const char* a;
    const char* b;
};

TEST(NameFold, NamesThatDifferOnlyInCaseOrInHowTheirMarksAreWrittenAreOne) {
    const Same same[] = {
        {"ASCII", "Anna", "aNNA"},
        {"Latin-1, composed", "\u00d6ZLEM", "\u00f6zlem"},
        {"Latin-1, decomposed", "Ju\u0308rgen", "J\u00fcrgen"},
        {"decomposed capital", "JU\u0308RGEN", "j\u00fcrgen"},
        {"sharp s", "Strau\u00df", "STRAUSS"},
        {"capital sharp s", "STRA\u1e9eE", "strasse"},
        {"Latin Extended-A", "\u0141UKASZ \u0158EHO\u0158", "\u0142ukasz \u0159eho\u0159"},
        {"Latin Extended-B", "\u01c4EMAL \u018fL\u0130", "\u01c6emal \u0259li\u0307"},
        {"a digraph's title case", "\u01c5emal", "\u01c4EMAL"},
        {"Romanian", "\u0218TEFAN", "s\u0326tefan"},
        {"Vietnamese, two marks", "NGUY\u1ec4N", "nguye\u0302\u0303n"},
        {"marks in either order", "s\u0323\u0307", "\u1e69"},
        {"marks of one class keep their order", "a\u0301\u0300", "\u00e1\u0300"},
        {"Turkish dotted capital", "\u0130LAYDA", "i\u0307layda"},
        {"Greek with accent", "\u0386\u039d\u039d\u0391", "\u03ac\u03bd\u03bd\u03b1"},
        {"Greek final sigma", "\u039d\u0399\u039a\u039f\u039b\u0391\u039f\u03a3",
         "\u03bd\u03b9\u03ba\u03bf\u03bb\u03b1\u03bf\u03c2"},
        {"Greek with two marks", "\u0390", "\u03b9\u0308\u0301"},
        {"Cyrillic", "\u0418\u0412\u0410\u041d", "\u0438\u0432\u0430\u043d"},
        {"Cyrillic extensions", "\u0490\u0410\u041b\u0418\u041d\u0410 \u0401",
         "\u0491\u0430\u043b\u0438\u043d\u0430 \u0435\u0308"},
        {"Armenian", "\u0531\u0546\u0546\u0531", "\u0561\u0576\u0576\u0561"},
        {"Armenian ligature", "\u0587", "\u0565\u0582"},
        {"Georgian", "\u1c9c\u1c98\u1c9c\u1c9d", "\u10dc\u10d8\u10dc\u10dd"},
        {"Georgian Asomtavruli", "\u10a0", "\u2d00"},
        {"Cherokee", "\u13a0\u13f5", "\uab70\u13fd"},
        {"Deseret", "\U00010400", "\U00010428"},
        {"Latin ligature", "\ufb00", "FF"},
        {"Hangul syllable and its jamo", "\ud55c", "\u1112\u1161\u11ab"},
        {"Angstrom sign", "\u212b", "\u00e5"},
        {"Kelvin sign", "\u212a", "k"},
    };
    for (const Same& c : same) EXPECT_EQ(name_fold(c.a), name_fold(c.b)) << c.what;
}

TEST(NameFold, NamesThatDifferOtherwiseStayApart) {
    // These rows guard against folding too much, such as dropping marks or spelling an umlaut as a
    // vowel and e. Bytes that are not UTF-8 must also survive the fold, or the two names ending in
    // different stray bytes would become one pupil.
    const Same apart[] = {
        {"another letter", "Anna", "Anne"},
        {"a mark more", "Jurgen", "J\u00fcrgen"},
        {"another mark", "Zo\u00eb", "Zo\u00e9"},
        {"umlaut and e", "J\u00fcrgen", "Juergen"},
        {"dotted and plain capital I", "\u0130layda", "Ilayda"},
        {"dotless i", "\u0131layda", "ilayda"},
        {"a blank", "Anna Lena", "AnnaLena"},
        {"marks of other classes", "a\u0323", "a\u0301"},
        {"a byte that is no UTF-8", "Anna\xff", "Anna\xfe"},
        {"a compatibility ideograph, kept as file systems keep it", "\uf900", "\u8c48"},
    };
    for (const Same& c : apart) EXPECT_NE(name_fold(c.a), name_fold(c.b)) << c.what;
}

TEST(NameFold, TheFoldIsSmallAndDecomposed) {
    // Exact results, which the comparisons above leave open: small letters, marks split off their
    // letters, sharp s as two letters. Cherokee runs the other way, since Unicode folds its small
    // letters to the capitals, so U+AB70 becomes U+13A0.
    const std::pair<const char*, const char*> folds[] = {
        {"Strau\u00df", "strauss"},
        {"J\u00dcRGEN", "ju\u0308rgen"},
        {"\u0130", "i\u0307"},
        {"\u1e9e", "ss"},
        {"\u03a3\u03c2", "\u03c3\u03c3"},
        {"\uab70", "\u13a0"},
        {"Anna\xff", "anna\xff"},
        {"", ""},
    };
    for (const auto& [name, fold] : folds) EXPECT_EQ(name_fold(name), fold) << name;
}

TEST(NameFold, ANameOfMarksOrBlanksOnlyShowsNothing) {
    // The flag is what name_unseen must return: true when a name has nothing but blanks and marks,
    // the empty name included.
    const std::pair<const char*, bool> names[] = {
        {"", true},         {"\u0301\u0301\u0301", true},
        {" \u0308 ", true}, {"\u200b", true},
        {"\u3000", true},   {"\u0903", true},  // a spacing mark
        {"\u20dd", true},                      // an enclosing mark
        {"a\u0301", false}, {"\u00e1", false},
        {"7", false},       {"-", false},
        {"\xff", false},  // shown as "?"
    };
    for (const auto& [name, unseen] : names) EXPECT_EQ(name_unseen(name), unseen) << name;
    // Each mark without a letter gets a dotted circle (U+25CC) of its own to sit on, so two marks
    // give two circles.
    EXPECT_EQ(name_marks_shown("\u0301\u0301"), "\u25cc\u0301\u25cc\u0301");
    EXPECT_EQ(name_marks_shown("Ju\u0308rgen"), "Ju\u0308rgen");
    // A blank doesn't count as a letter to carry marks: it stays, and both marks after it get
    // circles.
    EXPECT_EQ(name_marks_shown(" \u0308\u0301"), " \u25cc\u0308\u25cc\u0301");
    EXPECT_EQ(name_marks_shown(" "), " ");
}

// A line's field of code points ("1E0A 0323") as UTF-8; false when it holds
// a CJK compatibility ideograph, which the fold keeps as it is.
bool field_text(const std::string& field, std::string& text) {
    std::istringstream codes(field);
    std::string code;
    // Code points are appended to text one by one, so after a false return it may hold the start
    // of the field. Both callers drop the whole line then.
    while (codes >> code) {
        const auto c = static_cast<char32_t>(std::stoul(code, nullptr, 16));
        if ((c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F)) return false;
        append_utf8(text, c);
    }
    return true;
}

// Every line of NormalizationTest.txt: the source, its canonical
// composition and its canonical decomposition are one name.
TEST(NameFold, CanonicallyEquivalentNamesFoldAlikeOverUnicodesOwnTest) {
    // popen starts a shell, so it succeeds even when bzcat or the data is missing. That case shows
    // up only as empty output, which is why the skip below depends on the count of checked lines.
    std::FILE* data =
        ::popen("bzcat /usr/share/unicode/NormalizationTest.txt.bz2 2>/dev/null", "r");
    ASSERT_NE(data, nullptr);
    int checked = 0;
    int apart = 0;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, data) != nullptr) {
        const std::string line(buffer);
        if (line.empty() || line[0] == '#' || line[0] == '@') continue;
        std::istringstream fields(line);
        std::string source, composed, decomposed;
        std::getline(fields, source, ';');
        std::getline(fields, composed, ';');
        std::getline(fields, decomposed, ';');
        std::string a, b, c;
        // One compatibility ideograph in any of the three fields drops the line, because the fold
        // keeps it while the decomposition replaces it.
        if (!field_text(source, a) || !field_text(composed, b) || !field_text(decomposed, c))
            continue;
        ++checked;
        // The decomposed form serves as the yardstick: if the other two fold to the same text, all
        // three agree.
        const std::string fold = name_fold(c);
        if (name_fold(a) == fold && name_fold(b) == fold) continue;
        // All mismatches are counted but only the first five are printed. ADD_FAILURE doesn't
        // leave the test, so the loop still runs on to the closing of the pipe.
        if (++apart <= 5) ADD_FAILURE() << "folded apart: " << source << " / " << decomposed;
    }
    ::pclose(data);
    if (checked == 0) GTEST_SKIP() << "no NormalizationTest.txt (Debian's unicode-data)";
    EXPECT_EQ(apart, 0) << "of " << checked << " lines";
    // A floor on the lines compared, since input cut short or lines wrongly skipped would
    // otherwise pass with no mismatch.
    EXPECT_GT(checked, 18000);
}

// Every full case folding of CaseFolding.txt (statuses C and F): a letter
// and what it folds to are one name.
TEST(NameFold, EveryLetterFoldsAsUnicodesCaseFoldingSays) {
    std::FILE* data = std::fopen("/usr/share/unicode/CaseFolding.txt", "r");
    if (data == nullptr) GTEST_SKIP() << "no CaseFolding.txt (Debian's unicode-data)";
    int checked = 0;
    int apart = 0;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, data) != nullptr) {
        const std::string line(buffer);
        if (line.empty() || line[0] == '#' || line.find(';') == std::string::npos) continue;
        std::istringstream fields(line);
        std::string code, status, mapping;
        std::getline(fields, code, ';');
        std::getline(fields, status, ';');
        std::getline(fields, mapping, ';');
        if (status != " C" && status != " F") continue;
        std::string letter, folded;
        if (!field_text(code, letter) || !field_text(mapping, folded)) continue;
        ++checked;
        // Equal folds alone would also pass if the fold went the wrong way and turned the small
        // letter into the capital. The second condition therefore demands that the letter itself
        // changes.
        if (name_fold(letter) == name_fold(folded) && name_fold(letter) != letter) continue;
        if (++apart <= 5) ADD_FAILURE() << "not folded: " << code << " to " << mapping;
    }
    std::fclose(data);
    EXPECT_EQ(apart, 0) << "of " << checked << " foldings";
    EXPECT_GT(checked, 1500);
}

}  // namespace
}  // namespace zolm
