// The main menu, its two sub-menus and starting over, driven key by key.
#include <gtest/gtest.h>

#include "drill/task_catalogue.hpp"
#include "harness/drill_pupil.hpp"
#include "harness/golden.hpp"
#include "harness/scripted_platform.hpp"
#include "history/history.hpp"

namespace zolm::test {
namespace {

// Feeds scripted keys to the whole program and then reads the screen, the drill state and the
// history file it leaves behind. A false result from run means that the keys ran out while the
// program still waited for one; true means that it ended by itself. The two helpers below compare
// the full 25 by 80 screen, so leftovers of an earlier menu fail a test as surely as missing text.
// Each test, and each case within a table, builds its own harness, so no state carries over.
const std::string kBlank80(80, ' ');

// Every row of the screen equals `rows` where given and blanks elsewhere.
void expect_screen(const Harness& h, const std::vector<std::pair<int, std::string>>& rows) {
    for (int r = 1; r <= 25; ++r) {
        std::string want = kBlank80;
        // A row given twice takes its last text, as the loop does not stop at the first match.
        for (auto& [row, text] : rows)
            if (row == r) want = text;
        EXPECT_EQ(h.row(r), want) << "row " << r;
        EXPECT_EQ(h.bg(r, 1, 80), std::string(80, '7')) << "row " << r;
    }
}

void expect_main_menu(const Harness& h) {
    expect_screen(h, main_menu_rows());
    // Only the key of each label is red; everything else is black.
    for (int r : {4, 5, 8}) EXPECT_EQ(h.fg(r, 1, 80), std::string(80, '0'));
    // Fifteen black cells, one red and 64 black put the key in column 16; on row 19 the three
    // letters of the key take columns 15 to 17.
    for (int r : {10, 11, 12, 14})
        EXPECT_EQ(h.fg(r, 1, 80), std::string(15, '0') + "4" + std::string(64, '0')) << r;
    EXPECT_EQ(h.fg(19, 1, 80), std::string(14, '0') + "444" + std::string(63, '0'));
}

TEST(MainMenu, DrawnBlackOnLightGreyWithRedKeys) {
    Harness h;
    EXPECT_FALSE(h.run());
    expect_main_menu(h);
    // The current colours must be back to black on light grey although the labels were drawn with
    // red in between.
    EXPECT_EQ(h.program->console.screen.fg, kBlack);
    EXPECT_EQ(h.program->console.screen.bg, kLightGrey);
}

TEST(MainMenu, UnlistedKeysAreIgnored) {
    Harness h;
    // Alt+0, Alt+1, Alt+E and Ctrl+Up as the terminal's key decoder gives them.
    const Key held[] = {key_extended('\x81'), key_extended('\x78'), key_extended('\x12'),
                        key_extended('\x8d')};
    h.keys({key_char('3'), key_char('x'), kKeyEnter, kKeyBackspace, kKeyUp, key_extended(80),
            key_char('4'), key_char('9'), key_char(' ')});
    for (const Key k : held) h.key(k);
    EXPECT_FALSE(h.run());
    expect_main_menu(h);
    // Nine listed keys and four held ones make 13 waits, and the 14th finds the script empty. A
    // second loop swallowing keys, or a key that opened something, would upset the count or the
    // screen.
    EXPECT_EQ(h.platform.waits, 14);  // every key was taken by the one key loop
}

TEST(MainMenu, EscEndsWithAnEmptyLightGreyScreen) {
    Harness h;
    h.keys({kKeyEsc});
    // Asserted rather than expected, since the end status and report mean something only once the
    // program has ended.
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.end.status, 0);
    EXPECT_TRUE(h.end.report.empty());
    expect_screen(h, {});
    EXPECT_EQ(h.program->console.screen.row, 1);
    EXPECT_EQ(h.program->console.screen.column, 1);
}

TEST(MainMenu, MultiplicationSubMenuKeepsTheTitleRows) {
    Harness h;
    h.keys({key_char('1')});
    EXPECT_FALSE(h.run());
    expect_screen(h,
                  {{4, golden_row({{8, "ZOLM"}})},
                   {5, golden_row({{8, "Rechnen im Zahlenraum bis 100"}})},
                   {9, golden_row({{8, "      < 1 >   2x2 bis 9x5   (32 Aufgaben)"}})},
                   {10, golden_row({{8, "      < 2 >   2x6 bis 9x9   (32 Aufgaben)"}})},
                   {11, golden_row({{8, "      < 3 >   2x2 bis 9x9   (64 Aufgaben)"}})},
                   {12, golden_row({{8, "      < 4 >   2x2 bis 9x9   (36 Aufgaben / spezial)"}})},
                   {14, golden_row({{8, "      <ESC>                 zurück"}})}});
    // The label starts in column 8 with six blanks, so "<" stands in column 14 and the digit in
    // 16; columns 15 to 17 are therefore black, red, black.
    for (int r : {9, 10, 11, 12}) EXPECT_EQ(h.fg(r, 15, 17), "040") << r;
    EXPECT_EQ(h.fg(14, 14, 18), "04440");
}

TEST(MainMenu, DivisionSubMenuListsTheDivisionSets) {
    Harness h;
    h.keys({key_char('2')});
    EXPECT_FALSE(h.run());
    expect_screen(h, {{4, golden_row({{8, "ZOLM"}})},
                      {5, golden_row({{8, "Rechnen im Zahlenraum bis 100"}})},
                      {10, golden_row({{8, "      < 1 >    4:2 bis 45:5   (32 Aufgaben)"}})},
                      {11, golden_row({{8, "      < 2 >   12:6 bis 81:9   (32 Aufgaben)"}})},
                      {12, golden_row({{8, "      < 3 >    4:2 bis 81:9   (64 Aufgaben)"}})},
                      {14, golden_row({{8, "      <ESC>                   zurück"}})}});
}

TEST(MainMenu, SubMenusIgnoreKeysTheyDoNotList) {
    struct Case {
        Key menu;
        std::vector<Key> ignored;
    };
    // Key 4 is missing from the first list because it picks the special set there; division has
    // only three sets, so there it must be ignored.
    for (const Case& c :
         {Case{key_char('1'), {key_char('0'), key_char('5'), key_char('E'), kKeyEnter, kKeyUp}},
          Case{key_char('2'),
               {key_char('0'), key_char('4'), key_char('5'), key_char('e'), kKeyEnter, kKeyUp}}}) {
        Harness h;
        h.key(c.menu);
        for (const Key k : c.ignored) h.key(k);
        EXPECT_FALSE(h.run());
        // No task set was loaded, so the count still has its starting value.
        EXPECT_EQ(h.program->drill.task_count, 0) << c.menu.ch;
        EXPECT_EQ(h.row(4), golden_row({{8, "ZOLM"}}));
        EXPECT_EQ(h.row(8), kBlank80);  // still the sub-menu, not the main menu
    }
}

TEST(MainMenu, EscInASubMenuStartsOver) {
    Harness h;
    h.keys({key_char('2'), kKeyEsc});
    EXPECT_FALSE(h.run());
    expect_main_menu(h);
}

// A run is of the sub-menu its set was chosen in, not of one left with ESC
// before: the history names its reihe.
TEST(MainMenu, ARunIsOfTheSubMenuItsSetWasChosenIn) {
    struct Case {
        std::initializer_list<Key> keys;
        const char* reihe;
    };
    for (const Case& c :
         {Case{{key_char('2'), kKeyEsc, key_char('1'), key_char('3')}, ";M3;"},
          Case{{key_char('1'), kKeyEsc, key_char('2'), key_char('3')}, ";T3;"},
          Case{{key_char('2'), kKeyEsc, key_char('1'), kKeyEsc, key_char('2'), key_char('1')},
               ";T1;"}}) {
        // Names the case in a failure message, as the checks below are the same for all three.
        SCOPED_TRACE(c.reihe);
        Harness h;
        History history;
        h.program->history = &history;
        h.keys(c.keys);
        // One right answer followed by ESC at the prompt is enough to put a line of the run into
        // the history.
        pupil_install(h, {.answer = [](const DrillState& d) { return answer_right(d, 1); },
                          .prompt = [](const DrillState&) { return Keys{{kKeyEsc}}; }});
        EXPECT_FALSE(h.run());
        const std::string lines = h.file(std::string(kHistoryFile));
        // The search starts after the header line. With keys 2, ESC, 1, 3 the line must hold M3; a
        // sub-menu remembered from before ESC would give T3.
        const std::size_t second = lines.find('\n') + 1;
        EXPECT_NE(lines.find(c.reihe, second), std::string::npos) << lines;
    }
}

TEST(MainMenu, SetKeysLoadTheirTaskSet) {
    struct Case {
        char menu, key;
        int count, mode, division;
        std::string first;
    };
    // The mode equals the digit pressed in both sub-menus, so only the division flag tells set 2
    // of multiplication, starting with 2 x 6, from its counterpart starting with 12 : 6.
    for (const Case& c : {Case{'1', '1', 32, 1, 0, " 2 x  2"}, Case{'1', '2', 32, 2, 0, " 2 x  6"},
                          Case{'1', '3', 64, 3, 0, " 2 x  2"}, Case{'1', '4', 36, 4, 0, " 2 x  2"},
                          Case{'2', '1', 32, 1, 1, " 4 :  2"}, Case{'2', '2', 32, 2, 1, "12 :  6"},
                          Case{'2', '3', 64, 3, 1, " 4 :  2"}}) {
        Harness h;
        h.keys({key_char(c.menu), key_char(c.key)});
        EXPECT_FALSE(h.run());
        const DrillState& d = h.program->drill;
        EXPECT_EQ(d.task_count, c.count) << c.menu << c.key;
        EXPECT_EQ(d.mode, c.mode) << c.menu << c.key;
        EXPECT_EQ(d.division, c.division) << c.menu << c.key;
        EXPECT_EQ(drill_task(d, 1).text, c.first) << c.menu << c.key;
    }
}

TEST(MainMenu, AKeyTypedAheadIsTakenByTheFirstPoll) {
    Harness h;
    h.keys({key_char('1'), kKeyEsc, key_char('2')});
    EXPECT_FALSE(h.run());
    // Row 10 shows that all three keys counted: without the ESC, the 2 would have picked a
    // multiplication set, and without the last key the main menu would stand here.
    EXPECT_EQ(h.row(10), golden_row({{8, "      < 1 >    4:2 bis 45:5   (32 Aufgaben)"}}));
}

TEST(MainMenu, StartingOverManyTimesKeepsNothing) {
    Harness h;
    for (int i = 0; i < 20000; ++i) h.keys({i % 2 ? key_char('1') : key_char('2'), kKeyEsc});
    EXPECT_FALSE(h.run());
    expect_main_menu(h);
    // 20000 rounds of two keys are 40000 waits, plus the one that finds the script empty.
    EXPECT_EQ(h.platform.waits, 40001);
    // Starting over has to return to a loop, not call the menu again from within: even 16 bytes
    // kept per round would add up to 320000, far beyond this limit.
    EXPECT_LT(h.platform.stack_high - h.platform.stack_low, 4096u);
}

}  // namespace
}  // namespace zolm::test
