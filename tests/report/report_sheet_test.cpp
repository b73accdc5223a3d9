// The practice sheet: the next round's facts as exercises, each twice and
// apart, the hartnäckig facts' ways, the pupil's own wrong answers, one
// pupil per sheet, and the same sheet for the same pupil on the same day.
#include "report/report_sheet.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "harness/scratch_folder.hpp"

#include "learning/history_script.hpp"
#include "learning/practice_round.hpp"
#include "report/report_pupil_files.hpp"

namespace zolm::report {
namespace {

using learning::test::HistoryScript;
using learning::test::kDay0;
using learning::test::script_answer;
using learning::test::script_right;
using learning::test::script_run;

// A pupil who knows the multiplication table fast but types 54 for 7 x 8
// on every day, and 25 for 4 x 6 twice.
Pupil stubborn_pupil(const std::string& name) {
    // Twelve days, 0 to 11, each with one run over the 36 products a <= b, so the report of day 12
    // has a full history behind it. Answers carry the run that script_run opened last, so it has
    // to come before them.
    HistoryScript s;
    for (int day = 0; day < 12; ++day) {
        script_run(s, day, 900);
        for (int a = 2; a <= 9; ++a)
            for (int b = a; b <= 9; ++b) {
                // 54 is typed with no right answer after it, so the first try of 7 x 8 is wrong on
                // twelve days.
                if (a == 7 && b == 8) {
                    script_answer(s, 7, 8, 54, 3000);
                } else if (a == 4 && b == 6 && day < 2) {
                    // Only days 0 and 1 are wrong. That is enough for a warning about 25, while
                    // ten right days afterwards keep 4 x 6 out of the hartnäckig facts; the test
                    // of the ways relies on both.
                    script_answer(s, 4, 6, 25, 3000);
                } else {
                    script_right(s, a, b, 1500);
                }
            }
    }
    Pupil p;
    p.name = name;
    for (const HistoryAnswer& a : s.answers) pupil_add(p, a);
    return p;
}

// The day after the script's last run, 14.03.2026, which the page's title has to show.
const ReportContext kAt{kDay0 + 12, "Klasse 3b"};

// The fact an exercise asks, and whether it is put up plainly (the blank
// at its end); read back from its text, its numbers checked.
struct Asked {
    // Fact ids count from 0, so -1 stands for an exercise that could not be read back.
    int fact = -1;
    bool plain = false;
};
Asked asked_of(const SheetExercise& e) {
    // The blank becomes a visible underscore, so that one sscanf pattern for each form can tell
    // where it stood.
    const std::string text = e.before + "_" + e.after;
    int x = 0;
    int y = 0;
    // Catches a character behind the end of the exercise: "7 x 8 = _" yields two conversions, "7 x
    // 8 = _5" yields three and is not accepted.
    char end = 0;
    Fact f;
    // The smaller factor goes first, so 8 x 7 and 7 x 8 give the same id.
    const auto times = [](int a, int b) {
        return Fact{Operation::times, static_cast<std::uint8_t>(std::min(a, b)),
                    static_cast<std::uint8_t>(std::max(a, b))};
    };
    // A division fact is kept as divisor and quotient: 56 : 8 = 7 is divide(8, 7), and the
    // dividend is left to their product.
    const auto divide = [](int d, int q) {
        return Fact{Operation::divide, static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(q)};
    };
    if (std::sscanf(text.c_str(), "%d x %d = _%c", &x, &y, &end) == 2) {
        return {learning::fact_id(times(x, y)), true};
    }
    // The missing factor is the product divided by the given one: "7 x _ = 56" gives 8. A
    // remainder means that no whole number fits the blank, and the text falls through to the
    // failure below.
    if (std::sscanf(text.c_str(), "%d x _ = %d%c", &x, &y, &end) == 2 && y % x == 0) {
        f = times(x, y / x);
    } else if (std::sscanf(text.c_str(), "_ x %d = %d%c", &x, &y, &end) == 2 && y % x == 0) {
        f = times(y / x, x);
    } else if (std::sscanf(text.c_str(), "%d : %d = _%c", &x, &y, &end) == 2 && x % y == 0) {
        return {learning::fact_id(divide(y, x / y)), true};
    } else if (std::sscanf(text.c_str(), "%d : _ = %d%c", &x, &y, &end) == 2 && x % y == 0) {
        // Here the divisor is missing: "56 : _ = 7" reads x = 56 and y = 7, which is divide(8, 7).
        f = divide(x / y, y);
    } else {
        ADD_FAILURE() << "no exercise: " << text;
        return {};
    }
    // The table runs from 2 to 9 on both sides; a factor worked out as 1 or 12 would be a sum that
    // the sheet must not set.
    if (f.a < 2 || f.a > 9 || f.b < 2 || f.b > 9) {
        ADD_FAILURE() << "no fact of the table: " << text;
        return {};
    }
    return {learning::fact_id(f), false};
}

TEST(ReportSheet, EveryFactToPractiseNextTwiceOnceWithAMissingNumberNeverSideBySide) {
    struct Case {
        const char* name;
        Pupil pupil;
    };
    // A pupil without one answer, to show that a sheet is filled from facts not yet tried.
    Pupil fresh;
    fresh.name = "Neu";
    const Case cases[] = {{"stubborn", stubborn_pupil("Anna")}, {"no_history", fresh}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sheet sheet = sheet_of(c.pupil, kAt);
        // The expected facts come from the same choice that a practice round makes, asked for as
        // many places as a sheet has, so the sheet and the program cannot drift apart.
        const std::vector<Fact> needed =
            learning::round_needed(c.pupil.model, kAt.today, kSheetFacts);
        ASSERT_EQ(needed.size(), static_cast<std::size_t>(kSheetFacts));
        ASSERT_EQ(sheet.exercises.size(), 2 * needed.size());
        std::map<int, std::pair<int, int>> forms;  // fact: plain, missing
        int previous = -1;
        for (const SheetExercise& e : sheet.exercises) {
            const Asked a = asked_of(e);
            EXPECT_NE(a.fact, previous) << "side by side: " << e.before << "_" << e.after;
            previous = a.fact;
            // A fact met for the first time starts at (0, 0), and the form decides which of the
            // two counters goes up. One plain and one missing form end at (1, 1), which is checked
            // below.
            ++(a.plain ? forms[a.fact].first : forms[a.fact].second);
        }
        std::set<int> wanted;
        for (const Fact& f : needed) wanted.insert(learning::fact_id(f));
        std::set<int> got;
        for (const auto& [fact, count] : forms) {
            got.insert(fact);
            EXPECT_EQ(count, std::make_pair(1, 1))
                << learning::fact_name(learning::fact_of_id(fact));
        }
        EXPECT_EQ(got, wanted);
    }
}

TEST(ReportSheet, HartnaeckigFactsWithTheirWayAndThePupilsOwnWrongAnswers) {
    const Pupil p = stubborn_pupil("Anna");
    const Fact seven_eight{Operation::times, 7, 8};
    const std::vector<Fact> stubborn = learning::model_hartnaeckig(p.model);
    ASSERT_EQ(stubborn.size(), 1U);
    // Compared by id, and asserted first, because the expected way and warnings below make sense
    // only if 7 x 8 is the one hartnäckig fact.
    ASSERT_EQ(learning::fact_id(stubborn[0]), learning::fact_id(seven_eight));
    const std::optional<std::string> way = learning::fact_way(p.model, seven_eight);
    ASSERT_TRUE(way.has_value());
    const Sheet sheet = sheet_of(p, kAt);
    EXPECT_EQ(sheet.ways, std::vector<std::string>{*way});
    // 54 was typed twelve times and 25 twice; the expected order puts the more frequent mistake
    // first.
    EXPECT_EQ(sheet.warnings, (std::vector<std::string>{"Achtung: 7 x 8 ist nicht 54",
                                                        "Achtung: 4 x 6 ist nicht 25"}));
}

TEST(ReportSheet, TheSamePupilOnTheSameDayGetsTheSameSheetAnotherDayAnotherOrder) {
    const auto texts = [](const Sheet& s) {
        std::vector<std::string> out;
        for (const SheetExercise& e : s.exercises) out.push_back(e.before + "_" + e.after);
        return out;
    };
    const std::vector<std::string> first = texts(sheet_of(stubborn_pupil("Anna"), kAt));
    EXPECT_EQ(texts(sheet_of(stubborn_pupil("Anna"), kAt)), first);
    // Another spelling of the name must not shuffle the exercises anew.
    EXPECT_EQ(texts(sheet_of(stubborn_pupil("anna"), kAt)), first);
    const ReportContext next{kAt.today + 1, kAt.title};
    EXPECT_NE(texts(sheet_of(stubborn_pupil("Anna"), next)), first);
}

TEST(ReportSheet, ASheetHoldsOnlyItsPupilAndItsListsFitOnePage) {
    // Ben types a wrong answer to every fact on every day: many hartnäckig
    // facts and wrong answers, more than a page holds.
    HistoryScript s;
    for (int day = 0; day < 8; ++day) {
        // All 36 products are answered one too high on eight days, so both lists have far more
        // candidates than places.
        script_run(s, day, 1000);
        for (int a = 2; a <= 9; ++a)
            for (int b = a; b <= 9; ++b) script_answer(s, a, b, a * b + 1, 5000);
    }
    Pupil ben;
    // The name holds markup, so the page below also shows that it is escaped.
    ben.name = "Ben <b>";
    for (const HistoryAnswer& a : s.answers) pupil_add(ben, a);
    const Sheet sheet = sheet_of(ben, kAt);
    EXPECT_EQ(sheet.ways.size(), kSheetWays);
    EXPECT_EQ(sheet.warnings.size(), kSheetWarnings);
    EXPECT_EQ(sheet.exercises.size(), 2U * kSheetFacts);

    const std::string page = sheet_html({stubborn_pupil("Anna"), ben}, kAt);
    // The second search starts one character past the first section, so it finds the next pupil's
    // sheet; the page is cut there to look for names on the wrong side.
    const std::size_t second = page.find("<section class=\"sheet\">", page.find("<section") + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string anna = page.substr(0, second);
    const std::string rest = page.substr(second);
    EXPECT_NE(anna.find("<h1>Übungsblatt für Anna</h1>"), std::string::npos);
    EXPECT_EQ(anna.find("Ben"), std::string::npos);
    EXPECT_NE(rest.find("<h1>Übungsblatt für Ben &lt;b&gt;</h1>"), std::string::npos);
    EXPECT_EQ(rest.find("Anna"), std::string::npos);
    EXPECT_EQ(rest.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("<title>Übungsblatt – Klasse 3b – 14.03.2026</title>"), std::string::npos);
    EXPECT_NE(page.find("@page{size:A4;"), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos);  // nothing loaded from anywhere
}

// zolm-report run in `dir` with `args` (quoted by the caller), its
// standard output and status.
std::pair<int, std::string> run_in(const std::filesystem::path& dir, const std::string& args) {
    // The folder and the program's path stand in single quotes, so neither may contain one.
    // Standard error is dropped, since the callers compare only output and status.
    const std::string command =
        "cd '" + dir.string() + "' && '" + ZOLM_REPORT_BINARY + "' " + args + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string out;
    char block[4096];
    // fread gives the number of bytes read, and just that many are appended; 0 ends the loop at
    // the end of the output.
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReportSheetProgram, WritesThePageOfSheetsAndRefusesWhatTheReportRefuses) {
    test::ScratchFolder dir;
    ASSERT_FALSE(dir.path.empty());
    std::filesystem::create_directories(dir.path / "klasse" / "Anna");
    // 54 is typed once for 7x8 and once for 8x7. Both count for one fact, which makes the two
    // equal mistakes behind the expected warning.
    const std::string history =
        "lauf;reihe;nr;aufgabe;antwort;richtig;ms\n"
        "2026-03-02T09:00:00;M3;1;7x8;54;0;3000\n"
        "2026-03-02T09:00:00;M3;2;8x7;56;1;2000\n"
        "2026-03-03T09:00:00;M3;1;8x7;54;0;3000\n";
    std::ofstream(dir.path / "klasse" / "Anna" / "ZOLM-VERLAUF.CSV") << history;
    const auto [status, out] =
        run_in(dir.path, "--titel 'Klasse 3b' --uebungsblatt blatt.html klasse");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "Übungsblätter für 1 Kind in blatt.html geschrieben.\n");
    const std::string page = file_text(dir.path / "blatt.html");
    EXPECT_NE(page.find("<h1>Übungsblatt für Anna</h1>"), std::string::npos);
    EXPECT_NE(page.find("<li>Achtung: 7 x 8 ist nicht 54</li>"), std::string::npos);
    // The option's other spelling, the same day: the same page.
    EXPECT_EQ(run_in(dir.path, "--titel 'Klasse 3b' --uebungsblatt=blatt2.html klasse").first, 0);
    EXPECT_EQ(file_text(dir.path / "blatt2.html"), page);

    struct Case {
        const char* name;
        const char* args;
    };
    // Status 2 marks a refused call: two kinds of page at once, in either order, a missing or
    // empty file name, a pupil's own history as the output, and no path to read.
    const Case refused[] = {
        {"with_html", "--html a.html --uebungsblatt b.html klasse"},
        {"html_after", "--uebungsblatt b.html --html a.html klasse"},
        {"no_file", "klasse --uebungsblatt"},
        {"empty_file", "--uebungsblatt= klasse"},
        {"a_pupils_history", "--uebungsblatt klasse/Anna/ZOLM-VERLAUF.CSV klasse"},
        {"no_path", "--uebungsblatt c.html"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_in(dir.path, c.args).first, 2);
    }
    EXPECT_EQ(file_text(dir.path / "klasse" / "Anna" / "ZOLM-VERLAUF.CSV"), history);
    // A refusal has to come before the output is opened, or an empty page would be left behind.
    for (const char* name : {"a.html", "b.html", "c.html"})
        EXPECT_FALSE(std::filesystem::exists(dir.path / name)) << name;
}

}  // namespace
}  // namespace zolm::report
