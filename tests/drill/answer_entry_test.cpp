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
    std::vector<Key> keys;
    std::string result;
};

// Keys held with Alt or Ctrl, as the terminal's key decoder gives them.
constexpr Key kAltX = key_extended('\x2d');
constexpr Key kAlt1 = key_extended('\x78');
constexpr Key kAltEsc = key_extended('\x01');
constexpr Key kCtrlUp = key_extended('\x8d');

const EntryCase kEntryCases[] = {
    {"one-digit answer ends after one key",
     SubMenu::multiplication,
     '1',
     3,
     " 4 x  2",
     {key_char('8')},
     "8"},
    {"keys the first position ignores",
     SubMenu::multiplication,
     '1',
     3,
     " 4 x  2",
     {key_char('0'), kKeyEnter, kKeyBackspace, kKeyUp, key_char('x'), key_char(' '), key_char('\t'),
      kAltX, kAlt1, kCtrlUp, key_char('8')},
     "8"},
    {"two digits",
     SubMenu::multiplication,
     '2',
     32,
     " 9 x  9",
     {key_char('8'), key_char('1')},
     "81"},
    {"Enter after one digit",
     SubMenu::multiplication,
     '2',
     32,
     " 9 x  9",
     {key_char('8'), kKeyEnter},
     "8"},
    {"Backspace starts afresh",
     SubMenu::multiplication,
     '2',
     32,
     " 9 x  9",
     {key_char('7'), kKeyBackspace, key_char('4'), key_char('2')},
     "42"},
    {"Backspace twice",
     SubMenu::multiplication,
     '2',
     32,
     " 9 x  9",
     {key_char('7'), kKeyBackspace, kKeyBackspace, key_char('8'), key_char('1')},
     "81"},
    {"zero as the second digit",
     SubMenu::multiplication,
     '2',
     32,
     " 9 x  9",
     {key_char('1'), key_char('0')},
     "10"},
    {"keys the second position ignores",
     SubMenu::multiplication,
     '2',
     32,
     " 9 x  9",
     {key_char('8'), kKeyUp, key_extended(80), key_char('x'), key_extended(';'), kAltX, kAlt1,
      kAltEsc, key_char('1')},
     "81"},
    {"the entry takes no third digit",
     SubMenu::multiplication,
     '2',
     32,
     " 9 x  9",
     {key_char('8'), key_char('1'), key_char('5')},
     "81"},
    {"one-digit answer of a division", SubMenu::division, '2', 1, "12 :  6", {key_char('1')}, "1"},
};

TEST(AnswerEntry, TakesDigitsByPositionAndEndsByItself) {
    for (const EntryCase& c : kEntryCases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const double delay = delay_for_task(h, loaded(c.menu, c.set), c.task);
        h.keys({c.menu == SubMenu::multiplication ? key_char('1') : key_char('2')});
        h.key(key_char(c.set), delay);
        for (const Key k : c.keys) h.key(k, 1.0);
        std::string typed, box;
        pupil_install(h, {.prompt = [&](const DrillState& d) {
                          EXPECT_EQ(drill_task(d, d.current).text, c.text);
                          typed = d.typed_text;
                          box = h.text(15, 32, 38);
                          return Keys{{kKeyEsc}};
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
    h.keys({key_char('1')});
    h.key(key_char('2'), delay);
    h.keys({key_char('7')});
    h.platform.record = true;
    h.keys({kKeyBackspace});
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
