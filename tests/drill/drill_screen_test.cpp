// Golden screens of a drill run: the first task, a later task, the
// feedback to a wrong answer and its erasure, the after-task status bar and
// the run summary.
#include <gtest/gtest.h>

#include <map>

#include "harness/drill_pupil.hpp"
#include "harness/drill_screens.hpp"
#include "harness/golden.hpp"
#include "harness/scripted_platform.hpp"

namespace zolm::test {
namespace {

// Drives whole drill runs with scripted keys and compares the screen each run leaves, row by row,
// with expected text and colours. Callbacks given to pupil_install supply the keys while a run
// goes on: at the answer entry, at the after-task prompt and at the summary. script_end stops the
// run where it is, so its last screen stays for the check. Expected rows that use this function
// read the task from the drill state after the run, so they hold whichever task was drawn.
std::string task_text(const Harness& h) {
    const DrillState& d = h.program->drill;
    return drill_task(d, d.current).text;
}

TEST(DrillScreen, FirstTaskShowsTheProgramNameAndVersion) {
    Harness h;
    h.keys({key_char('1'), key_char('1')});
    EXPECT_FALSE(h.run());
    Rows rows = boxes(task_text(h));
    rows[24] = golden_row({{1, kFirstHeader}});
    rows[25] = golden_row({{1, kValueRow}, {25, "  0/32"}, {73, "V 1.0a"}});
    expect_screen(h, rows, {{8, red(32, 38)}});
}

TEST(DrillScreen, SecondTaskRestoresTheTaskFormButKeepsTheMi) {
    Harness h;
    h.keys({key_char('1'), key_char('1')});
    int tasks = 0;
    std::string first;
    pupil_install(h, {.answer = [&](const DrillState& d) -> Keys {
                      // Ends the script while the second task waits for its answer, so the final
                      // screen shows it unanswered.
                      if (++tasks == 2) return Keys{script_end()};
                      first = drill_task(d, d.current).text;
                      return answer_right(d, 3.0);
                  }});
    EXPECT_FALSE(h.run());
    // Makes sure the drill has moved on to another task before its screen is compared.
    ASSERT_NE(task_text(h), first);
    Rows rows = boxes(task_text(h));
    rows[24] = golden_row({{1, kHeader}, {72, "   MI "}});
    // One right answer after 3 seconds gives 1/32 and a MI of 3.00, in the place where the first
    // screen had the version.
    rows[25] = golden_row({{1, kValueRow}, {25, "  1/32"}, {72, "   3.00 "}});
    expect_screen(h, rows, {{8, red(32, 38)}});
}

TEST(DrillScreen, WrongAnswerTextIsErasedByTheNextTask) {
    Harness h;
    // The pause before the second menu key is worked out so that the drill puts up task 32; the
    // fixed text 9 x  9 below depends on it.
    const double delay = delay_for_task(h, loaded(SubMenu::multiplication, '2'), 32);
    h.keys({key_char('1')});
    h.key(key_char('2'), delay);
    int put_ups = 0;
    pupil_install(
        h, {.answer = [&](const DrillState&) -> Keys {
                if (++put_ups == 2) return Keys{script_end()};
                return typed("10", 4.0);
            },
            .prompt =
                [&](const DrillState&) {
                    Rows rows = boxes(" 9 x  9", "10");
                    rows[15] = golden_row({{32, "│  10 │"}, {40, "falsch; richtig ist:  81 "}});
                    rows[24] = golden_row({{1, kFirstHeader}, {46, "weiter mit"}, {72, "   MI "}});
                    // The first wrong answer after program start: MI 0.00.
                    rows[25] = golden_row({{1, kValueRow},
                                           {4, " 4.00"},
                                           {25, "  0/32"},
                                           {47, " ENTER  "},
                                           {72, "   0.00 "}});
                    // Checked inside the callback, while the feedback is still up. The ENTER
                    // returned next leads to the task that erases it.
                    expect_screen(h, rows, {{8, red(32, 38)}});
                    return Keys{{kKeyEnter}};
                }});
    EXPECT_FALSE(h.run());
    // The learning mode puts the same task up again; its blanking erased
    // the feedback and the answer.
    Rows rows = boxes(" 9 x  9");
    rows[24] = golden_row({{1, kHeader}, {72, "   MI "}});
    rows[25] = golden_row({{1, kValueRow}, {25, "  0/32"}, {72, "   0.00 "}});
    expect_screen(h, rows, {{8, red(32, 38)}});
}

TEST(DrillScreen, SummaryShowsTheUncappedAverageInMagenta) {
    // Every task answered wrong, then right, each after 150 seconds: each
    // answer counts 99, so the average is 198 while the status bar stops at 99.
    Harness h;
    h.keys({key_char('1'), key_char('1')});
    std::map<int, int> answers;
    std::string last_answer;
    pupil_install(h, {.answer =
                          [&](const DrillState& d) {
                              // The old count is compared, so a task's first answer is wrong and
                              // its second right: 32 tasks take 64 answers.
                              if (answers[d.current]++ == 0) return answer_wrong(d, 150.0);
                              last_answer = std::to_string(drill_task(d, d.current).answer);
                              return answer_right(d, 150.0);
                          },
                      .prompt =
                          [&](const DrillState& d) {
                              // Before the first right answer the status bar is left unchecked.
                              if (d.solved_count > 0) {
                                  EXPECT_EQ(h.text(25, 72, 79), "  99.00 ");
                              }
                              return Keys{{kKeyEnter}};
                          },
                      .summary = [&](const DrillState& d) -> Keys {
                          EXPECT_FLOAT_EQ(d.status_mi, 99.0f);
                          return Keys{script_end()};
                      }});
    EXPECT_FALSE(h.run());
    Rows rows = boxes(task_text(h), last_answer);
    rows[15] = golden_row({{32, "│"}, {35, last_answer}, {38, "│"}, {40, "richtig"}});
    rows[17] = golden_row({{3, "Fertig!"}});
    rows[18] = golden_row({{3, "Gelöste Aufgaben:"}, {32, " 32 / 32"}});
    rows[19] = golden_row({{3, "Anzahl Versuche:"}, {32, " 64"}});
    // 64 answers of 150 seconds make 9600, so the total uses the real times; the average uses the
    // capped ones, 64 x 99 / 32 = 198.
    rows[20] = golden_row({{3, "Gesamtdauer:"}, {32, "%9600.00 Sek."}});
    rows[21] = golden_row(
        {{3, "Durchschnittl. Lösungsdauer:"}, {32, "198.00 Sek.   =   ZOLM-Index (MI): 198.00"}});
    rows[25] = golden_row({{30, "weiter mit < ESC >"}});
    std::string magenta(80, '0');
    // Columns count from 1, string positions from 0. The row's text starts at column 32, which
    // puts 198.00 in columns 67 to 72 and the blank before it in 66.
    for (int c = 66; c <= 72; ++c) magenta[static_cast<std::size_t>(c - 1)] = '5';
    // In row 25 the text starts at column 30, so the letters ESC stand in columns 43 to 45.
    expect_screen(h, rows, {{8, red(32, 38)}, {21, magenta}, {25, red(43, 45)}});
}

}  // namespace
}  // namespace zolm::test
