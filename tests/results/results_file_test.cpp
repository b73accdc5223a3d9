// The results file: its exact bytes for a known run, what happens when no
// task was answered right, replacing an older file, reading it back item by
// item, and the file errors the writer meets.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "drill/drill_state.hpp"
#include "drill/task_catalogue.hpp"
#include "files/channel.hpp"
#include "grid/cp437.hpp"
#include "harness/drill_pupil.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/golden.hpp"
#include "harness/scripted_platform.hpp"
#include "text/random.hpp"

namespace zolm::test {
namespace {

const std::string kPrefix(3, '\xFF');
const std::string kLineEnd = "\r\n";

// The task texts of multiplication set 1: b = 2..5 slowest, a = 2..9.
std::vector<std::string> set_one_texts() {
    std::vector<std::string> texts;
    for (int b = 2; b <= 5; ++b)
        for (int a = 2; a <= 9; ++a) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%2d x %2d", a % 10, b % 10);
            texts.emplace_back(buf);
        }
    return texts;
}

// The worked example: 32 tasks, three of them with times, aborted at the
// after-task prompt and written on 15 June 1993 at 10:05:07.
std::string worked_example() {
    const std::vector<std::string> texts = set_one_texts();
    std::string file;
    for (int i = 1; i <= 32; ++i) {
        std::string line = kPrefix + texts[static_cast<std::size_t>(i - 1)] + "    ";
        if (i == 1) line += "  3.46 s";
        if (i == 3) line += " 12.00 s";
        if (i == 32) line += " 99.00 s";
        file += line + kLineEnd;
    }
    file += kLineEnd;
    file += kPrefix + cp437(" Gelöste Aufgaben:") + std::string(14, ' ') + "3 / 32" + kLineEnd;
    file += kPrefix + " Anzahl Versuche:" + std::string(15, ' ') + "4" + kLineEnd;
    file += kPrefix + " Gesamtdauer:" + std::string(17, ' ') + "140.37 Sekunden" + kLineEnd;
    file += kPrefix + cp437(" Durchschnittl. Lösungsdauer:") +
            "  41.15 Sekunden  =  ZOLM-Index (MI):  41.15" + kLineEnd;
    file +=
        kPrefix + " 15.06.1993       10:05:07" + std::string(24, ' ') + "ZOLM V 1.0a" + kLineEnd;
    return file;
}

TEST(ResultsFile, WorkedExampleByteForByte) {
    const std::string want = worked_example();
    ASSERT_EQ(want.size(), 813u);

    // The run must start 140.37 s before it is written at 10:05:07, so the
    // set key arrives between 10:02:46.13 and 10:02:47.12. Runs left with
    // ESC at their first task come first, each making one draw and writing
    // nothing, until a moment in that window puts up task 1 first.
    Harness h;
    const DrillState fresh = loaded(SubMenu::multiplication, '1');
    Random random = h.program->console.random;
    double start = -1;
    int aborted = 0;
    for (; aborted < 16 && start < 0; ++aborted) {
        for (int hundredths = 16613; hundredths <= 16712 && start < 0; ++hundredths)
            if (draw_after(h, fresh, hundredths / 100.0, random) == 1) start = hundredths / 100.0;
        if (start < 0) random_draw(random);
    }
    ASSERT_GE(start, 0) << "no moment in the window draws task 1";
    for (int i = 1; i < aborted; ++i) h.keys({key_char('1'), key_char('1'), kKeyEsc});
    h.keys({key_char('1')});
    h.key(key_char('1'), start);

    struct Step {
        int task;
        std::string answer;
        double seconds;
    };
    // Task 1 right after 3.46 s; task 3 wrong after 9 s, then right after
    // 12 s; task 32 right after 100 s, which counts 99.
    const Step steps[] = {{1, "4", 3.46}, {3, "7", 9.0}, {3, "8", 12.0}, {32, "45", 100.0}};
    std::size_t step = 0;
    pupil_install(h, {.answer =
                          [&](const DrillState& d) {
                              EXPECT_LT(step, std::size(steps));
                              const Step& s = steps[step++];
                              EXPECT_EQ(d.current, s.task);
                              return typed(s.answer, s.seconds);
                          },
                      .prompt = [&](const DrillState& d) -> Keys {
                          if (step == std::size(steps)) {
                              // ESC just when the run has lasted 140.37 s.
                              const double now = static_cast<double>(h.platform.elapsed) / 100.0;
                              return Keys{{kKeyEsc, start + 140.37 - now}};
                          }
                          const int next = steps[step].task;
                          if (next == d.current)
                              return Keys{{kKeyEnter, 1.0}};  // the learning mode
                          return Keys{{kKeyEnter, delay_for_task(h, d, next)}};
                      }});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(step, std::size(steps));
    const std::string got = h.file("ZOLM.TXT");
    EXPECT_EQ(got.size(), 813u);
    EXPECT_EQ(got, want);
}

// A file layer that can make one platform call fail, over the real files.
struct FailingRun {
    explicit FailingRun(FileCall call, int error) : h(&layer) { layer.fail_next[call] = error; }
    FaultFileLayer layer;
    Harness h;
};

// A run of multiplication set 1 with one right answer, then ESC at the
// after-task prompt; `after_esc` keys follow.
void one_right_then_esc(Harness& h, const Keys& after_esc = {}) {
    h.keys({key_char('1'), key_char('1')});
    pupil_install(h, {.answer = [](const DrillState& d) { return answer_right(d, 2.0); },
                      .prompt =
                          [after_esc](const DrillState&) {
                              Keys keys{{kKeyEsc, 1.0}};
                              keys.insert(keys.end(), after_esc.begin(), after_esc.end());
                              return keys;
                          }});
}

TEST(ResultsFile, NoRightAnswerWritesNothingAndTouchesNoFile) {
    FaultFileLayer layer;
    Harness h(&layer);
    h.write_file("ZOLM.TXT", "kept\r\n");
    h.keys({key_char('1'), key_char('1')});
    pupil_install(h, {.answer = [](const DrillState& d) { return answer_wrong(d, 2.0); },
                      .prompt = [](const DrillState&) { return Keys{{kKeyEsc}}; }});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(h.file("ZOLM.TXT"), "kept\r\n");
    EXPECT_EQ(layer.count(FileCall::inspect), 0);
    EXPECT_EQ(layer.count(FileCall::create_new), 0);
}

TEST(ResultsFile, ASecondWriteReplacesALongerFile) {
    Harness h;
    // First run: 64 tasks, one right; second run: 32 tasks, one right.
    h.keys({key_char('1'), key_char('3')});
    int run = 1;
    pupil_install(h, {.answer = [](const DrillState& d) { return answer_right(d, 2.0); },
                      .prompt = [&](const DrillState&) -> Keys {
                          if (run++ == 1) return Keys{{kKeyEsc}, {key_char('1')}, {key_char('1')}};
                          return Keys{{kKeyEsc}};
                      }});
    EXPECT_FALSE(h.run());
    const std::string file = h.file("ZOLM.TXT");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 38);
    EXPECT_NE(file.find(cp437(" Gelöste Aufgaben:") + std::string(14, ' ') + "1 / 32"),
              std::string::npos);
}

TEST(ResultsFile, ReadsBackAsOneItemPerLine) {
    Harness h;
    one_right_then_esc(h);
    EXPECT_FALSE(h.run());
    FileChannel files(posix_file_layer());
    ASSERT_EQ(file_open_read(files, (h.dir / "ZOLM.TXT").string()).error, 0);
    std::vector<std::string> items;
    for (auto item = file_read_item(files); item.ok() && item.value(); item = file_read_item(files))
        items.push_back(*item.value());
    const auto end = file_read_item(files);
    EXPECT_TRUE(end.ok() && !end.value());
    EXPECT_EQ(file_close_all(files).error, 0);
    ASSERT_EQ(items.size(), 38u);
    const std::vector<std::string> texts = set_one_texts();
    for (std::size_t i = 0; i < 32; ++i) {
        // Lines without a time lose their trailing blanks.
        if (items[i].size() == 10)
            EXPECT_EQ(items[i], kPrefix + texts[i]);
        else
            EXPECT_EQ(items[i], kPrefix + texts[i] + "      2.00 s");
    }
    EXPECT_EQ(items[32], "");
    for (std::size_t i = 33; i < 38; ++i) EXPECT_EQ(items[i].substr(0, 4), kPrefix + " ") << i;
}

TEST(ResultsFile, WriteProtectedAtTheOpenClearsTheScreenAndGoesOn) {
    FailingRun f(FileCall::create_new, EROFS);
    Harness& h = f.h;
    h.write_file("ZOLM.TXT", "kept\r\n");
    h.keys({key_char('2'), key_char('1')});
    int waits = 0;
    pupil_install(h, {.answer = [](const DrillState& d) { return answer_right(d, 1.0); },
                      .summary = [&](const DrillState&) -> Keys {
                          ++waits;
                          if (waits == 1) {
                              // The trap's message, scrolled up to row 24.
                              EXPECT_EQ(h.text(24, 26, 59), "Datenträger ist schreibgeschützt !");
                              EXPECT_EQ(h.fg(24, 26, 59), std::string(34, '9'));
                              return Keys{{key_char(' ')}};
                          }
                          if (waits == 2) {
                              // The summary's wait for ESC, on a screen
                              // cleared in light grey on black.
                              for (int r = 1; r <= 25; ++r) {
                                  EXPECT_EQ(h.row(r), golden_row({})) << r;
                                  EXPECT_EQ(h.bg(r, 1, 80), std::string(80, '0')) << r;
                              }
                              EXPECT_EQ(h.program->console.screen.fg, kLightGrey);
                              EXPECT_EQ(h.program->console.screen.bg, kBlack);
                              return Keys{{kKeyEsc}};
                          }
                          ADD_FAILURE() << "another wait after the last task";
                          return Keys{script_end()};
                      }});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(h.text(4, 8, 11), "ZOLM");  // started over
    EXPECT_EQ(h.file("ZOLM.TXT"), "kept\r\n");
    EXPECT_EQ(f.layer.count(FileCall::create_new), 1) << "one save, given up after the open";
    EXPECT_EQ(f.layer.count(FileCall::write), 0);
    EXPECT_EQ(f.layer.count(FileCall::close), 0);
}

TEST(ResultsFile, WriteProtectedAtAWriteOutKeepsTheOldFileWhole) {
    FailingRun f(FileCall::write, EROFS);
    f.h.write_file("ZOLM.TXT", "kept\r\n");
    one_right_then_esc(f.h, {{key_char(' ')}});
    EXPECT_FALSE(f.h.run());
    // The writer went on after the message; at the close the incomplete
    // new file was dropped, not put in place.
    EXPECT_EQ(f.h.file("ZOLM.TXT"), "kept\r\n");
    EXPECT_EQ(f.layer.count(FileCall::write), 1);
    EXPECT_EQ(f.layer.count(FileCall::replace), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.h.dir),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(f.h.text(4, 8, 11), "ZOLM");
}

TEST(ResultsFile, AnyOtherErrorEndsTheProgramWithItsNumber) {
    FailingRun f(FileCall::inspect, EACCES);
    one_right_then_esc(f.h);
    ASSERT_TRUE(f.h.run());
    EXPECT_EQ(f.h.row(1),
              golden_row({{1, "Nicht abgefangener Fehler: Nr.: 75 ;   bitte melden ..."}}));
}

}  // namespace
}  // namespace zolm::test
