// Whole drill runs through the program: the task choice, the learning
// mode, the factor swap, timing, the after-task prompt, the summary wait,
// and every place where ESC leaves a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "drill/drill_run.hpp"
#include "grid/cp437.hpp"
#include "harness/drill_pupil.hpp"
#include "harness/scripted_platform.hpp"
#include "platform/console.hpp"

namespace zolm::test {
namespace {

// The expected behaviour of one drill set. The loops over kSets press menu and then key to reach
// the set, and hold the run against the other three fields. These are written out here, not read
// from the program.
struct SetCase {
    char menu;  // '1' multiplication, '2' division
    char key;
    int count;
    // True if a task answered wrong must be put up again as the very next one.
    bool learning;
    // True if putting up a task may exchange its factors. The exchange stays in the task text, so
    // it also reaches the results file.
    bool swapping;
};

// No set has both learning and swapping, and the third division set has neither, so each branch on
// these flags runs for at least one set. A new row needs the exact count of its set, because the
// file length is checked as count + 6.
const SetCase kSets[] = {
    {'1', '1', 32, true, false},  {'1', '2', 32, true, false}, {'1', '3', 64, false, true},
    {'1', '4', 36, false, true},  {'2', '1', 32, true, false}, {'2', '2', 32, true, false},
    {'2', '3', 64, false, false},
};

std::string set_name(const SetCase& c) { return std::string("menu ") + c.menu + " set " + c.key; }

// Any menu key other than '1' comes out as division, so a further menu would need its own branch
// here.
SubMenu menu_of(const SetCase& c) {
    return c.menu == '1' ? SubMenu::multiplication : SubMenu::division;
}

// The lines of a results file, line ends removed.
std::vector<std::string> file_lines(const std::string& bytes) {
    // Only text closed by CR LF becomes a line: "a\r\nb" gives just "a", and an empty file gives
    // none. A last line without its end is dropped and shows up as a wrong line count.
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(bytes.substr(from, at - from));
    return lines;
}

// These three bytes open the lines of the results file. In a task line the seven characters of
// task text follow at 3 to 9, and the time field starts at 10, which explains the substr calls
// below.
const std::string kPrefix(3, '\xFF');

// The current task of `d`.
const Task& current_task(const DrillState& d) { return drill_task(d, d.current); }

// A solved task leaves the draw, so with right answers only each task must come up once before the
// summary. The callbacks check the state in the middle of the run, and the lines after run() check
// what is left of it.
TEST(DrillRun, EverySetAnsweredRightEndsAfterExactlyItsTasks) {
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(set_name(c));
        Harness h;
        h.keys({key_char(c.menu), key_char(c.key)});
        std::set<int> put_up;
        int summaries = 0;
        pupil_install(h, {.answer =
                              [&](const DrillState& d) {
                                  // insert() reports false for a number already in the set, so a
                                  // task put up twice fails here with its number.
                                  EXPECT_TRUE(put_up.insert(d.current).second) << d.current;
                                  // An attempt counts from the moment its task is put up, not from
                                  // its answer: at the first call attempt_count is already 1.
                                  EXPECT_EQ(d.attempt_count, static_cast<int>(put_up.size()));
                                  return answer_right(d, 1.0);
                              },
                          .summary =
                              [&](const DrillState& d) {
                                  ++summaries;
                                  EXPECT_EQ(d.attempt_count, c.count);
                                  EXPECT_EQ(d.solved_count, c.count);
                                  EXPECT_FLOAT_EQ(d.total_time, static_cast<float>(c.count));
                                  return Keys{{kKeyEsc}};
                              }});
        EXPECT_FALSE(h.run());
        // Without this count, a run that never reached the summary would pass, since the checks in
        // that callback would not run.
        EXPECT_EQ(summaries, 1);
        EXPECT_EQ(static_cast<int>(put_up.size()), c.count);
        // Back in a freshly drawn main menu.
        EXPECT_EQ(h.text(4, 8, 11), "ZOLM");
        // Leaving the summary clears the drill state, so no set is loaded any more.
        EXPECT_EQ(h.program->drill.task_count, 0);

        const std::vector<std::string> lines = file_lines(h.file("ZOLM.TXT"));
        // One line per task in task order, then six closing lines, so 32 tasks give 38 lines. In
        // such a file the solved count is at index 33, the attempts at 34, the total time at 35,
        // the average at 36 and the date at 37.
        ASSERT_EQ(static_cast<int>(lines.size()), c.count + 6);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(lines[i].substr(10), "      1.00 s") << i;
    }
}

// Each task is answered wrong at its first showing and right at its second. That makes two
// attempts per task in both modes, and only the order in which the tasks return tells the modes
// apart.
TEST(DrillRun, WrongAnswersComeBackAtOnceInTheLearningModeOnly) {
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(set_name(c));
        Harness h;
        h.keys({key_char(c.menu), key_char(c.key)});
        std::set<int> seen;
        int wrong = 0;  // the task answered wrong last, or 0
        std::string wrong_text;
        int came_back_at_once = 0;
        pupil_install(h, {.answer =
                              [&](const DrillState& d) {
                                  // Nonzero only if the answer just before this one was wrong, so
                                  // this put-up is the one that shows whether the task came back
                                  // at once.
                                  if (wrong != 0) {
                                      if (d.current == wrong) ++came_back_at_once;
                                      if (c.learning) {
                                          EXPECT_EQ(d.current, wrong);
                                          // The learning sets do not swap factors, so the task
                                          // must return with the same text as well as the same
                                          // number.
                                          EXPECT_EQ(current_task(d).text, wrong_text);
                                      }
                                  }
                                  if (seen.insert(d.current).second) {
                                      wrong = d.current;
                                      wrong_text = current_task(d).text;
                                      return answer_wrong(d, 2.0);
                                  }
                                  // Forgets the solved task. Otherwise the next put-up, a
                                  // different task, would be compared with it and fail in the
                                  // learning mode.
                                  wrong = 0;
                                  return answer_right(d, 1.0);
                              },
                          .summary =
                              [&](const DrillState& d) {
                                  EXPECT_EQ(d.attempt_count, 2 * c.count);
                                  EXPECT_EQ(d.solved_count, c.count);
                                  // Two seconds for the wrong answer and one for the right one
                                  // make three per task, so wrong answers count in the total: 96
                                  // seconds for 32 tasks.
                                  EXPECT_FLOAT_EQ(d.total_time, 3.0f * static_cast<float>(c.count));
                                  return Keys{{kKeyEsc}};
                              }});
        EXPECT_FALSE(h.run());
        // In the learning mode each wrong answer brings its task straight back. In the other sets
        // that happens only by chance of the draw, and must stay below 16 times for 64 tasks or 9
        // for 36.
        if (c.learning)
            EXPECT_EQ(came_back_at_once, c.count);
        else
            EXPECT_LT(came_back_at_once, c.count / 4);
        // Each task's latest answer was the right one after 1 second.
        const std::vector<std::string> lines = file_lines(h.file("ZOLM.TXT"));
        ASSERT_EQ(static_cast<int>(lines.size()), c.count + 6);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(lines[i].substr(10), "      1.00 s") << i;
    }
}

TEST(DrillRun, FactorsAreSwappedOnlyInMultiplicationModes3And4) {
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(set_name(c));
        Harness h;
        h.keys({key_char(c.menu), key_char(c.key)});
        // A separately loaded copy of the set gives the text of a task before its first showing.
        // The running program's own copy will not do, as its text may already be swapped when the
        // callback sees it.
        const DrillState fresh = loaded(menu_of(c), c.key);
        std::map<int, std::string> shown_last;
        int swapped_at_put_up = 0;
        int answers = 0;
        pupil_install(h, {.answer = [&](const DrillState& d) {
                          const std::string& text = current_task(d).text;
                          const std::string& before = shown_last.count(d.current)
                                                          ? shown_last[d.current]
                                                          : drill_task(fresh, d.current).text;
                          // The text has a fixed layout, with the factors at 0 to 1 and 5 to 6: "
                          // 4 x  2" must become " 2 x  4". A task with two equal factors reads the
                          // same after an exchange and is not counted.
                          if (text != before) {
                              ++swapped_at_put_up;
                              // The factors exchanged, operator and layout kept.
                              EXPECT_EQ(text, before.substr(5, 2) + " x " + before.substr(0, 2));
                          }
                          // Swaps build on each other, so the next showing is compared with this
                          // form and not with the loaded one. A second swap brings back the first
                          // order and still counts as a swap.
                          shown_last[d.current] = text;
                          // Every task twice: first wrong, later right.
                          return ++answers % 2 ? answer_wrong(d, 1.0) : answer_right(d, 1.0);
                      }});
        EXPECT_FALSE(h.run());
        // Half the answers are right and each of those finishes a task, so answers ends at twice
        // the count. For 64 tasks that is 128, and the swaps must lie between 32 and 96; for 36
        // tasks it is 72, with limits of 18 and 54.
        if (c.swapping) {
            // About half of the put-ups swap; far from none and from all.
            EXPECT_GT(swapped_at_put_up, answers / 4);
            EXPECT_LT(swapped_at_put_up, answers * 3 / 4);
        } else {
            EXPECT_EQ(swapped_at_put_up, 0);
        }
        // The file lists each task in the form in which it was shown last.
        const std::vector<std::string> lines = file_lines(h.file("ZOLM.TXT"));
        ASSERT_EQ(static_cast<int>(lines.size()), c.count + 6);
        for (int i = 1; i <= c.count; ++i)
            EXPECT_EQ(lines[static_cast<std::size_t>(i - 1)].substr(3, 7), shown_last[i]) << i;
    }
}

// The limit must already apply when the time is stored. The task, the running total, the status
// line and the file are all checked, so a limit applied only to the display would fail.
TEST(DrillRun, ATaskTimeOverNinetyNineSecondsCountsNinetyNine) {
    Harness h;
    h.keys({key_char('1'), key_char('1')});
    pupil_install(h, {.answer = [&](const DrillState& d) { return answer_right(d, 150.0); },
                      .prompt =
                          [&](const DrillState& d) {
                              EXPECT_FLOAT_EQ(d.last_task_time, 99.0f);
                              EXPECT_FLOAT_EQ(current_task(d).solving_time, 99.0f);
                              EXPECT_FLOAT_EQ(d.total_time, 99.0f);
                              EXPECT_EQ(h.text(25, 4, 8), "99.00");
                              return Keys{{kKeyEsc}};
                          }});
    EXPECT_FALSE(h.run());
    // The run is over and the program is back at the menu, but previous still names the task
    // answered last. Task numbers start at 1 and file lines at 0, hence the minus one below.
    const int task = h.program->drill.previous;
    const std::vector<std::string> lines = file_lines(h.file("ZOLM.TXT"));
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[static_cast<std::size_t>(task - 1)].substr(10), "     99.00 s");
}

TEST(DrillRun, AnAnswerTypedAheadIsTakenAtOnceAndGetsNoTime) {
    Harness h;
    // The first task is known before it is shown, so its answer goes into
    // the keyboard buffer together with the menu keys.
    const DrillState fresh = loaded(SubMenu::multiplication, '1');
    // The draw depends only on the clock and the random state. With no delay before the menu keys,
    // a draw at time 0 therefore gives the task the program will put up first.
    const int first = draw_after(h, fresh, 0);
    const std::string answer = std::to_string(drill_task(fresh, first).answer);
    h.keys({key_char('1'), key_char('1')});
    // One key per digit and no delay, so the clock stands still between the showing of the task
    // and its answer. The ESC after them meets the prompt that follows the answer.
    for (char digit : answer) h.key(key_char(digit));
    h.keys({kKeyEsc});
    EXPECT_FALSE(h.run());
    const std::vector<std::string> lines = file_lines(h.file("ZOLM.TXT"));
    ASSERT_EQ(lines.size(), 38u);
    // An answer within one clock reading has the time 0: no time in its line.
    for (const std::string& line : std::vector<std::string>(lines.begin(), lines.begin() + 32))
        EXPECT_EQ(line.size(), 14u) << line;
    // The task counts as solved although it took no time, so a time of 0 must not be taken as a
    // sign of an unanswered task.
    EXPECT_EQ(lines[33], kPrefix + cp437(" Gelöste Aufgaben:           ") + "   1 / 32");
    EXPECT_EQ(lines[36], kPrefix + cp437(" Durchschnittl. Lösungsdauer: ") +
                             "  0.00 Sekunden  =  ZOLM-Index (MI):   0.00");
    EXPECT_EQ(h.program->drill.attempt_count, 0);  // the start step ran again
}

// Where ESC is pressed in a run, and what the run has before it.
struct EscCase {
    std::string name;
    char set;                         // multiplication set key
    std::vector<std::string> before;  // per task: "right", "wrong" (each then Enter)
    std::string at;                   // "first", "second", "prompt"
    // True as soon as before holds one "right", since a run without a solved task leaves the old
    // file alone.
    bool file_written;
};

// ESC is tried at both entry positions and at the prompt, with and without a solved task. Where it
// acts decides the number of attempts, and the answers before it decide whether a file is written.
TEST(DrillRun, EscLeavesTheRunWhereverItActs) {
    const EscCase cases[] = {
        {"first position of the first task", '2', {}, "first", false},
        {"second position of the first task", '2', {}, "second", false},
        {"prompt after a wrong answer", '2', {"wrong"}, "prompt", false},
        {"first position after a right answer", '2', {"right"}, "first", true},
        {"second position after a right answer", '2', {"right"}, "second", true},
        {"prompt after a right answer", '2', {"right"}, "prompt", true},
        {"prompt after right and wrong", '2', {"right", "wrong"}, "prompt", true},
    };
    const std::string old_file = "old results\r\n";
    for (const EscCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.write_file("ZOLM.TXT", old_file);
        h.keys({key_char('1'), key_char(c.set)});
        std::size_t answered = 0;
        int attempts_at_esc = -1;
        pupil_install(
            h,
            {.answer = [&](const DrillState& d) -> Keys {
                 // The answers listed in before come first, and the next call is the put-up at
                 // which ESC is due. In the prompt cases that call must not come, as ESC has
                 // already been pressed at the prompt.
                 if (answered < c.before.size()) {
                     const bool right = c.before[answered++] == "right";
                     return right ? answer_right(d, 2.0) : answer_wrong(d, 2.0);
                 }
                 attempts_at_esc = d.attempt_count;
                 // Every task of set 2 has a two-digit answer.
                 if (c.at == "first") return Keys{{kKeyEnter}, {kKeyBackspace}, {kKeyEsc, 1.0}};
                 // A single digit does not complete a two-digit answer, so the entry is waiting at
                 // its second position when ESC arrives. Up is ignored there.
                 if (c.at == "second") return Keys{{key_char('1'), 1.0}, {kKeyUp}, {kKeyEsc, 1.0}};
                 ADD_FAILURE() << "the run asked for another answer";
                 return Keys{{kKeyEsc}};
             },
             .prompt = [&](const DrillState&) -> Keys {
                 // Enter goes on while answers are left, and also after the last one if ESC
                 // belongs to an entry, because the next task has to be put up first.
                 if (answered < c.before.size() || c.at != "prompt") return Keys{{kKeyEnter, 1.0}};
                 attempts_at_esc = h.program->drill.attempt_count;
                 // Only Enter goes on; other keys do nothing here.
                 return Keys{
                     {key_char('1')}, {kKeyBackspace}, {kKeyUp}, {key_char(' ')}, {kKeyEsc, 1.0}};
             }});
        EXPECT_FALSE(h.run());
        EXPECT_EQ(h.text(4, 8, 11), "ZOLM");  // started over
        // The put-up at which ESC is pressed counts as an attempt of its own. After one right
        // answer that makes 2 for ESC in an entry but 1 for ESC at the prompt.
        EXPECT_EQ(attempts_at_esc, static_cast<int>(c.before.size()) + (c.at == "prompt" ? 0 : 1));
        // Nothing but the results file is left in the folder: a save leaves
        // no new file beside it, and a run without a right answer makes none.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.dir),
                                std::filesystem::directory_iterator()),
                  1);
        const std::string file = h.file("ZOLM.TXT");
        if (!c.file_written) {
            EXPECT_EQ(file, old_file);
            continue;
        }
        const std::vector<std::string> lines = file_lines(file);
        ASSERT_EQ(lines.size(), 38u);
        // The attempt abandoned with ESC is counted but has no time.
        const int attempts = static_cast<int>(c.before.size()) + (c.at == "prompt" ? 0 : 1);
        EXPECT_EQ(lines[34],
                  kPrefix + " Anzahl Versuche:" + std::string(15, ' ') + std::to_string(attempts));
        int timed = 0;
        // A task line with a time has 22 bytes: 3 of prefix, 7 of text and 12 of time. Wrong
        // answers get a time too, and no case answers the same task twice, so the timed lines
        // equal the answers in before.
        for (int i = 0; i < 32; ++i) timed += lines[static_cast<std::size_t>(i)].size() == 22;
        EXPECT_EQ(timed, static_cast<int>(c.before.size()));
    }
}

TEST(DrillRun, TheSummaryIsLeftOnlyWithEsc) {
    Harness h;
    h.keys({key_char('2'), key_char('1')});
    int summary_waits = 0;
    pupil_install(
        h, {.answer = [](const DrillState& d) { return answer_right(d); },
            .summary = [&](const DrillState&) -> Keys {
                ++summary_waits;
                // The first call sends only keys that must be ignored. The pupil is asked again
                // once they are used up, and that second call sends ESC, so a key that left the
                // summary would show as a count of 1.
                if (summary_waits == 1)
                    return Keys{
                        {kKeyEnter}, {key_char('1')}, {kKeyBackspace}, {kKeyUp}, {key_char('e')}};
                return Keys{{kKeyEsc}};
            }});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(summary_waits, 2);  // the five other keys did not leave it
    EXPECT_EQ(h.text(4, 8, 11), "ZOLM");
}

// One right answer in the first run sets the MI to 5.00. The second run uses another menu and a
// larger set, and ends after one wrong answer, so it has no MI of its own to show.
TEST(DrillRun, ASecondRunStartsFromZeroButKeepsTheStatusMi) {
    Harness h;
    h.keys({key_char('1'), key_char('1')});
    int run = 1;
    pupil_install(h, {.answer = [&](const DrillState& d) -> Keys {
                          if (run == 1) return answer_right(d, 5.0);
                          EXPECT_EQ(d.attempt_count, 1);
                          EXPECT_EQ(d.solved_count, 0);
                          EXPECT_EQ(d.total_time, 0.0f);
                          // Goes over all the task slots and not just the 64 of this set, so a
                          // mark left by the first run is found wherever it sits.
                          for (int i = 1; i <= kMaxTasks; ++i) {
                              EXPECT_EQ(drill_task(d, i).solved, 0) << i;
                              EXPECT_EQ(drill_task(d, i).solving_time, 0.0f) << i;
                          }
                          return answer_wrong(d, 2.0);
                      },
                      .prompt = [&](const DrillState&) -> Keys {
                          if (run == 1) {
                              EXPECT_EQ(h.text(25, 72, 79), "   5.00 ");
                              // Switched before the keys are returned, because the answer callback
                              // of the second run is reached through those same keys.
                              run = 2;
                              return Keys{{kKeyEsc}, {key_char('2')}, {key_char('3')}};
                          }
                          // A first answer that is wrong shows the earlier run's MI.
                          EXPECT_EQ(h.text(24, 72, 77), "   MI ");
                          EXPECT_EQ(h.text(25, 72, 79), "   5.00 ");
                          EXPECT_EQ(h.text(25, 25, 30), "  0/64");
                          return Keys{{kKeyEsc}};
                      }});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(run, 2);
    EXPECT_FLOAT_EQ(h.program->drill.status_mi, 5.0f);
}

// The task starts at 23:59:50 and ends at 00:00:10. Plain subtraction of the times of day would
// give 10 - 86390 = -86380 seconds in place of 20.
TEST(DrillRun, ATaskAcrossMidnightTakesItsRealTime) {
    Harness h;
    h.platform.start = {1993, 6, 15, 23, 59, 50, 0};
    h.keys({key_char('1'), key_char('1')});
    pupil_install(h, {.answer = [](const DrillState& d) { return answer_right(d, 20.0); },
                      .prompt =
                          [&](const DrillState& d) {
                              EXPECT_FLOAT_EQ(d.last_task_time, 20.0f);
                              EXPECT_EQ(h.text(25, 4, 8), "20.00");
                              EXPECT_EQ(h.text(25, 72, 79), "  20.00 ");
                              return Keys{{kKeyEsc, 5.0}};
                          }});
    EXPECT_FALSE(h.run());
    const std::vector<std::string> lines = file_lines(h.file("ZOLM.TXT"));
    ASSERT_EQ(lines.size(), 38u);
    // The file's total runs on to the ESC: 20 seconds for the answer and 5 at the prompt. The
    // closing line has the new day and 00:00:15 for the same reason.
    EXPECT_EQ(lines[35], kPrefix + " Gesamtdauer:" + std::string(17, ' ') + " 25.00 Sekunden");
    EXPECT_EQ(lines[37].substr(0, 29), kPrefix + " 16.06.1993       00:00:15");
}

// With one second per answer midnight falls after the tenth task, so the total must carry on over
// it and not just a single task time.
TEST(DrillRun, ARunAcrossMidnightSumsUpPositive) {
    Harness h;
    h.platform.start = {1993, 6, 15, 23, 59, 50, 0};
    h.keys({key_char('2'), key_char('1')});
    pupil_install(h, {.answer = [](const DrillState& d) { return answer_right(d, 1.0); },
                      .summary =
                          [&](const DrillState& d) {
                              EXPECT_FLOAT_EQ(d.total_time, 32.0f);
                              EXPECT_EQ(h.text(20, 3, 42),
                                        "Gesamtdauer:" + std::string(17, ' ') + " 32.00 Sek.");
                              return Keys{{kKeyEsc}};
                          }});
    EXPECT_FALSE(h.run());
    const std::vector<std::string> lines = file_lines(h.file("ZOLM.TXT"));
    ASSERT_EQ(lines.size(), 38u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].substr(10), "      1.00 s");
    EXPECT_EQ(lines[35], kPrefix + " Gesamtdauer:" + std::string(17, ' ') + " 32.00 Sekunden");
}

// The clock is one of the inputs of the draw. If it stands still, the random state alone must lead
// on to the remaining tasks, or the run would not end.
TEST(DrillRun, AStillClockStillReachesEveryTask) {
    // All 64 tasks answered at once, Enter at once: the clock never moves.
    Harness h;
    h.keys({key_char('1'), key_char('3')});
    pupil_install(h, {.answer = [](const DrillState& d) { return answer_right(d); },
                      .summary =
                          [](const DrillState& d) {
                              EXPECT_EQ(d.attempt_count, 64);
                              return Keys{{kKeyEsc}};
                          }});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(h.platform.elapsed, 0);
}

// The hardest case for the draw is a single open task among 64. Each number takes its turn as that
// task, and the draw must return it and not loop for good or give back a solved one.
TEST(DrillDraw, FindsTheLastUnsolvedTaskWithTheClockStandingStill) {
    ScriptedPlatform still;
    for (int last = 1; last <= 64; ++last) {
        Console c(still);
        // Gives each round its own starting state within 24 bits, so that the search does not
        // begin at the same place for all 64 tasks.
        c.random.state = static_cast<std::uint32_t>(last * 0x9E37) & 0xFFFFFF;
        DrillState d = loaded(SubMenu::multiplication, '3');
        for (int i = 1; i <= 64; ++i) drill_task(d, i).solved = i != last;
        EXPECT_EQ(drill_draw(c, d), last);
    }
}

// Two draws from the same clock time must agree, which the tests that work out a task in advance
// rely on. It also means that draw_after must leave the harness as it found it.
TEST(DrillDraw, DependsOnlyOnTheClockAndTheRandomState) {
    Harness h;
    const DrillState d = loaded(SubMenu::multiplication, '3');
    std::set<int> drawn;
    for (int hundredths = 0; hundredths < 200; ++hundredths)
        drawn.insert(draw_after(h, d, hundredths / 100.0));
    EXPECT_EQ(draw_after(h, d, 1.23), draw_after(h, d, 1.23));
    // The 200 draws, one for each hundredth from 0.00 to 1.99, must reach at least 49 of the 64
    // tasks, more than three quarters.
    EXPECT_GT(drawn.size(), 48u);  // the draws spread over the set
}

}  // namespace
}  // namespace zolm::test
