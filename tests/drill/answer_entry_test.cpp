// The answer entry: which keys it takes in each position, when it ends by
// itself, and what it leaves in the answer box.
#include <gtest/gtest.h>

#include "drill/answer_entry.hpp"
#include "harness/drill_pupil.hpp"
#include "harness/golden.hpp"
#include "harness/scripted_platform.hpp"

namespace zolm::test {
namespace {

struct EntryCase {
    std::string name;
    SubMenu menu;
    char set;
    int task;          // the task to put up first
    std::string text;  // its task text, as a check on the steering
    std::vector<std::string> keys;
    std::string result;
};

// Keys held with Alt or Ctrl, as the terminal's key decoder gives them.
const std::string kAltX("\0\x2d", 2);
const std::string kAlt1("\0\x78", 2);
const std::string kAltEsc("\0\x01", 2);
const std::string kCtrlUp("\0\x8d", 2);

const EntryCase kEntryCases[] = {
    {"one-digit answer ends after one key", SubMenu::multiplication, '1', 3, " 4 x  2", {"8"}, "8"},
    {"keys the first position ignores",
     SubMenu::multiplication,
     '1',
     3,
     " 4 x  2",
     {"0", kEnter, kBackspace, kUp, "x", " ", "\t", kAltX, kAlt1, kCtrlUp, "8"},
     "8"},
    {"two digits", SubMenu::multiplication, '2', 32, " 9 x  9", {"8", "1"}, "81"},
    {"Enter after one digit", SubMenu::multiplication, '2', 32, " 9 x  9", {"8", kEnter}, "8"},
    {"Backspace starts afresh",
     SubMenu::multiplication,
     '2',
     32,
     " 9 x  9",
     {"7", kBackspace, "4", "2"},
     "42"},
    {"Backspace twice",
     SubMenu::multiplication,
     '2',
     32,
     " 9 x  9",
     {"7", kBackspace, kBackspace, "8", "1"},
     "81"},
    {"zero as the second digit", SubMenu::multiplication, '2', 32, " 9 x  9", {"1", "0"}, "10"},
    {"keys the second position ignores",
     SubMenu::multiplication,
     '2',
     32,
     " 9 x  9",
     {"8", kUp, kDown, "x", std::string("\0;", 2), kAltX, kAlt1, kAltEsc, "1"},
     "81"},
    {"the entry takes no third digit",
     SubMenu::multiplication,
     '2',
     32,
     " 9 x  9",
     {"8", "1", "5"},
     "81"},
    {"one-digit answer of a division", SubMenu::division, '2', 1, "12 :  6", {"1"}, "1"},
};

TEST(AnswerEntry, TakesDigitsByPositionAndEndsByItself) {
    for (const EntryCase& c : kEntryCases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const double delay = delay_for_task(h, loaded(c.menu, c.set), c.task);
        h.keys({c.menu == SubMenu::multiplication ? "1" : "2"});
        h.key(std::string(1, c.set), delay);
        for (const std::string& k : c.keys) h.key(k, 1.0);
        std::string typed, box;
        pupil_install(h, {.prompt = [&](const DrillState& d) {
                          EXPECT_EQ(drill_task(d, d.current).text, c.text);
                          typed = d.typed_text;
                          box = h.text(15, 32, 38);
                          return Keys{{kEsc}};
                      }});
        EXPECT_FALSE(h.run());
        EXPECT_EQ(typed, c.result);
        // The result stands from column 35; nothing else of what was typed.
        std::string want = "│  " + c.result + std::string(3 - c.result.size(), ' ') + "│";
        EXPECT_EQ(box, want);
    }
}

TEST(AnswerEntry, BackspaceErasesTheShownDigit) {
    Harness h;
    const double delay = delay_for_task(h, loaded(SubMenu::multiplication, '2'), 32);
    h.keys({"1"});
    h.key("2", delay);
    h.keys({"7"});
    h.platform.record = true;
    h.keys({kBackspace});
    EXPECT_FALSE(h.run());
    // The wait after "7" shows it; the wait after Backspace no longer does.
    ASSERT_GE(h.platform.shown.size(), 2u);
    const Screen& after_seven = h.platform.shown[h.platform.shown.size() - 2];
    EXPECT_EQ(screen_cell(after_seven, 15, 35).ch, '7');
    EXPECT_EQ(h.row(15), golden_row({{32, "│     │"}}));
    EXPECT_EQ(h.program->console.screen.row, 16);  // the box row ended with a line end
}

}  // namespace
}  // namespace zolm::test
