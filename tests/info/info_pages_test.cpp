// The four info pages, cell by cell, and how they are left.
#include <gtest/gtest.h>

#include "harness/golden.hpp"
#include "harness/scripted_platform.hpp"

namespace zolm::test {
namespace {

// Seven blanks, so text behind the indent begins in column 8. The colour check of page 4 counts on
// this width: in "   *  < 1 >" the digit is the ninth character after the indent, which puts it in
// column 16.
const std::string kIndent = "       ";
// 69 blanks and 9 characters put the prompt in columns 70 to 78. It brings its own blanks, so it
// goes into a page's rows without kIndent.
const std::string kPrompt = std::string(69, ' ') + "Taste ...";

// A page as its rows from row 1; the rest of the screen is blank.
void expect_page(const Harness& h, const std::vector<std::string>& rows) {
    // All 25 rows are compared, not just those listed: page 2 lists 18, so rows 19 to 25 must be
    // blank, and text left over from the menu or a longer page fails here.
    for (int r = 1; r <= 25; ++r) {
        // Screen rows count from 1 and the vector from 0, so row r is rows[r - 1]; the size test
        // in front keeps that index inside the vector.
        const std::string want =
            r <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r - 1)] : "";
        EXPECT_EQ(h.row(r), golden_row({{1, want}})) << "row " << r;
        // The background must be '7' over the full 80 columns, on blank rows too.
        EXPECT_EQ(h.bg(r, 1, 80), std::string(80, '7')) << "row " << r;
    }
}

// Run the program to the wait of info page `page`.
void open_page(Harness& h, int page) {
    // The main menu takes '0' as the way to page 1.
    h.key(key_char('0'));
    // One key turns one page, so page - 1 keys follow: none for page 1, three for page 4.
    for (int i = 1; i < page; ++i) h.key(key_char('x'));
    // No key is scripted beyond the wanted page, so the run stops at its wait and gives false,
    // with the page still on the screen of `h` for the caller to check.
    EXPECT_FALSE(h.run());
}

// The line before the prompt is indented by three blanks of its own and not by kIndent.
TEST(InfoPages, PageOne) {
    Harness h;
    open_page(h, 1);
    expect_page(h, {"",
                    kIndent + "ZOLM",
                    "",
                    kIndent + "Z ahlen",
                    kIndent + "O hne",
                    kIndent + "L ange",
                    kIndent + "M ühe",
                    "",
                    kIndent + "   im Zahlenraum bis 100",
                    "",
                    "",
                    kIndent + "ZOLM ermöglicht ",
                    kIndent + "     das Lernen des 1x1 mit Kontrolle durch das PC-Programm",
                    kIndent + "     und den Umgang mit dem Ziffernblock der PC-Tastatur.",
                    "",
                    kIndent + "ZOLM testet Wissen, Schnelligkeit und Ausdauer",
                    kIndent + "     und zeigt, wo der Anwender (im Verhältnis zu anderen) steht.",
                    "",
                    kIndent + "Am Programm-Ende oder bei Programm-Abbruch werden alle Aufgaben",
                    kIndent + "mit Angabe der zugehörigen Lösungszeit",
                    kIndent + "in der Datei 'ZOLM.TXT' gespeichert.",
                    "",
                    "   ... täglich 10 Minuten - und das kleine 1x1 ist bald erledigt ...",
                    kPrompt});
    // This page has no marked characters: the foreground is '0' everywhere, blank rows included.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.fg(r, 1, 80), std::string(80, '0')) << r;
}

// The prompt follows the text with one blank row between, here in row 18; it has no fixed row at
// the bottom of the screen.
TEST(InfoPages, PageTwo) {
    Harness h;
    open_page(h, 2);
    expect_page(
        h, {"", kIndent + "ZOLM ist kein Kuschelprogramm mit bunten Bildchen",
            kIndent + "     sondern eher so etwas wie eine elektronische Klassenarbeit.", "",
            kIndent + "ZOLM schafft keine Motivation zum Rechnen-Lernen.",
            kIndent + "     Die Programm-immanente Motivation besteht darin,",
            kIndent + "     im Laufe der Zeit immer bessere Ergebnisse zu bekommen.",
            kIndent + "     Allerdings haben Tests gezeigt,",
            kIndent + "     dass einige SchülerInnen versucht haben,",
            kIndent + "     ihr bisheriges Ergebnis zu verbessern; andere dagegen hatten",
            kIndent + "     'keinen Bock', ihr Wissen testen zu lassen und zu verbessern ...", "",
            kIndent + "ZOLM testet das 1x1-Wissen,",
            kIndent + "     das in den ersten beiden Schuljahren erworben werden muss;",
            kIndent + "     der Programm-Autor hält eine durchschnittliche Lösungsdauer",
            kIndent + "     von mehr als 5 Sekunden für mangelhaft.", "", kPrompt});
}

// The texts are compared letter by letter, so "muß" beside "dass" has to stay as the program shows
// it. The rule of 64 dashes runs from column 8 to column 71.
TEST(InfoPages, PageThree) {
    Harness h;
    open_page(h, 3);
    expect_page(h, {"",
                    kIndent + "ZOLM 100",
                    "",
                    kIndent + "Drückt man nach Programmstart",
                    kIndent + "zuerst die Taste 1, dann die Taste 4,",
                    kIndent + "startet das Programm die Abfrage von 36 Aufgaben:",
                    kIndent + "von 2x2 bis 9x9.",
                    kIndent + std::string(64, '-'),
                    kIndent + "These:",
                    kIndent + "Um das kleine 1 x 1 zu beherrschen, genügt es,",
                    kIndent + "(nur) 36 Aufgaben lösen zu können.",
                    kIndent + "   (Die Aufgaben 1x1 bis 10x1 und die Aufgaben 1x10 bis 10x10",
                    kIndent + "   müssten sich 'mit links' lernen lassen.)",
                    "",
                    kIndent + "Da z.B. die Aufgabe 6 x 4 inhaltlich übereinstimmt mit",
                    kIndent + "der Aufgabe 4 x 6,",
                    kIndent + "bleiben letztlich nur 36 Aufgaben zu lernen.",
                    "",
                    kIndent + "   Den Schülern muß nur explizit beigebracht werden,",
                    kIndent + "   dass man beim Malnehmen die Zahlen tauschen kann ",
                    kIndent + "   (z.B. 4x6 statt 6x4).",
                    "",
                    kPrompt});
}

TEST(InfoPages, PageFourMarksTheLearningModeSetsAndRedKeys) {
    Harness h;
    open_page(h, 4);
    expect_page(h, {"",
                    kIndent + "ZOLM 100",
                    "",
                    kIndent + "Besonderheiten:",
                    "",
                    kIndent + "   *  < 1 >   2x2 bis 9x5   (32 Aufgaben)",
                    kIndent + "   *  < 2 >   2x6 bis 9x9   (32 Aufgaben)",
                    kIndent + "      < 3 >   2x2 bis 9x9   (64 Aufgaben)",
                    kIndent + "      < 4 >   2x2 bis 9x9   (36 Aufgaben / spezial)",
                    "",
                    kIndent + "   *  < 1 >    4:2 bis 45:5   (32 Aufgaben)",
                    kIndent + "   *  < 2 >   12:6 bis 81:9   (32 Aufgaben)",
                    kIndent + "      < 3 >    4:2 bis 81:9   (64 Aufgaben)",
                    "",
                    kIndent + "  Bei den mit  *  gekennzeichneten Aufgabenbereichen",
                    kIndent + "  wird dieselbe Aufgabe (bei Eingabe eines falschen Ergebnisses)",
                    kIndent + "  solange wiederholt, bis sie richtig gelöst wurde (Lernmodus).",
                    "",
                    kIndent + "  Bei den anderen Aufgaben werden Aufgaben",
                    kIndent + "  mit falsch eingegebenen Ergebnissen",
                    kIndent + "  irgendwann später wiederholt.",
                    "",
                    kIndent + "  Und nun: viel Erfolg !!! ",
                    kPrompt});
    // The rows that offer a set, with or without a star: 15 characters in '0', the digit in column
    // 16 in '4', then 64 more in '0'. Moving the text by one column breaks this check as well as
    // the one of the rows.
    for (int r : {6, 7, 8, 9, 11, 12, 13})
        EXPECT_EQ(h.fg(r, 1, 80), std::string(15, '0') + "4" + std::string(64, '0')) << r;
    // Row 15 explains the star and names no key, so nothing in it is marked.
    EXPECT_EQ(h.fg(15, 1, 80), std::string(80, '0'));
}

TEST(InfoPages, EveryKeyMovesOnAndTheLastStartsOver) {
    // ESC and an arrow key only turn the page; after page 4 the main menu
    // comes back and the key is not passed on to it.
    Harness h;
    // '0' opens page 1 and the other four keys leave pages 1 to 4. ESC is last on purpose: the
    // menu offers it as "Ende", so passing it on would end the program.
    h.keys({key_char('0'), kKeyEsc, kKeyUp, kKeyEsc, kKeyEsc});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(h.row(4), golden_row({{8, "ZOLM"}}));
    EXPECT_EQ(h.row(19), golden_row({{8, "      <ESC>   Ende"}}));
    // One wait in the menu, four on the pages and one in the menu again make six.
    EXPECT_EQ(h.platform.waits, 6);
    // No tasks were set up, so none of the keys started a drill on the way.
    EXPECT_EQ(h.program->drill.task_count, 0);
}

}  // namespace
}  // namespace zolm::test
