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
#include <optional>
#include <string>
#include <vector>

#include "files/channel.hpp"
#include "platform/console.hpp"
#include "platform/interrupt.hpp"
#include "results/write_protected.hpp"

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

// Read the results file into `list`, item by item up to the end of the
// file. Returns 0, or the error number that ended the reading; the end of
// the program at a 70 report's wait ends it too, in `reports`.
int viewer_read(Console& c, FileChannel& files, std::string_view name, LineList& list,
                ProtectedReports& reports) {
    if (const int error = results_go_on(c, reports, file_open_read(files, name).error))
        return error;
    if (ending_ends(reports.ending)) return 0;
    for (;;) {
        auto item = file_read_item(files, kEntryBytes);
        if (const int error = results_go_on(c, reports, item.error)) return error;
        if (ending_ends(reports.ending)) return 0;
        std::optional<std::string>* entry = item.get();
        if (entry == nullptr || !*entry) break;
        line_list_add(list, std::move(**entry));
    }
    return results_go_on(c, reports, file_close_all(files).error);
}

// The viewer ended by the end of the program.
ViewerOutcome viewer_ended(Ending e) { return {ViewerEnd::ended, 0, e.signal}; }

// Print the line list on page 1 and, after its prompt and a key, page 2;
// the end of the program at the prompt leaves page 1 shown.
Ending viewer_pages(Console& c, const LineList& list) {
    screen_clear(c.screen);
    screen_locate(c.screen, c.screen.row, 70);
    screen_print_text(c.screen, "Seite 1", true);
    for (const std::string& entry : list.head) screen_print(c.screen, entry, true);
    if (list.n < kPageBreak) return {};
    screen_locate(c.screen, c.screen.row, 60);
    screen_set_colour(c.screen, kRed, kLightGrey);
    screen_print_text(c.screen, "... Taste ...");
    screen_set_colour(c.screen, kBlack, kLightGrey);
    if (const Ending e = ending_of(console_key(c)); ending_ends(e)) return e;
    screen_clear(c.screen);
    screen_locate(c.screen, 1, 70);
    screen_print_text(c.screen, "Seite 2", true);
    for (const std::string& entry : list.tail) screen_print(c.screen, entry, true);
    return {};
}

// Print an empty row and the two help rows for Arrow Up and ESC.
void viewer_help(Console& c) {
    screen_print_text(c.screen, "", true);
    screen_print_text(c.screen, "    <");
    screen_set_colour(c.screen, kRed, kLightGrey);
    screen_print_text(c.screen, "Pfeil hoch");
    screen_set_colour(c.screen, kBlack, kLightGrey);
    screen_print_text(c.screen, ">  : Seite 1 anzeigen", true);
    screen_print_text(c.screen, "       <");
    screen_set_colour(c.screen, kRed, kLightGrey);
    screen_print_text(c.screen, " ESC");
    screen_set_colour(c.screen, kBlack, kLightGrey);
    screen_print_text(c.screen, ">     : zum Start-Menü", true);
}

}  // namespace

ViewerOutcome results_viewer_run(Console& c, FileChannel& files, std::string_view results_file) {
    for (;;) {
        LineList list;
        ProtectedReports reports;
        if (const int error = viewer_read(c, files, results_file, list, reports)) {
            file_discard_all(files);
            if (error == 53) return {ViewerEnd::no_results};
            if (error == kFileEndingSignal) return viewer_ended({interrupt_pending()});
            return {ViewerEnd::failed, error};
        }
        if (ending_ends(reports.ending)) {
            file_discard_all(files);
            return viewer_ended(reports.ending);
        }
        if (const Ending e = viewer_pages(c, list); ending_ends(e)) return viewer_ended(e);
        viewer_help(c);
        for (;;) {
            const KeyEvent event = console_key(c);
            if (event_ends(event)) return viewer_ended(ending_of(event));
            if (event.key == kKeyUp) break;
            if (event.key == kKeyEsc) return {ViewerEnd::shown};
        }
    }
}

}  // namespace zolm
