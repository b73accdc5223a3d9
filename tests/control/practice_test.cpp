// The practice round in the program: the main menu's entry when it is
// offered, the round's size, and whole rounds through the program with
// their screens, results file and history lines byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "control/practice.hpp"
#include "grid/cp437.hpp"
#include "harness/drill_pupil.hpp"
#include "harness/drill_screens.hpp"
#include "harness/golden.hpp"
#include "harness/scripted_platform.hpp"
#include "history/history.hpp"

namespace zolm::test {
namespace {

// A line of a results file: the prefix, `text` in code page 437, CR LF.
std::string line(const std::string& text) { return std::string(3, '\xFF') + cp437(text) + "\r\n"; }

// A task line with its time, or without one.
std::string task_line(const std::string& task, const std::string& time = "") {
    return line(task + "    " + (time.empty() ? "" : time + " s"));
}

const std::string kHistoryHead = "lauf;reihe;nr;aufgabe;antwort;richtig;ms\n";

// The program with the practice round offered and a history kept.
struct RoundHarness {
    explicit RoundHarness(int tasks = learning::kRules.round_tasks) {
        h.program->history = &history;
        h.program->practice = {true, tasks, {}};
    }
    Harness h;
    History history;
};

TEST(PracticeMenu, TheEntryStandsOnRow16DrawnLikeTheOtherLabels) {
    RoundHarness r;
    r.h.keys({key_char('4'), key_char('5'), key_char('u')});
    EXPECT_FALSE(r.h.run());
    EXPECT_EQ(r.h.platform.waits, 4);  // every key ignored by the one key loop
    const std::vector<std::pair<int, std::string>> menu = main_menu_rows();
    Rows rows(menu.begin(), menu.end());
    rows[16] = golden_row({{8, "      < 3 >   Üben"}});
    expect_screen(r.h, rows,
                  {{10, red(16, 16)},
                   {11, red(16, 16)},
                   {12, red(16, 16)},
                   {14, red(16, 16)},
                   {16, red(16, 16)},
                   {19, red(15, 17)}});
}

TEST(PracticeMenu, KeyThreeStartsARoundOnlyWhenOffered) {
    for (const bool offered : {false, true}) {
        Harness h;
        h.program->practice.offered = offered;
        h.keys({key_char('3')});
        EXPECT_FALSE(h.run());
        EXPECT_EQ(h.program->drill.task_count, offered ? learning::kRules.round_tasks : 0)
            << offered;
        EXPECT_EQ(h.row(23) == rule(), offered) << offered;
    }
}

TEST(PracticeOption, TheRoundSizeIsAWholeNumberFrom10To40) {
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"10", 10},           {"20", 20},
        {"40", 40},           {"9", std::nullopt},
        {"41", std::nullopt}, {"0", std::nullopt},
        {"", std::nullopt},   {"020", std::nullopt},
        {"-5", std::nullopt}, {"+20", std::nullopt},
        {"2x", std::nullopt}, {" 20", std::nullopt}};
    for (const auto& [text, tasks] : cases) EXPECT_EQ(practice_tasks_parse(text), tasks) << text;
}

// The tasks of a results file's task lines, in their order.
std::vector<std::string> file_tasks(const std::string& file) {
    std::vector<std::string> tasks;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t end = file.find("\r\n", at);
        const std::string l = file.substr(at, end - at);
        at = end + 2;
        if (l.empty()) break;  // the empty line before the summary
        tasks.push_back(l.substr(3, 7));
    }
    return tasks;
}

TEST(PracticeOption, TheRowsAreRowsFrom2To9SingleOrAsRanges) {
    const auto rows = [](std::initializer_list<int> list) {
        unsigned bits = 0;
        for (const int r : list) bits |= 1U << r;
        return std::optional<std::uint16_t>(static_cast<std::uint16_t>(bits));
    };
    const std::pair<std::string, std::optional<std::uint16_t>> cases[] = {
        {"6-9", rows({6, 7, 8, 9})},
        {"2,5,9", rows({2, 5, 9})},
        {"3-5,9", rows({3, 4, 5, 9})},
        {"7", rows({7})},
        {"2-9", rows({2, 3, 4, 5, 6, 7, 8, 9})},
        {"9-6", std::nullopt},
        {"1", std::nullopt},
        {"10", std::nullopt},
        {"", std::nullopt},
        {"6-", std::nullopt},
        {",6", std::nullopt},
        {"6,,7", std::nullopt},
        {"6 7", std::nullopt},
        {"6-9,", std::nullopt}};
    for (const auto& [text, want] : cases) EXPECT_EQ(practice_rows_parse(text), want) << text;
}

// With no history in the folder, a round of 20 multiplication facts not
// yet answered, each once; the pupil answers every task right in 2.5 s but
// the fourth wrong in 3.2 s, which comes back after six other tasks. The
// results file has a task line for every place, the history a line for
// every answer, both as the screen showed them.
TEST(PracticeRound, FromAnEmptyFolderARoundOfTwentyFactsRunsThroughTheMenu) {
    RoundHarness r;
    Harness& h = r.h;
    h.keys({key_char('3')});
    int answers = 0;
    std::map<int, std::string> shown;  // the screen's task at each attempt
    pupil_install(
        h, {.answer =
                [&](const DrillState& d) {
                    shown[d.attempt_count] = h.text(8, 32, 38);
                    if (d.attempt_count == 1) {
                        Rows rows = boxes(shown[1]);
                        rows[24] = golden_row({{1, kFirstHeader}});
                        rows[25] = golden_row({{1, kValueRow}, {25, "  0/20"}, {73, "V 1.0a"}});
                        expect_screen(h, rows, {{8, red(32, 38)}});
                    }
                    return ++answers == 4 ? answer_wrong(d, 3.2) : answer_right(d, 2.5);
                },
            .summary = [&](const DrillState&) { return Keys{script_end()}; }});
    EXPECT_FALSE(h.run());
    ASSERT_EQ(shown.size(), 21U);
    const int again = 4 + 1 + learning::kRules.miss_comes_back;
    for (int attempt = 5; attempt < again; ++attempt) EXPECT_NE(shown[attempt], shown[4]);
    EXPECT_EQ(shown[again], shown[4]);
    std::set<std::string> distinct;
    for (const auto& [attempt, task] : shown) distinct.insert(task);
    EXPECT_EQ(distinct.size(), 20U);

    EXPECT_EQ(h.row(18), golden_row({{3, "Gelöste Aufgaben:             20 / 20"}}));
    EXPECT_EQ(h.row(19), golden_row({{3, "Anzahl Versuche:              21"}}));
    EXPECT_EQ(h.row(21),
              golden_row(
                  {{3, "Durchschnittl. Lösungsdauer:   2.66 Sek.   =   ZOLM-Index (MI):   2.66"}}));

    std::string file;
    std::vector<std::string> first_shown;  // each task in the order first put up
    for (const auto& [attempt, task] : shown)
        if (attempt != again) first_shown.push_back(task);
    for (const std::string& t : first_shown) file += task_line(t, "  2.50");
    file += "\r\n";
    file += line(" Gelöste Aufgaben:             20 / 20");
    file += line(" Anzahl Versuche:              21");
    file += line(" Gesamtdauer:                  53.20 Sekunden");
    file += line(" Durchschnittl. Lösungsdauer:   2.66 Sekunden  =  ZOLM-Index (MI):   2.66");
    file += line(" 15.06.1993       10:00:53                        ZOLM V 1.0a");
    EXPECT_EQ(h.file("ZOLM.TXT"), file);

    std::string history = kHistoryHead;
    for (const auto& [attempt, task] : shown) {
        std::string compact;
        for (const char ch : task)
            if (ch != ' ') compact += ch;
        const std::string right =
            std::to_string(std::stoi(task.substr(0, 2)) * std::stoi(task.substr(5, 2)));
        std::string typed = right;
        if (attempt == 4)
            typed.back() = typed.back() == '9' ? '8' : static_cast<char>(typed.back() + 1);
        history.append("1993-06-15T10:00:00;U;").append(std::to_string(attempt)).append(";");
        history.append(compact).append(";").append(typed);
        history.append(attempt == 4 ? ";0;3200\n" : ";1;2500\n");
    }
    EXPECT_EQ(h.file("ZOLM-VERLAUF.CSV"), history);
}

// The history of set 3 on 2, 3 and 4 March 2026: the whole table right in
// 1.2 s, but 7 x 8 and 6 x 7 wrong each day at the first try and right
// when asked again: both hartnäckig by the 5th.
std::string two_gaps() {
    std::string csv = kHistoryHead;
    for (int day = 2; day <= 4; ++day) {
        const std::string run = "2026-03-0" + std::to_string(day) + "T08:00:00;M3;";
        int nr = 0;
        const auto answer = [&](int a, int b, int typed, int ms) {
            csv.append(run).append(std::to_string(++nr)).append(";");
            csv.append(std::to_string(a)).append("x").append(std::to_string(b)).append(";");
            csv.append(std::to_string(typed)).append(typed == a * b ? ";1;" : ";0;");
            csv.append(std::to_string(ms)).append("\n");
        };
        for (int a = 2; a <= 9; ++a)
            for (int b = 2; b <= 9; ++b)
                if (a * b != 56 && a * b != 42) answer(a, b, a * b, 1200);
        answer(7, 8, 57, 3000);
        answer(8, 7, 56, 5000);
        answer(6, 7, 43, 3000);
        answer(7, 6, 42, 4000);
    }
    return csv;
}

// The program with the practice round offered on 5 March 2026 in a folder
// with the history of two_gaps(), and key 3 pressed in the main menu.
struct TwoGapsHarness : RoundHarness {
    TwoGapsHarness() {
        h.platform.start = {2026, 3, 5, 10, 0, 0, 0};
        h.write_file("ZOLM-VERLAUF.CSV", two_gaps());
        h.keys({key_char('3')});
    }
};

// Both gaps are in the round; a wrong answer to one shows the way to it
// from a neighbour the pupil knows on row 18, gone when the next task is
// put up.
TEST(PracticeRound, AHartnaeckigFactMissedShowsItsWayFromAKnownNeighbour) {
    TwoGapsHarness r;
    Harness& h = r.h;
    std::set<std::string> tasks;
    bool missed = false;
    std::string way_row;
    std::string next_row;
    pupil_install(h, {.answer =
                          [&](const DrillState& d) {
                              const std::string task = h.text(8, 32, 38);
                              tasks.insert(task);
                              if (missed && next_row.empty()) next_row = h.row(18);
                              if (!missed && (task == " 7 x  8" || task == " 8 x  7")) {
                                  missed = true;
                                  return answer_wrong(d, 3.0);
                              }
                              return answer_right(d, 1.5);
                          },
                      .prompt =
                          [&](const DrillState&) {
                              if (missed && way_row.empty()) way_row = h.row(18);
                              return Keys{{kKeyEnter}};
                          },
                      .summary = [&](const DrillState&) { return Keys{script_end()}; }});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(tasks.count(" 7 x  8") + tasks.count(" 8 x  7"), 1U);
    EXPECT_EQ(tasks.count(" 6 x  7") + tasks.count(" 7 x  6"), 1U);
    EXPECT_EQ(way_row, golden_row({{32, "Tipp: 7 x 8 = 7 x 7 + 7"}}));
    EXPECT_EQ(next_row, golden_row({}));
}

// ESC after the fifth place: the file lists every place of the round, those
// not reached without a time, and counts the ones solved.
TEST(PracticeRound, EscListsEveryTaskOfTheRoundAndCountsTheSolvedOnes) {
    TwoGapsHarness r;
    Harness& h = r.h;
    std::vector<std::string> shown;
    pupil_install(h, {.answer =
                          [&](const DrillState& d) {
                              shown.push_back(h.text(8, 32, 38));
                              return answer_right(d, 2.5);
                          },
                      .prompt =
                          [&](const DrillState& d) {
                              return d.solved_count == 5 ? Keys{{kKeyEsc}} : Keys{{kKeyEnter}};
                          }});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(h.row(16), golden_row({{8, "      < 3 >   Üben"}}));  // back in the main menu

    const std::string file = h.file("ZOLM.TXT");
    const std::vector<std::string> tasks = file_tasks(file);
    ASSERT_EQ(tasks.size(), 20U);
    ASSERT_EQ(shown.size(), 5U);
    std::string head;
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(tasks[i], shown[i]);
        head += task_line(shown[i], "  2.50");
    }
    EXPECT_EQ(file.substr(0, head.size()), head);
    EXPECT_EQ(file.find(" s\r\n", head.size()), std::string::npos);  // no time after the fifth
    EXPECT_NE(file.find(line(" Gelöste Aufgaben:              5 / 20")), std::string::npos);
    EXPECT_NE(file.find(line(" Anzahl Versuche:               5")), std::string::npos);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 26);
}

// A power loss during an append left zeros over the answer of an earlier
// day, before those of two_gaps(). The round is put together from every
// answer after them, as from the history without them: the same targets at
// the same places; and the program's note at its end says where the
// damaged stretch is.
TEST(PracticeRound, AnswersAfterADamagedStretchCountAndTheEndNoteSaysSo) {
    const auto shown_tasks = [](const std::string& history, History& kept) {
        RoundHarness r;
        Harness& h = r.h;
        h.platform.start = {2026, 3, 5, 10, 0, 0, 0};
        h.write_file("ZOLM-VERLAUF.CSV", history);
        h.keys({key_char('3')});
        std::vector<std::string> shown;
        pupil_install(h, {.answer =
                              [&](const DrillState& d) {
                                  shown.push_back(drill_task(d, d.current).text);
                                  return answer_right(d, 2.5);
                              },
                          .summary = [&](const DrillState&) { return Keys{script_end()}; }});
        EXPECT_FALSE(h.run());
        kept = r.history;
        return shown;
    };
    const std::string clean = two_gaps();
    const std::size_t at = kHistoryHead.size();
    const std::string cut = "2026-03-01T08:00:00;M3;1;2x" + std::string(4096, '\0') + "\n";
    std::string damaged = clean;
    damaged.insert(at, cut);

    History from_clean;
    History from_damaged;
    const std::vector<std::string> expected = shown_tasks(clean, from_clean);
    EXPECT_EQ(shown_tasks(damaged, from_damaged), expected);
    ASSERT_EQ(expected.size(), 20U);
    History none;
    EXPECT_NE(shown_tasks(kHistoryHead, none), expected) << "the answers after it make the round";
    EXPECT_EQ(history_report(from_clean), "");
    EXPECT_EQ(history_report(from_damaged),
              "zolm: Der Verlauf ZOLM-VERLAUF.CSV enthält eine beschädigte Stelle in Zeile 2: " +
                  std::to_string(cut.size()) + " Bytes ab Byte " + std::to_string(at) +
                  " sind keine Zeilen eines Verlaufs (Nullbytes oder Binärdaten, etwa nach einem "
                  "Stromausfall), übersprungen; die Antworten danach sind gelesen");
}

// After a round, a task set chosen in the same program runs as ever: its
// own tasks drawn at random, N its count, its own reihe in the history.
TEST(PracticeRound, ATaskSetAfterARoundRunsAsEver) {
    RoundHarness r;
    Harness& h = r.h;
    h.keys({key_char('3')});
    pupil_install(h, {.answer =
                          [&](const DrillState& d) {
                              if (d.task_count == 32) return Keys{script_end()};
                              return answer_right(d, 2.5);
                          },
                      .elsewhere =
                          [&](const DrillState&) {
                              return Keys{{key_char('1')}, {key_char('1')}};
                          }});
    EXPECT_FALSE(h.run());
    const DrillState& d = h.program->drill;
    EXPECT_EQ(d.task_count, 32);
    EXPECT_TRUE(d.plan.empty());
    EXPECT_EQ(h.text(25, 25, 30), "  0/32");
    EXPECT_EQ(r.history.set, "M1");
    const std::string lines = h.file("ZOLM-VERLAUF.CSV");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 21);  // the header, the round's 20
    EXPECT_EQ(lines.find(";M1;"), std::string::npos);
}

// The round's size: as asked from 10 to 40, but 15 and 16 are 17, whose
// results file does not scroll the viewer's first page away.
TEST(PracticeRound, HasTheSizeAskedButNoneThatScrollsTheViewer) {
    for (const auto& [asked, places] : {std::pair{10, 10}, {16, 17}, {20, 20}, {40, 40}}) {
        RoundHarness r(asked);
        r.h.keys({key_char('3')});
        EXPECT_FALSE(r.h.run());
        EXPECT_EQ(r.h.program->drill.task_count, places) << asked;
        EXPECT_EQ(r.h.text(25, 25, 30), "  0/" + std::to_string(places)) << asked;
    }
}

}  // namespace
}  // namespace zolm::test
