// zolm-report's reading and judging: history lines and why a line is
// refused, the bands at their thresholds, damaged files that are told
// about with their line and skipped, the results file of a real run, the
// layout of pupils' folders, and both outputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "harness/drill_pupil.hpp"
#include "harness/scripted_platform.hpp"
#include "history/history.hpp"
#include "report/report_format.hpp"
#include "report/report_input.hpp"
#include "report/report_inputs.hpp"
#include "report/report_output.hpp"

namespace zolm::report {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = "lauf;reihe;nr;aufgabe;antwort;richtig;ms\n";

TEST(HistoryLine, GoodLinesGiveTheirFact) {
    struct Case {
        const char* line;
        Operation op;
        int a, b;
        bool right;
        std::uint32_t ms;
    };
    const Case cases[] = {
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;3460", Operation::times, 4, 6, true, 3460},
        {"2026-12-23T14:05:07;M4;9;4x6;25;0;99000", Operation::times, 4, 6, false, 99000},
        {"2026-12-23T14:05:07;T1;2;24:6;4;1;0", Operation::divide, 6, 4, true, 0},
        {"2026-12-23T14:05:07;T3;3;81:9;8;0;10", Operation::divide, 9, 9, false, 10},
        {"2026-12-23T14:05:07;M1;1;9x2;1;0;500", Operation::times, 2, 9, false, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Answer a;
        ASSERT_EQ(history_parse_line(c.line, a), "");
        EXPECT_EQ(a.fact.operation, c.op);
        EXPECT_EQ(a.fact.a, c.a);
        EXPECT_EQ(a.fact.b, c.b);
        EXPECT_EQ(a.right, c.right);
        EXPECT_EQ(a.ms, c.ms);
        EXPECT_EQ(a.start, 20261223140507);
    }
}

TEST(HistoryLine, BadLinesSayWhichField) {
    const std::pair<const char*, const char*> cases[] = {
        {"2026-12-23T14:05:07;M3;1;6x4;24;1", "statt 7 Feldern stehen 6"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;3460;x", "statt 7 Feldern stehen 8"},
        {"2026-12-23 14:05:07;M3;1;6x4;24;1;3460", "Feld lauf"},
        {"2026-13-23T14:05:07;M3;1;6x4;24;1;3460", "Feld lauf"},
        {"2026-12-23T14:05:07;M5;1;6x4;24;1;3460", "Feld reihe"},
        {"2026-12-23T14:05:07;T4;1;24:6;4;1;3460", "Feld reihe"},
        {"2026-12-23T14:05:07;M3;0;6x4;24;1;3460", "Feld nr"},
        {"2026-12-23T14:05:07;M3;x;6x4;24;1;3460", "Feld nr"},
        {"2026-12-23T14:05:07;M3;1;6x1;6;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;M3;1;10x4;40;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;M3;1;25:6;4;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;T1;1;6x4;24;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;M1;1;24:6;4;1;3460", "Feld aufgabe"},
        {"2026-12-23T14:05:07;M3;1;6x4;;0;3460", "Feld antwort"},
        {"2026-12-23T14:05:07;M3;1;6x4;124;0;3460", "Feld antwort"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;2;3460", "Feld richtig ist weder"},
        {"2026-12-23T14:05:07;M3;1;6x4;25;1;3460", "Feld richtig passt nicht"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;0;3460", "Feld richtig passt nicht"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;99001", "Feld ms"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;3.46", "Feld ms"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;", "Feld ms"},
        {"2026-12-23T14:05:07;M3;1;6x4;24;1;34\xC3\xA4", "Zeichen"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        Answer a;
        EXPECT_NE(history_parse_line(line, a).find(reason), std::string::npos)
            << history_parse_line(line, a);
    }
}

// A fact's answers, oldest first: (ms, right).
FactAnswers answers(std::initializer_list<std::pair<std::uint32_t, bool>> given) {
    FactAnswers f;
    for (const auto& [ms, right] : given) fact_add(f, ms, right);
    return f;
}

TEST(Bands, FromTheLatestThreeAnswers) {
    struct Case {
        const char* name;
        FactAnswers f;
        Band band;
        std::uint32_t median;
    };
    const Case cases[] = {
        {"never asked", answers({}), Band::not_practised, 0},
        {"one answer at 2 s", answers({{2000, true}}), Band::secure, 2000},
        {"just over 2 s", answers({{2010, true}}), Band::almost_secure, 2010},
        {"3 s", answers({{3000, true}}), Band::almost_secure, 3000},
        {"just over 3 s", answers({{3010, true}}), Band::slow, 3010},
        {"6 s", answers({{6000, true}}), Band::slow, 6000},
        {"just over 6 s", answers({{6010, true}}), Band::very_slow, 6010},
        {"the cap", answers({{99000, true}}), Band::very_slow, 99000},
        {"two answers: their mean", answers({{1000, true}, {4000, true}}), Band::almost_secure,
         2500},
        {"three answers: the middle one", answers({{9000, true}, {1000, true}, {1500, true}}),
         Band::secure, 1500},
        {"a wrong one among the latest three", answers({{900, true}, {800, false}, {900, true}}),
         Band::unsure, 900},
        {"a wrong one four answers ago",
         answers({{900, false}, {1000, true}, {1100, true}, {1200, true}}), Band::secure, 1100},
        {"only the latest three count",
         answers({{9000, true}, {9000, true}, {1000, true}, {1000, true}, {1000, true}}),
         Band::secure, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fact_band(c.f), c.band);
        EXPECT_EQ(fact_median(c.f), c.median);
    }
}

class ReportFiles : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zolm-report-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // Put `bytes` into `name` (folders made as needed); its full name.
    std::string put(const std::string& name, const std::string& bytes) const {
        const fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    fs::path dir_;
};

TEST_F(ReportFiles, DamagedHistoriesAreToldAboutOnceAndTheRestIsRead) {
    const std::string good = "2026-12-23T14:05:07;M1;1;2x2;4;1;1500\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
        int answers;
        std::string message;  // after "zolm-report: FILE"
    };
    const Case cases[] = {
        {"good", kHeader + good + good, true, 2, ""},
        {"lines ended by 13 10, with a byte order mark",
         "\xEF\xBB\xBFlauf;reihe;nr;aufgabe;antwort;richtig;ms\r\n" +
             std::string("2026-12-23T14:05:07;M1;1;2x2;4;1;1500\r\n"),
         true, 1, ""},
        {"empty lines are no damage", kHeader + "\n" + good + "\n", true, 1, ""},
        {"header only", kHeader, true, 0, ""},
        {"a hand-edited line", kHeader + good + "2026-12-23T14:05:07;M1;2;2x2;vier;1;1500\n" + good,
         false, 2, ", Zeile 3: Feld antwort ist keine Zahl aus ein oder zwei Ziffern: \"vier\""},
        {"three bad lines", kHeader + "x\n" + good + "y\n" + "z\n", false, 1,
         ", Zeile 2: statt 7 Feldern stehen 1 in der Zeile (dazu 2 weitere fehlerhafte Zeilen, "
         "übersprungen)"},
        {"cut short", kHeader + good + "2026-12-23T14:05:07;M1;2;2x2;4;1;15", false, 1,
         ", Zeile 3: die Datei endet mitten in der Zeile (abgeschnitten?)"},
        {"a line too long", kHeader + std::string(5000, 'a') + "\n" + good, false, 1,
         ", Zeile 2: die Zeile ist zu lang für eine Zeile des Verlaufs"},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\n",
                     11) +
             kHeader + good,
         false, 0,
         ", Zeile 1: das ist kein ZOLM-Verlauf: die erste Zeile ist nicht die Kopfzeile "
         "\"lauf;reihe;nr;aufgabe;antwort;richtig;ms\""},
        {"empty", "", false, 0, ", Zeile 1: die Datei ist leer, die Kopfzeile fehlt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put("h.csv", c.bytes);
        Pupil p;
        std::vector<std::string> messages;
        EXPECT_EQ(history_read(path, p, messages), c.read);
        int answered = 0;
        for (const report::Run& r : p.runs) answered += static_cast<int>(r.answers);
        EXPECT_EQ(answered, c.answers);
        if (c.message.empty()) {
            EXPECT_TRUE(messages.empty()) << messages.front();
        } else {
            ASSERT_EQ(messages.size(), 1U);
            EXPECT_EQ(messages[0], "zolm-report: " + path + c.message);
        }
    }
}

TEST_F(ReportFiles, LinesAcrossBlockEndsAreReadWhole) {
    // Enough lines that many straddle the reader's blocks.
    std::string bytes = kHeader;
    for (int i = 0; i < 5000; ++i)
        bytes += "2026-12-23T14:05:07;M3;" + std::to_string(i + 1) + ";7x8;56;1;" +
                 std::to_string(1000 + i % 7 * 10) + "\n";
    Pupil p;
    std::vector<std::string> messages;
    EXPECT_TRUE(history_read(put("h.csv", bytes), p, messages));
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(p.runs.size(), 1U);
    EXPECT_EQ(p.runs[0].answers, 5000U);
    EXPECT_EQ(pupil_fact(p, {Operation::times, 7, 8}).asked, 5000U);
}

// Whole runs of the program, read back: the history as written, and the
// results file of the same run.
TEST_F(ReportFiles, WhatTheDrillWritesIsWhatTheReportReads) {
    test::Harness h;
    History history;
    h.program->history = &history;
    h.keys({"1", "1"});
    int answers = 0;
    Fact first;
    test::pupil_install(
        h, {.answer =
                [&](const DrillState& d) {
                    ++answers;
                    if (answers == 1) {
                        const std::string& t = drill_task(d, d.current).text;
                        const int a = std::stoi(t.substr(0, 2));
                        const int b = std::stoi(t.substr(5, 2));
                        first = {Operation::times, std::min(a, b), std::max(a, b)};
                        return test::answer_wrong(d, 4);
                    }
                    return test::answer_right(d, answers == 2 ? 2.5 : 1.0);
                },
            .prompt =
                [&](const DrillState&) {
                    return answers == 4 ? test::Keys{{test::kEsc}} : test::Keys{{test::kEnter}};
                },
            .elsewhere = [](const DrillState&) -> test::Keys { throw test::ScriptDone{}; }});
    h.run();
    ASSERT_EQ(answers, 4);

    Pupil from_history;
    std::vector<std::string> messages;
    ASSERT_TRUE(history_read((h.dir / "ZOLM-VERLAUF.CSV").string(), from_history, messages));
    ASSERT_EQ(from_history.runs.size(), 1U);
    const report::Run& run = from_history.runs[0];
    EXPECT_EQ(std::string(run.set, 2), "M1");
    EXPECT_EQ(run.answers, 4U);
    EXPECT_EQ(run.right, 3U);
    EXPECT_EQ(run.ms, 8500U);
    EXPECT_NEAR(run_mi(run), 8.5 / 3, 1e-9);
    EXPECT_EQ(fact_band(pupil_fact(from_history, first)), Band::unsure);
    EXPECT_EQ(format_start(run.start), "15.06.1993 10:00");

    Pupil from_results;
    ASSERT_TRUE(results_read((h.dir / "ZOLM.TXT").string(), from_results, messages))
        << messages.front();
    EXPECT_TRUE(from_results.results_only);
    ASSERT_EQ(from_results.runs.size(), 1U);
    EXPECT_EQ(std::string(from_results.runs[0].set, 2), "M1");
    EXPECT_EQ(from_results.runs[0].right, 3U);
    EXPECT_EQ(from_results.runs[0].answers, 4U);
    EXPECT_NEAR(run_mi(from_results.runs[0]), 2.83, 1e-6);  // as the file writes it
    // The first task shows its latest time, 2.5 s, and no wrong answer.
    EXPECT_EQ(fact_band(pupil_fact(from_results, first)), Band::almost_secure);
    EXPECT_EQ(fact_median(pupil_fact(from_results, first)), 2500U);
}

TEST_F(ReportFiles, DamagedResultsFilesNameTheirLine) {
    const std::string prefix(3, '\xFF');
    std::string tasks;
    for (int b = 2; b <= 5; ++b)
        for (int a = 2; a <= 9; ++a)
            tasks += prefix + " " + std::to_string(a) + " x  " + std::to_string(b) + "    \r\n";
    const std::string summary =
        "\r\n" + prefix + " Gel\x94ste Aufgaben:              3 / 32\r\n" + prefix +
        " Anzahl Versuche:               4\r\n" + prefix +
        " Gesamtdauer:                 140.37 Sekunden\r\n" + prefix +
        " Durchschnittl. L\x94sungsdauer:  41.15 Sekunden  =  ZOLM-Index (MI):  41.15\r\n" +
        prefix + " 15.06.1993       10:05:07                        ZOLM V 1.0a\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // "" when it reads
    };
    std::string bad_task = tasks;
    bad_task.replace(bad_task.find(" 5 x  3"), 7, " 5 y  3");
    const Case cases[] = {
        {"as written", tasks + summary, ""},
        {"a bad task line", bad_task + summary, ", Zeile 12: keine Aufgabenzeile"},
        {"no summary", tasks + "\r\n", ", Zeile 34: die Zusammenfassung fehlt (abgeschnitten?)"},
        {"not a results file", "Liebe Eltern,\r\n", ", Zeile 1: das ist keine Ergebnisdatei"},
        {"empty", "", ", Zeile 1: das ist keine Ergebnisdatei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put("ZOLM.TXT", c.bytes);
        Pupil p;
        std::vector<std::string> messages;
        EXPECT_EQ(results_read(path, p, messages), c.message.empty());
        if (c.message.empty()) {
            ASSERT_EQ(p.runs.size(), 1U);
            EXPECT_NEAR(run_mi(p.runs[0]), 41.15, 1e-5);
            EXPECT_EQ(format_start(p.runs[0].start), "15.06.1993 10:05");
        } else {
            ASSERT_EQ(messages.size(), 1U);
            EXPECT_EQ(messages[0].rfind("zolm-report: " + path + c.message, 0), 0U) << messages[0];
        }
    }
}

TEST_F(ReportFiles, PathsArePupilsFoldersFilesOrAClassFolder) {
    const std::string line = "2026-12-23T14:05:07;M1;1;2x2;4;1;1500\n";
    put("klasse/anna/ZOLM-VERLAUF.CSV", kHeader + line);
    put("klasse/anna/ZOLM.TXT", "not read: the history is there\r\n");
    put("klasse/ben/ZOLM-VERLAUF.CSV", kHeader + line + line);
    put("klasse/notizen/liste.txt", "no pupil\n");
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::vector<std::string> pupils;
        bool read;
    };
    const std::string k = (dir_ / "klasse").string();
    const Case cases[] = {
        {"pupils' folders", {k + "/ben", k + "/anna"}, {"ben", "anna"}, true},
        {"a history file", {k + "/anna/ZOLM-VERLAUF.CSV"}, {"anna"}, true},
        {"the same pupil twice", {k + "/anna", k + "/anna/ZOLM-VERLAUF.CSV"}, {"anna"}, true},
        {"a class folder", {k}, {"anna", "ben"}, true},
        {"a folder without a pupil", {k + "/notizen"}, {}, false},
        {"a missing path", {k + "/cem", k + "/anna"}, {"anna"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Pupil> pupils;
        std::vector<std::string> messages;
        EXPECT_EQ(report_read(c.paths, pupils, messages), c.read);
        std::vector<std::string> names(pupils.size());
        for (std::size_t i = 0; i < pupils.size(); ++i) names[i] = pupils[i].name;
        EXPECT_EQ(names, c.pupils);
        EXPECT_EQ(messages.empty(), c.read);
    }
}

// A folder name is shown as a name, never sent to the terminal as an
// escape sequence.
TEST_F(ReportFiles, AFolderNameWithControlCharactersIsShownHarmless) {
    put("klasse/\x1b[2Jmia\x07/ZOLM-VERLAUF.CSV",
        kHeader + "2026-12-23T14:05:07;M1;1;2x2;4;1;1500\n");
    std::vector<Pupil> pupils;
    std::vector<std::string> messages;
    EXPECT_TRUE(report_read({(dir_ / "klasse").string()}, pupils, messages));
    ASSERT_EQ(pupils.size(), 1u);
    EXPECT_EQ(pupils[0].name, "?[2Jmia?");
    EXPECT_EQ(report_printable("a\tb\x7f\xc3\xa4"), "a?b?\xc3\xa4") << "umlauts stay";
}

// A pupil with a few answers for the outputs.
std::vector<Pupil> two_pupils() {
    std::vector<Pupil> pupils(2);
    pupils[0].name = "anna <3>";
    pupils[0].source = "anna/ZOLM-VERLAUF.CSV";
    pupils[1].name = "ben";
    pupils[1].source = "ben/ZOLM.TXT";
    pupils[1].results_only = true;
    const std::pair<const char*, int> lines[] = {
        {"2026-11-02T09:00:00;M3;1;6x4;24;1;1500", 0},
        {"2026-11-02T09:00:00;M3;2;4x7;29;0;7000", 0},
        {"2026-11-09T09:00:00;M3;1;4x6;24;1;1000", 0},
        {"2026-11-09T09:00:00;T1;1;24:6;4;1;4000", 0},
        {"2026-11-02T09:00:00;M1;1;2x2;4;1;8000", 1},
    };
    for (const auto& [line, who] : lines) {
        Answer a;
        EXPECT_EQ(history_parse_line(line, a), "");
        pupil_add(pupils[static_cast<std::size_t>(who)], a);
    }
    return pupils;
}

TEST(ReportText, GridsAndListsFitEightyColumnsAndReadWithoutColour) {
    const std::vector<Pupil> pupils = two_pupils();
    const std::string plain = report_text(pupils, false);
    std::istringstream lines(plain);
    for (std::string line; std::getline(lines, line);) {
        std::size_t columns = 0;
        for (const char ch : line) columns += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        EXPECT_LE(columns, 80U) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
    for (const char* text : {
             "Klassenübersicht: 2 Kinder\n",
             "\nanna <3>             3        4.00    2/128  4 x 7, 24 : 6\n",
             "\nben                  1        8.00    0/128  2 x 2\n",
             "\n  4 x 7   unsicher bei 1 von 2 Kindern\n",
             "\n  4  .     .     .     .     + 1.2 ! 7.0 .     .\n",
             "\n  6  .     .     + 1.2 .     .     .     .     .\n",
             "\n  7  .     .     ! 7.0 .     .     .     .     .\n",
             "\n :6  .     .     ~ 4.0 .     .     .     .     .\n",
             "\nAls Nächstes üben: 4 x 7 (unsicher), 24 : 6 (langsam, 4.0 s)\n",
             "\n  02.11.2026 09:00  M3  2 Antworten, 1 richtig          MI   8.50\n",
             "\n  09.11.2026 09:00  M3  1 Antwort, 1 richtig            MI   1.00\n",
             "\nMI-Trend: M3 8.50 -> 1.00 (besser, 2 Läufe)\n",
             "\nQuelle: ben/ZOLM.TXT\nnur letzter Lauf, ohne richtig/falsch\n",
             "\n  2  - 8.0 .     .     .     .     .     .     .\n",
         })
        EXPECT_NE(plain.find(text), std::string::npos) << text << "\n" << plain;

    const std::string coloured = report_text(pupils, true);
    EXPECT_NE(coloured.find(" \x1b[30;42m+ 1.2\x1b[0m \x1b[97;41m! 7.0\x1b[0m"), std::string::npos);
    EXPECT_NE(coloured.find(" \x1b[30;43m~ 4.0\x1b[0m"), std::string::npos);
}

TEST(ReportHtml, OnePageThatLoadsNothing) {
    const std::string page = report_html(two_pupils());
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0U);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    for (const char* loads : {"<script", "<link", "src=", "href=", "@import", "url("})
        EXPECT_EQ(page.find(loads), std::string::npos) << loads;
    EXPECT_NE(page.find("<h1>anna &lt;3&gt;</h1>"), std::string::npos);
    EXPECT_EQ(page.find("anna <3>"), std::string::npos);
    EXPECT_NE(page.find("<h1>Klassenübersicht</h1>"), std::string::npos);
    EXPECT_LT(page.find("Klassenübersicht"), page.find("<h1>ben</h1>"));
    EXPECT_NE(page.find("size: A4"), std::string::npos);
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("nur letzter Lauf, ohne richtig/falsch"), std::string::npos);
}

}  // namespace
}  // namespace zolm::report
