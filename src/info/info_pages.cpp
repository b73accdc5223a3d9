// The info pages. Each page is printed from the top of a cleared screen, one
// row per line end; nothing sets the cursor, and no row is wider than 78
// columns, so no row wraps and no page scrolls.
#include "info/info_pages.hpp"

#include <initializer_list>
#include <string>
#include <string_view>

#include "drill/task_catalogue.hpp"
#include "platform/console.hpp"

namespace zolm {

namespace {

// Shows four pages of German text about the program, one after another, and waits for a key at the
// foot of each. Control starts in info_pages_show, which runs the pages in order and returns at
// once when the key pressed on a page gives an Ending that ending_ends accepts. A page clears the
// screen, sends its rows through info_rows and passes back what info_page_end made of the key.
// Pages 1 to 3 are fixed text apart from the results file name on page 1, while page 4 takes its
// list of task sets from the catalogue. The pages share no state but the console handed to them.
constexpr std::string_view kIndent = "       ";

// One row of a page: with or without the indent; an empty text is an
// empty line.
struct InfoRow {
    // False also serves a row that brings its own leading spaces, such as the last line of page 1.
    bool indent;
    // Only a view: the characters must live until info_rows returns, as string literals do.
    std::string_view text;
};

// Print rows, each with a line end.
void info_rows(Console& c, std::initializer_list<InfoRow> rows) {
    for (const InfoRow& r : rows) {
        // Printed without a line end, so the text follows on the same row. The indent takes 7
        // columns, which leaves 71 of the 78 for the text.
        if (r.indent) screen_print_text(c.screen, kIndent);
        screen_print_text(c.screen, r.text, true);
    }
}

// Print the page-end prompt and wait for any key.
Ending info_page_end(Console& c) {
    // 69 blanks and the 9 characters of the prompt fill exactly 78 columns, so the prompt ends at
    // the right edge.
    screen_print_text(c.screen, std::string(69, ' ') + "Taste ...", true);
    // The key is not judged here; info_pages_show decides from the returned Ending whether another
    // page follows.
    return ending_of(console_key(c));
}

// Page 1: what the program is.
Ending info_page_1(Console& c, std::string_view results_file) {
    screen_clear(c.screen);
    info_rows(c, {{false, ""},
                  {true, "ZOLM"},
                  {false, ""},
                  {true, "Z ahlen"},
                  {true, "O hne"},
                  {true, "L ange"},
                  {true, "M ühe"},
                  {false, ""},
                  {true, "   im Zahlenraum bis 100"},
                  {false, ""},
                  {false, ""},
                  {true, "ZOLM ermöglicht "},
                  {true, "     das Lernen des 1x1 mit Kontrolle durch das PC-Programm"},
                  {true, "     und den Umgang mit dem Ziffernblock der PC-Tastatur."},
                  {false, ""},
                  {true, "ZOLM testet Wissen, Schnelligkeit und Ausdauer"},
                  {true, "     und zeigt, wo der Anwender (im Verhältnis zu anderen) steht."},
                  {false, ""},
                  {true, "Am Programm-Ende oder bei Programm-Abbruch werden alle Aufgaben"},
                  {true, "mit Angabe der zugehörigen Lösungszeit"}});
    screen_print_text(c.screen, kIndent);
    // Put together at run time, so its width depends on the caller: the indent and fixed words
    // take 35 columns, leaving 43 for the file name before the row passes 78.
    screen_print_text(c.screen, "in der Datei '" + std::string(results_file) + "' gespeichert.",
                      true);
    info_rows(c, {{false, ""},
                  {false, "   ... täglich 10 Minuten - und das kleine 1x1 ist bald erledigt ..."}});
    // With the prompt this page fills 24 rows, so another row here needs a check against the
    // screen height.
    return info_page_end(c);
}

// Page 2: what the program tests.
Ending info_page_2(Console& c) {
    screen_clear(c.screen);
    info_rows(c, {{false, ""},
                  {true, "ZOLM ist kein Kuschelprogramm mit bunten Bildchen"},
                  {true, "     sondern eher so etwas wie eine elektronische Klassenarbeit."},
                  {false, ""},
                  {true, "ZOLM schafft keine Motivation zum Rechnen-Lernen."},
                  {true, "     Die Programm-immanente Motivation besteht darin,"},
                  {true, "     im Laufe der Zeit immer bessere Ergebnisse zu bekommen."},
                  {true, "     Allerdings haben Tests gezeigt,"},
                  {true, "     dass einige SchülerInnen versucht haben,"},
                  {true, "     ihr bisheriges Ergebnis zu verbessern; andere dagegen hatten"},
                  {true, "     'keinen Bock', ihr Wissen testen zu lassen und zu verbessern ..."},
                  {false, ""},
                  {true, "ZOLM testet das 1x1-Wissen,"},
                  {true, "     das in den ersten beiden Schuljahren erworben werden muss;"},
                  {true, "     der Programm-Autor hält eine durchschnittliche Lösungsdauer"},
                  {true, "     von mehr als 5 Sekunden für mangelhaft."},
                  {false, ""}});
    return info_page_end(c);
}

// Page 3: why 36 tasks are enough.
Ending info_page_3(Console& c) {
    screen_clear(c.screen);
    // Held in a local because the row below only views it; it must outlive the info_rows call.
    const std::string rule(64, '-');
    // The count of 36 follows from the factors 2 to 9: 8 squares, and 56 other ordered pairs that
    // halve to 28 once 6 x 4 and 4 x 6 count as one. The keys 1 and 4 are plain text here and do
    // not follow the catalogue, so a change to the menu keys must be repeated by hand.
    info_rows(c, {{false, ""},
                  {true, "ZOLM 100"},
                  {false, ""},
                  {true, "Drückt man nach Programmstart"},
                  {true, "zuerst die Taste 1, dann die Taste 4,"},
                  {true, "startet das Programm die Abfrage von 36 Aufgaben:"},
                  {true, "von 2x2 bis 9x9."},
                  {true, rule},
                  {true, "These:"},
                  {true, "Um das kleine 1 x 1 zu beherrschen, genügt es,"},
                  {true, "(nur) 36 Aufgaben lösen zu können."},
                  {true, "   (Die Aufgaben 1x1 bis 10x1 und die Aufgaben 1x10 bis 10x10"},
                  {true, "   müssten sich 'mit links' lernen lassen.)"},
                  {false, ""},
                  {true, "Da z.B. die Aufgabe 6 x 4 inhaltlich übereinstimmt mit"},
                  {true, "der Aufgabe 4 x 6,"},
                  {true, "bleiben letztlich nur 36 Aufgaben zu lernen."},
                  {false, ""},
                  {true, "   Den Schülern muß nur explizit beigebracht werden,"},
                  {true, "   dass man beim Malnehmen die Zahlen tauschen kann "},
                  {true, "   (z.B. 4x6 statt 6x4)."},
                  {false, ""}});
    return info_page_end(c);
}

// The task set rows of one sub-menu on page 4, learning-mode sets marked.
void info_set_rows(Console& c, SubMenu menu) {
    // Rows come out in catalogue order, one for each set of the wanted sub-menu.
    for (const TaskSet& s : task_sets()) {
        if (s.sub_menu != menu) continue;
        screen_print_text(c.screen, kIndent);
        // A mode below 3 gets the star that the text further down page 4 explains as the learning
        // mode. Both prefixes are 8 characters wide, so keys and menu texts line up with or
        // without it. The key is a single character with no terminator, hence the view of length
        // 1.
        screen_print_label(c.screen, s.mode < 3 ? "   *  < " : "      < ",
                           std::string_view(&s.key, 1), s.menu_text);
    }
}

// Page 4: the task sets and the learning mode.
Ending info_page_4(Console& c) {
    screen_clear(c.screen);
    // The fixed rows and the prompt make 17, and each task set listed adds one; seven sets would
    // give 24.
    info_rows(
        c, {{false, ""}, {true, "ZOLM 100"}, {false, ""}, {true, "Besonderheiten:"}, {false, ""}});
    info_set_rows(c, SubMenu::multiplication);
    info_rows(c, {{false, ""}});
    info_set_rows(c, SubMenu::division);
    info_rows(c, {{false, ""},
                  {true, "  Bei den mit  *  gekennzeichneten Aufgabenbereichen"},
                  {true, "  wird dieselbe Aufgabe (bei Eingabe eines falschen Ergebnisses)"},
                  {true, "  solange wiederholt, bis sie richtig gelöst wurde (Lernmodus)."},
                  {false, ""},
                  {true, "  Bei den anderen Aufgaben werden Aufgaben"},
                  {true, "  mit falsch eingegebenen Ergebnissen"},
                  {true, "  irgendwann später wiederholt."},
                  {false, ""},
                  {true, "  Und nun: viel Erfolg !!! "}});
    return info_page_end(c);
}

}  // namespace

// The results file name is needed only while page 1 is printed.
Ending info_pages_show(Console& c, std::string_view results_file) {
    if (const Ending e = info_page_1(c, results_file); ending_ends(e)) return e;
    if (const Ending e = info_page_2(c); ending_ends(e)) return e;
    if (const Ending e = info_page_3(c); ending_ends(e)) return e;
    // No test is needed after the last page: its Ending goes to the caller whatever it is.
    return info_page_4(c);
}

}  // namespace zolm
