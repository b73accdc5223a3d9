// The practice round in the program: the main menu's entry when it is
// offered, the round's size, and whole rounds through the program with
// their screens, results file and history lines byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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
    explicit RoundHarness(int tasks = learning::kRoundTasks) {
        h.program->history = &history;
        h.program->practice = {true, tasks};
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
        EXPECT_EQ(h.program->drill.task_count, offered ? learning::kRoundTasks : 0) << offered;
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

// With no history in the folder, a placement round of multiplication facts
// not yet answered, easy ones first; the pupil answers every task right in
// 2.5 s but the fourth wrong in 3.2 s, which comes back at once.
TEST(PracticeRound, FromAnEmptyFolderAPlacementRoundRunsThroughTheMenu) {
    RoundHarness r;
    Harness& h = r.h;
    h.keys({key_char('3')});
    int answers = 0;
    std::map<int, std::string> shown;  // the screen's task at each attempt
    pupil_install(
        h, {.answer =
                [&](const DrillState& d) {
                    shown[d.attempt_count] = drill_task(d, d.current).text;
                    if (d.attempt_count == 1) {
                        Rows rows = boxes(" 2 x  2");
                        rows[24] = golden_row({{1, kFirstHeader}});
                        rows[25] = golden_row({{1, kValueRow}, {25, "  0/20"}, {73, "V 1.0a"}});
                        expect_screen(h, rows, {{8, red(32, 38)}});
                    }
                    return ++answers == 4 ? answer_wrong(d, 3.2) : answer_right(d, 2.5);
                },
            .summary = [&](const DrillState&) { return Keys{script_end()}; }});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(shown[4], " 5 x  2");
    EXPECT_EQ(shown[5], " 5 x  2");  // asked again at once, as in the learning mode

    EXPECT_EQ(h.row(18), golden_row({{3, "Gelöste Aufgaben:             20 / 20"}}));
    EXPECT_EQ(h.row(19), golden_row({{3, "Anzahl Versuche:              21"}}));
    EXPECT_EQ(h.row(21),
              golden_row(
                  {{3, "Durchschnittl. Lösungsdauer:   2.66 Sek.   =   ZOLM-Index (MI):   2.66"}}));

    const std::string tasks[] = {" 2 x  2", " 2 x  3", " 2 x  4", " 5 x  2", " 6 x  2",
                                 " 2 x  7", " 8 x  2", " 9 x  2", " 3 x  5", " 4 x  5",
                                 " 5 x  5", " 5 x  6", " 5 x  7", " 5 x  8", " 5 x  9",
                                 " 3 x  3", " 4 x  4", " 6 x  6", " 7 x  7", " 8 x  8"};
    std::string file;
    for (const std::string& t : tasks) file += task_line(t, "  2.50");
    file += "\r\n";
    file += line(" Gelöste Aufgaben:             20 / 20");
    file += line(" Anzahl Versuche:              21");
    file += line(" Gesamtdauer:                  53.20 Sekunden");
    file += line(" Durchschnittl. Lösungsdauer:   2.66 Sekunden  =  ZOLM-Index (MI):   2.66");
    file += line(" 15.06.1993       10:00:53                        ZOLM V 1.0a");
    EXPECT_EQ(h.file("ZOLM.TXT"), file);

    std::string history = kHistoryHead;
    for (const char* answer :
         {"1;2x2;4;1;2500",   "2;2x3;6;1;2500",   "3;2x4;8;1;2500",   "4;5x2;11;0;3200",
          "5;5x2;10;1;2500",  "6;6x2;12;1;2500",  "7;2x7;14;1;2500",  "8;8x2;16;1;2500",
          "9;9x2;18;1;2500",  "10;3x5;15;1;2500", "11;4x5;20;1;2500", "12;5x5;25;1;2500",
          "13;5x6;30;1;2500", "14;5x7;35;1;2500", "15;5x8;40;1;2500", "16;5x9;45;1;2500",
          "17;3x3;9;1;2500",  "18;4x4;16;1;2500", "19;6x6;36;1;2500", "20;7x7;49;1;2500",
          "21;8x8;64;1;2500"})
        history.append("1993-06-15T10:00:00;U;").append(answer).append("\n");
    EXPECT_EQ(h.file("ZOLM-VERLAUF.CSV"), history);
}

// The history of set 3 on 2, 3 and 4 March 2026: the whole table right in
// 1.2 s, but 7 x 8 and 6 x 7 wrong each day and right when asked again,
// 7 x 8 the slower. On the 5th they are the round's two targets.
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

// The round of the fourth day, all right in 2.5 s but the first showing of
// 7 x 8 wrong in 3.2 s: each target at its three places (the 2nd, 5th and
// 11th; the 4th, 7th and 13th), the wrong answer asked again at once; the
// results file lists each distinct task once, in the form last put up.
TEST(PracticeRound, TargetsComeBackAtTheirPlacesAndTheFileListsEachTaskOnce) {
    TwoGapsHarness r;
    Harness& h = r.h;
    std::map<int, std::string> shown;  // the task put up at each attempt
    pupil_install(
        h, {.answer =
                [&](const DrillState& d) {
                    shown[d.attempt_count] = drill_task(d, d.current).text;
                    if (d.attempt_count == 3) {
                        // the repeat: the task box again, the running
                        // MI (both answers per place solved) in the status bar
                        Rows rows = boxes(" 7 x  8");
                        rows[24] = golden_row({{1, kHeader}, {72, "   MI"}});
                        rows[25] = golden_row({{1, kValueRow}, {25, "  1/20"}, {72, "   5.70"}});
                        expect_screen(h, rows, {{8, red(32, 38)}});
                    }
                    return d.attempt_count == 2 ? answer_wrong(d, 3.2) : answer_right(d, 2.5);
                },
            .summary = [&](const DrillState&) { return Keys{script_end()}; }});
    EXPECT_FALSE(h.run());

    const std::map<int, std::string> targets = {{2, " 7 x  8"}, {3, " 7 x  8"}, {5, " 7 x  6"},
                                                {6, " 8 x  7"}, {8, " 7 x  6"}, {12, " 8 x  7"},
                                                {14, " 6 x  7"}};
    for (const auto& [attempt, task] : targets) EXPECT_EQ(shown[attempt], task) << attempt;
    EXPECT_EQ(shown.size(), 21U);

    std::string file;
    for (const char* t :
         {" 2 x  2", " 8 x  7", " 2 x  3", " 6 x  7", " 2 x  4", " 5 x  2", " 2 x  6", " 2 x  7",
          " 2 x  8", " 2 x  9", " 3 x  5", " 5 x  4", " 5 x  5", " 6 x  5", " 5 x  7", " 5 x  8"})
        file += task_line(t, "  2.50");
    file += "\r\n";
    file += line(" Gelöste Aufgaben:             16 / 16");
    file += line(" Anzahl Versuche:              21");
    file += line(" Gesamtdauer:                  53.20 Sekunden");
    file += line(" Durchschnittl. Lösungsdauer:   2.66 Sekunden  =  ZOLM-Index (MI):   2.66");
    file += line(" 05.03.2026       10:00:53                        ZOLM V 1.0a");
    EXPECT_EQ(h.file("ZOLM.TXT"), file);

    const std::string run = "2026-03-05T10:00:00;U;";
    std::string lines = two_gaps();
    for (const char* answer :
         {"1;2x2;4;1;2500",   "2;7x8;57;0;3200",  "3;7x8;56;1;2500",  "4;2x3;6;1;2500",
          "5;7x6;42;1;2500",  "6;8x7;56;1;2500",  "7;2x4;8;1;2500",   "8;7x6;42;1;2500",
          "9;5x2;10;1;2500",  "10;2x6;12;1;2500", "11;2x7;14;1;2500", "12;8x7;56;1;2500",
          "13;2x8;16;1;2500", "14;6x7;42;1;2500", "15;2x9;18;1;2500", "16;3x5;15;1;2500",
          "17;5x4;20;1;2500", "18;5x5;25;1;2500", "19;6x5;30;1;2500", "20;5x7;35;1;2500",
          "21;5x8;40;1;2500"})
        lines.append(run).append(answer).append("\n");
    EXPECT_EQ(h.file("ZOLM-VERLAUF.CSV"), lines);
}

// ESC after the fifth place: the file lists every distinct task of the
// round, those not reached without a time, and counts the ones solved.
TEST(PracticeRound, EscListsEveryTaskOfTheRoundAndCountsTheSolvedOnes) {
    TwoGapsHarness r;
    Harness& h = r.h;
    pupil_install(h, {.answer = [&](const DrillState& d) { return answer_right(d, 2.5); },
                      .prompt =
                          [&](const DrillState& d) {
                              return d.solved_count == 5 ? Keys{{kKeyEsc}} : Keys{{kKeyEnter}};
                          }});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(h.row(16), golden_row({{8, "      < 3 >   Üben"}}));  // back in the main menu

    std::string file;
    for (const char* t : {" 2 x  2", " 8 x  7", " 2 x  3", " 7 x  6"})
        file += task_line(t, "  2.50");
    for (const char* t : {" 2 x  4", " 5 x  2", " 2 x  6", " 2 x  7", " 2 x  8", " 2 x  9",
                          " 3 x  5", " 5 x  4", " 5 x  5", " 6 x  5", " 5 x  7", " 5 x  8"})
        file += task_line(t);
    file += "\r\n";
    file += line(" Gelöste Aufgaben:              4 / 16");
    file += line(" Anzahl Versuche:               5");
    file += line(" Gesamtdauer:                  12.50 Sekunden");
    file += line(" Durchschnittl. Lösungsdauer:   2.50 Sekunden  =  ZOLM-Index (MI):   2.50");
    file += line(" 05.03.2026       10:00:13                        ZOLM V 1.0a");
    EXPECT_EQ(h.file("ZOLM.TXT"), file);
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

// The round's size: as asked from 10 to 40, but a placement round has no
// more places than the operations met have facts (36 of multiplication).
TEST(PracticeRound, HasTheSizeAskedUpToTheFactsItMayTake) {
    for (const auto& [asked, places] : {std::pair{10, 10}, {20, 20}, {40, 36}}) {
        RoundHarness r(asked);
        r.h.keys({key_char('3')});
        EXPECT_FALSE(r.h.run());
        EXPECT_EQ(r.h.program->drill.task_count, places) << asked;
        EXPECT_EQ(r.h.text(25, 25, 30), "  0/" + std::to_string(places)) << asked;
    }
}

}  // namespace
}  // namespace zolm::test
