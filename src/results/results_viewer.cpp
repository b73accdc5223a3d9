// The results viewer. It reads the results file item by item into the line
// list and prints it on up to two pages; the page break comes once, after
// entry 23, and a longer second page scrolls.
//
// Memory stays bounded for any file: an entry keeps at most a screenful of
// bytes, and of the entries after the page break only the last ones are
// kept. Every entry takes at least one row, so printing "Seite 2" and the
// last kTailEntries entries scrolls the screen to exactly what printing all
// of them would show.
#include "results/results_viewer.hpp"

#include <deque>
#include <string>
#include <vector>

#include "control/program.hpp"
#include "files/channel.hpp"
#include "grid/console.hpp"
#include "results/error_trap.hpp"

namespace zolm {

namespace {

constexpr int kPageBreak = 23;
constexpr std::size_t kEntryBytes = static_cast<std::size_t>(kRows) * kColumns;
constexpr std::size_t kTailEntries = kRows;

// The line list: entries 1 to 23, then the last entries of page 2.
struct LineList {
    long n = 0;
    std::vector<std::string> head;
    std::deque<std::string> tail;
};

// Add one entry to the list.
void line_list_add(LineList& list, std::string entry) {
    ++list.n;
    if (list.n <= kPageBreak) {
        list.head.push_back(std::move(entry));
        return;
    }
    list.tail.push_back(std::move(entry));
    if (list.tail.size() > kTailEntries) list.tail.pop_front();
}

// Steps 1 to 5: read the results file into the line list.
LineList viewer_read(Program& p) {
    LineList list;
    trap_arm(p);
    trap_step(p, [&] { file_open_read(p.files, p.drill.results_file, 1); });
    trap_step(p, [&] {
        try {
            while (!file_eof(p.files, 1))
                line_list_add(list, file_read_item(p.files, 1, kEntryBytes));
        } catch (const Error& e) {
            // Only blanks left before the end of a hand-edited file: that is
            // the end of the listing, not a reason to end the program.
            if (e.number != 62) throw;
        }
    });
    trap_step(p, [&] { file_close_all(p.files); });
    return list;
}

// Step 6 and 7: the pages.
void viewer_pages(Program& p, const LineList& list) {
    Console& c = p.console;
    console_clear(c);
    console_locate(c, c.screen.row, 70);
    console_print(c, "Seite 1", true);
    for (const std::string& entry : list.head) screen_print(c.screen, entry, true);
    if (list.n < kPageBreak) return;
    console_locate(c, c.screen.row, 60);
    console_colour(c, kRed, kLightGrey);
    console_print(c, "... Taste ...");
    console_colour(c, kBlack, kLightGrey);
    console_key(c);
    console_clear(c);
    console_locate(c, 1, 70);
    console_print(c, "Seite 2", true);
    for (const std::string& entry : list.tail) screen_print(c.screen, entry, true);
}

// Steps 8 to 10: the help rows.
void viewer_help(Console& c) {
    console_print(c, "", true);
    console_print(c, "    <");
    console_colour(c, kRed, kLightGrey);
    console_print(c, "Pfeil hoch");
    console_colour(c, kBlack, kLightGrey);
    console_print(c, ">  : Seite 1 anzeigen", true);
    console_print(c, "       <");
    console_colour(c, kRed, kLightGrey);
    console_print(c, " ESC");
    console_colour(c, kBlack, kLightGrey);
    console_print(c, ">     : zum Start-Menü", true);
}

}  // namespace

void results_viewer_run(Program& p) {
    for (;;) {
        const LineList list = viewer_read(p);
        viewer_pages(p, list);
        viewer_help(p.console);
        for (;;) {
            const Key key = console_key(p.console);
            if (key == kKeyUp) break;
            if (key == kKeyEsc) return;
        }
    }
}

}  // namespace zolm
