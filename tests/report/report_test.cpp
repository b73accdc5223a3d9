// zolm-report's reading and judging: the bands at their thresholds,
// damaged files that are told about with their line and skipped, the
// results file of a real run, the layout of pupils' folders, both outputs,
// the page written as a file, and the program as a teacher runs it: names
// that never steer the terminal, outputs that never overwrite an input,
// and a failure to write that is never reported as success.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>

#include "drill/task_catalogue.hpp"
#include "harness/drill_pupil.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/file_test.hpp"
#include "harness/private_medium.hpp"
#include "harness/scripted_platform.hpp"
#include "history/history.hpp"
#include "learning/history_script.hpp"
#include "report/report_format.hpp"
#include "report/report_output.hpp"
#include "report/report_paths.hpp"
#include "report/report_pupil_files.hpp"
#include "text/error_reason.hpp"
#include "text/locale_text.hpp"
#include "text/name_fold.hpp"

namespace zolm::report {
namespace {

namespace fs = std::filesystem;

// The header takes 41 bytes with its line feed. The damaged files below count on that when they
// name the byte where a stretch begins.
const std::string kHeader = "lauf;reihe;nr;aufgabe;antwort;richtig;ms\n";

using learning::test::HistoryScript;
using learning::test::kDay0;
using learning::test::script_right;
using learning::test::script_run;
using learning::test::script_wrong;

// The operands are taken as they stand, so callers pass the smaller factor first. The casts are
// needed because braces refuse to narrow an int.
constexpr Fact times(int a, int b) {
    return {Operation::times, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
}

// The band of the fact a x b (a <= b) of `p`.
Band times_band(const Pupil& p, int a, int b) {
    return learning::fact_band(learning::model_fact(p.model, times(a, b)));
}

// The figures are rounded up, not to the nearest: 2001 ms becomes 2,1 although 2,0 is nearer,
// because 2,0 would look like a time still inside the limit of 2 s. From ten seconds on the tenth
// is dropped and whole seconds are rounded up, so 9901 gives 10 and 12001 gives 13.
TEST(ReportFigures, ATimeAtABandsLimitIsShownInThatBand) {
    // Shown rounded up to the tenth: a time over a limit never reads as
    // the limit itself.
    const std::pair<std::uint32_t, const char*> cells[] = {
        {10, "0,1"},   {1950, "2,0"}, {2000, "2,0"}, {2001, "2,1"}, {2010, "2,1"},
        {3000, "3,0"}, {3005, "3,1"}, {6000, "6,0"}, {9900, "9,9"}, {9901, "10"},
        {10000, "10"}, {12001, "13"}, {99000, "99"},
    };
    for (const auto& [ms, text] : cells) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(format_cell_seconds(ms), text);
    }
    // Each time band's limit is shown as its legend writes it, and belongs
    // to the band whose legend says "bis" it.
    for (const learning::BandInfo& b : learning::kBands) {
        // Bands whose limit is 0 or the largest value have no time of their own to print in a
        // legend, so there is nothing to compare for them.
        if (b.up_to_ms == 0 || b.up_to_ms == UINT32_MAX) continue;
        SCOPED_TRACE(b.name);
        EXPECT_EQ(learning::band_of_median(b.up_to_ms), b.band);
        const std::string limit = learning::band_limit_text(b.band);
        std::string cell = format_cell_seconds(b.up_to_ms);
        // The legend writes whole seconds without a decimal, the cell with one. "2,0" is cut to
        // "2" so that it can be compared with "bis 2 s"; 2500 ms would stay "2,5".
        if (cell.size() > 2 && cell.substr(cell.size() - 2) == ",0") cell.resize(cell.size() - 2);
        EXPECT_EQ(limit, "bis " + cell + " s");
        // The limit itself belongs to the band, and one millisecond more no longer does.
        EXPECT_NE(learning::band_of_median(b.up_to_ms + 1), b.band);
    }
    // A negative MI stands for none and is shown as a dash. 7.25 to one decimal gives 7,3, so
    // these figures round a half up; the picture's figures in the next test round the same value
    // to the even 7.2. The two ways of formatting can't replace one another.
    EXPECT_EQ(format_mi(2.345), "2,35");
    EXPECT_EQ(format_mi(41.15), "41,15");
    EXPECT_EQ(format_mi(0.004), "0,00");
    EXPECT_EQ(format_mi(-1), "–");
    EXPECT_EQ(format_decimal(7.25, 1), "7,3");
    EXPECT_EQ(format_day(learning::day_of(2026, 3, 9)), "09.03.2026");
}

// The pictures' figures are written without printf, byte for byte as it
// writes them: halves to even, from the exact binary value.
TEST(ReportFigures, FixedFiguresAreWhatPrintfWrites) {
    // 400 bytes hold the longest text asked for: 1e300 has 301 digits before the point, and three
    // decimals with their point add four more.
    const auto printf_text = [](double value, int decimals) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        return std::string(buf);
    };
    // The text starts with a character that is cut off again. This shows that format_fixed_to
    // appends: if it replaced the string, the first character of the figure would be lost here and
    // the comparison would fail.
    const auto fixed_text = [](double value, int decimals) {
        std::string out = "<";
        format_fixed_to(out, value, decimals);
        return out.substr(1);
    };
    // Exact halves such as 0.25 and 1.25 show the rounding to even at one decimal. 0.15 and 0.35
    // look like halves but are slightly off in binary, so their digits decide. -0.04 must keep its
    // sign as -0.0. The values around 1e15, the smallest positive double, the infinities and NaN
    // test the ends of the range.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.25,
                                  0.75,
                                  1.25,
                                  0.5,
                                  1.5,
                                  2.5,
                                  0.05,
                                  0.15,
                                  0.35,
                                  0.0005,
                                  0.0015,
                                  84.25,
                                  131.5,
                                  132.5,
                                  158.0,
                                  -3.75,
                                  -0.04,
                                  -0.4,
                                  1e-5,
                                  1e-300,
                                  4.9e-324,
                                  0.9999999999999999,
                                  9.95,
                                  99.95,
                                  999999999999999.9,
                                  1e15,
                                  -1e15,
                                  1e300,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // Every half, quarter and eighth up to 700, and values with every last
    // bit, as the pictures' coordinates are.
    for (int k = 0; k <= 5600; ++k) values.push_back(k / 8.0);
    // The start value is fixed, so that the same numbers are tried in each run and a failure can
    // be repeated. The multiplication overflows on purpose: unsigned arithmetic wraps round.
    std::uint64_t seed = 12345;
    for (int k = 0; k < 20000; ++k) {
        seed = seed * 6364136223846793005U + 1442695040888963407U;
        // The shift leaves 53 bits, as many as a double's significand holds. Dividing by 2 to the
        // 53rd is therefore exact and gives a value from 0 to below 1, which is then spread over 0
        // to 700.
        values.push_back(static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53) * 700);
        values.push_back(40 + static_cast<double>(k) * 590.0 / 313.0);
    }
    // More than 180,000 comparisons are made, so the first difference ends the test instead of
    // flooding the log. The hexadecimal form names the exact double, which a decimal print could
    // round.
    for (const double value : values)
        for (int decimals = 0; decimals <= 3; ++decimals)
            ASSERT_EQ(fixed_text(value, decimals), printf_text(value, decimals))
                << std::hexfloat << value << " with " << decimals;
}

TEST(ReportFigures, EveryLegendFollowsTheBandTable) {
    // The table is copied and one limit moved, which tells a legend built from the table from one
    // with its limits written into the text: "bis 2,5 s" must appear and "bis 2 s" must be gone,
    // while the untouched limit of 3 s stays.
    std::array<learning::BandInfo, learning::kBands.size()> bands = learning::kBands;
    bands[0].up_to_ms = 2500;  // "sicher" up to 2,5 s
    for (const std::string& legend : {report_legend_text(bands, false),
                                      report_legend_text(bands, true), report_legend_html(bands)}) {
        SCOPED_TRACE(legend);
        EXPECT_NE(legend.find("bis 2,5 s"), std::string::npos);
        EXPECT_EQ(legend.find("bis 2 s"), std::string::npos);
        EXPECT_NE(legend.find("bis 3 s"), std::string::npos);
    }
    const std::string text = report_legend_text(learning::kBands, false);
    EXPECT_NE(text.find("+ sicher bis 2 s  o fast sicher bis 3 s  ~ langsam bis 6 s"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("- sehr langsam über 6 s"), std::string::npos) << text;
    EXPECT_NE(text.find("! unsicher: " + std::string(learning::band_limit_text(Band::unsure))),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("* Flüchtigkeitsfehler: " + std::string(learning::kSlip.rule)),
              std::string::npos)
        << text;
    std::istringstream lines(text);
    // The width is measured with text_length and not with size(), since an umlaut takes two bytes
    // in UTF-8 but one column on the screen.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(text_length(line), 80U) << line;
}

TEST(ReportFigures, TaskSetsAreNamedInWordsFromTheCatalogue) {
    // The practice round comes under two codes, U and U0, and both have to give the same title.
    const std::pair<const char*, const char*> names[] = {
        {"M1", "Malnehmen 1"}, {"M4", "Malnehmen 4"}, {"T1", "Teilen 1"},
        {"T3", "Teilen 3"},    {"U", "Üben"},         {"U0", "Üben"},
    };
    for (const auto& [code, title] : names) EXPECT_EQ(task_set_title(code), title) << code;
    // This goes through the whole catalogue, so a task set added later without a title shows up
    // here. A title equal to its code would reach the teacher as a bare "M5".
    for (const TaskSet& set : task_sets())
        EXPECT_NE(task_set_title(task_set_code(set)), task_set_code(set)) << task_set_code(set);
}

// An answer goes to the run it names, which is nearly always the latest
// one: the run of the answer before is tried first, and the others of
// the latest few after it.
TEST(ReportRuns, EachAnswerCountsInItsOwnRun) {
    struct Answer {
        int minute;  // of the run's start
        char kind;
        std::uint8_t number;
    };
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::vector<std::pair<std::string, std::uint32_t>> runs;  // set and answers, in order
    };
    // A run is known by its start together with its set. The last two cases fix how far the search
    // goes back: after runs 0, 1, 2 and 3, an answer of run 0 is still found among the latest
    // four; after one run more it is not, and the answer opens a second run with the same start.
    // Files in time order don't come near that limit.
    const Case cases[] = {
        {"one run", {{0, 'M', 1}, {0, 'M', 1}}, {{"M1", 2}}},
        {"the same start in another set",
         {{0, 'M', 1}, {0, 'M', 2}, {0, 'M', 2}},
         {{"M1", 1}, {"M2", 2}}},
        {"a practice round after a set at the same start",
         {{0, 'M', 1}, {0, 'U', 0}},
         {{"M1", 1}, {"U", 1}}},
        {"two runs interleaved",
         {{0, 'M', 1}, {1, 'M', 1}, {0, 'M', 1}, {1, 'M', 1}},
         {{"M1", 2}, {"M1", 2}}},
        {"a run met again after three others",
         {{0, 'M', 1}, {1, 'M', 1}, {2, 'M', 1}, {3, 'M', 1}, {0, 'M', 1}},
         {{"M1", 2}, {"M1", 1}, {"M1", 1}, {"M1", 1}}},
        {"a run met again after four others is one of its own",
         {{0, 'M', 1}, {1, 'M', 1}, {2, 'M', 1}, {3, 'M', 1}, {4, 'M', 1}, {0, 'M', 1}},
         {{"M1", 1}, {"M1", 1}, {"M1", 1}, {"M1", 1}, {"M1", 1}, {"M1", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pupil p;
        HistoryScript s;
        for (const Answer& a : c.answers) {
            // The time is written as hours and minutes in one number, so 800 + 3 is 08:03. The
            // script is told the run again before each answer, which lets the cases switch between
            // runs at will.
            script_run(s, 0, 800 + a.minute, a.kind, a.number);
            script_right(s, 7, 8, 1500);
            // Only the answer just scripted is added. The script keeps the earlier ones, so adding
            // its whole list would count them again.
            pupil_add(p, s.answers.back());
        }
        std::vector<std::pair<std::string, std::uint32_t>> runs;
        for (const report::Run& r : p.runs) runs.emplace_back(r.set, r.answers);
        EXPECT_EQ(runs, c.runs);
    }
}

// A pupil's copy counts in its own runs, not in those it was copied from,
// and a pupil keeps its latest runs and counts the oldest past those.
TEST(ReportRuns, ACopyAndTheRunsPastThoseKeptCountInTheirOwnRun) {
    // The same answer is added again and again, so it is the count of the latest run that goes up.
    // After a copy, a move and an assignment, the run to count in must be found in the object's
    // own list: a pointer kept from the source would raise the wrong pupil's count or point at
    // runs that are gone.
    HistoryScript s;
    script_run(s, 0, 800);
    script_right(s, 7, 8, 1500);
    const HistoryAnswer a = s.answers.back();
    Pupil p;
    pupil_add(p, a);
    Pupil copy = p;
    // Now the copy stands at 2 answers and the original still at 1.
    pupil_add(copy, a);
    EXPECT_EQ(p.runs.back().answers, 1U);
    EXPECT_EQ(copy.runs.back().answers, 2U);
    pupil_add(p, a);
    // The move takes the 2 answers along, and the next one makes 3, while p has reached 2 by an
    // answer of its own.
    Pupil moved = std::move(copy);
    pupil_add(moved, a);
    EXPECT_EQ(p.runs.back().answers, 2U);
    EXPECT_EQ(moved.runs.back().answers, 3U);
    // Assigning to a pupil that was moved from has to make it whole again: it takes over p's 2
    // answers and counts its own third.
    copy = p;
    pupil_add(copy, a);
    EXPECT_EQ(p.runs.back().answers, 2U);
    EXPECT_EQ(copy.runs.back().answers, 3U);

    Pupil many;
    HistoryAnswer b = a;
    // The loop runs once more than there are places, with a new start each time, so exactly one
    // run has to go. The starts step through plain integers; they have to differ, not to be times
    // of a clock.
    for (std::size_t i = 0; i <= kRunsKept; ++i) {
        b.run = a.run + static_cast<std::int64_t>(i);
        pupil_add(many, b);
    }
    // One more answer for the newest run: it must still be found after the oldest has been
    // dropped, which moves the others up. The first start kept is then a.run + 1, and the newest
    // run has 2 answers.
    pupil_add(many, b);
    EXPECT_EQ(many.runs.size(), kRunsKept);
    EXPECT_EQ(many.runs_dropped, 1U);
    EXPECT_EQ(many.runs.front().start, a.run + 1);
    EXPECT_EQ(many.runs.back().start, b.run);
    EXPECT_EQ(many.runs.back().answers, 2U);
    // The count given to the teacher includes the dropped run, so a long history does not look
    // shorter than it was.
    EXPECT_EQ(pupil_run_count(many), kRunsKept + 1);
}

TEST(ReportNames, PupilsAreSortedAsAGermanReaderExpects) {
    struct Case {
        const char* name;
        std::vector<std::string> given;
        std::vector<std::string> sorted;
    };
    // Names that differ only in marks or case are given in the wrong order on purpose. The umlaut,
    // ß and capital count as their plain letters at first, and decide only between names that are
    // otherwise equal: Strauß goes between Strauss and Strausz.
    const Case cases[] = {
        {"case and umlauts", {"Zoe", "Özlem", "emil", "Anna"}, {"Anna", "emil", "Özlem", "Zoe"}},
        {"an umlaut as its vowel", {"Ömer", "Olga", "Otto"}, {"Olga", "Ömer", "Otto"}},
        {"ß as ss", {"Strauß", "Strausz", "Strauss"}, {"Strauss", "Strauß", "Strausz"}},
        {"the plain letter before the umlaut", {"Müller", "Muller"}, {"Muller", "Müller"}},
        {"the small letter before the capital", {"Emil", "emil"}, {"emil", "Emil"}},
        {"other marks as their letter",
         {"Zoë", "Zoe", "Élodie", "Emil"},
         {"Élodie", "Emil", "Zoe", "Zoë"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> names = c.given;
        // The sort is stable, so two names that compare equal would stay as given. For pairs given
        // the wrong way round, such as Emil and emil, the expected order therefore proves that
        // name_before itself decides.
        std::stable_sort(
            names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return name_before(a, b); });
        EXPECT_EQ(names, c.sorted);
    }
}

TEST(ReportNames, AHistoryFromThePageNamesItsPupil) {
    struct Case {
        const char* file;
        std::optional<std::string> pupil;
    };
    // A number in brackets after a blank is what a browser adds to a second download, so it is
    // taken off and both files name the same pupil. Without the blank, or with a letter in the
    // brackets, it stays part of the name. If nothing is left after the hyphen, there is no
    // pupil's name, and the folder has to give one.
    const Case cases[] = {
        {"ZOLM-VERLAUF-Anna.CSV", "Anna"},
        {"ZOLM-VERLAUF-Anna (1).CSV", "Anna"},
        {"ZOLM-VERLAUF-Anna (12).CSV", "Anna"},
        {"zolm-verlauf-J\u00fcrgen.csv", "J\u00fcrgen"},
        {"ZOLM-VERLAUF-Anna Maria.CSV", "Anna Maria"},
        {"ZOLM-VERLAUF-Anna (x).CSV", "Anna (x)"},
        {"ZOLM-VERLAUF-Anna(1).CSV", "Anna(1)"},
        {"ZOLM-VERLAUF.CSV", std::nullopt},
        {"ZOLM-VERLAUF (1).CSV", std::nullopt},
        {"ZOLM-VERLAUF-.CSV", std::nullopt},
        {"ZOLM-VERLAUF- (1).CSV", std::nullopt},
        {"ZOLM-VERLAUF-Anna.TXT", std::nullopt},
        {"VERLAUF-Anna.CSV", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(history_file_pupil(c.file), c.pupil);
    }
}

// The scratch folder, with folders made as a name needs them.
class ReportFiles : public test::FileTest {
protected:
    // Put `bytes` into `name` (folders made as needed); its full name.
    std::string put(const std::string& name, const std::string& bytes) const {
        // The parent folders have to exist before the base class writes the file. The full name is
        // returned because the tests compare it with the messages.
        fs::create_directories(fs::path(path(name)).parent_path());
        test::FileTest::put(name, bytes);
        return path(name);
    }
};

// What the report read of `paths`.
struct Read {
    // What report_read returned: whether everything given could be read. It can be false while
    // pupils are there, since a damaged file does not stop the others.
    bool all = false;
    std::vector<Pupil> pupils;
    std::vector<std::string> messages;
    // The names in the order of the report, so a comparison with a list checks the sorting too.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Pupil& p : pupils) out.push_back(p.name);
        return out;
    }
};

// The day of the reports of files that the tests read.
const Day kReportDay = learning::day_of(2026, 11, 10);

// By default the real file system and the fixed day are used. Tests pass a layer with faults, or a
// day counted from kDay0, when the result depends on it.
Read read_paths(const std::vector<std::string>& paths, FileLayer& files = posix_file_layer(),
                Day today = kReportDay) {
    Read r;
    r.all = report_read(files, paths, today, r.pupils, r.messages);
    return r;
}

// Answers of `p` in all its runs.
int answers_of(const Pupil& p) {
    // This adds up the runs still kept; answers of runs a pupil has dropped would be missing from
    // the sum.
    int answered = 0;
    for (const report::Run& r : p.runs) answered += static_cast<int>(r.answers);
    return answered;
}

// A folder or a page's history whose name shows nothing (marks or blanks
// only) is a pupil of its own under a heading that shows: the folder's path
// or the file's name, each mark on a dotted circle.
TEST_F(ReportFiles, ANameThatShowsNothingIsNeverABlankHeading) {
    // Three folders whose names show nothing, next to Anna's, and a page's history with such a
    // name inside Anna's own folder. None of them may be blank in the report, be merged with
    // another or be taken for Anna.
    const std::string line = "2026-12-23T14:05:07;M1;1;2x2;4;1;1500\n";
    put("klasse/\u0301\u0301\u0301/ZOLM-VERLAUF.CSV", kHeader + line);
    put("klasse/\u0308/ZOLM-VERLAUF.CSV", kHeader + line);
    put("klasse/ /ZOLM-VERLAUF.CSV", kHeader + line);
    put("klasse/Anna/ZOLM-VERLAUF.CSV", kHeader + line);
    put("klasse/Anna/ZOLM-VERLAUF-\u0301.CSV", kHeader + line);
    const Read r = read_paths({path("klasse")});
    EXPECT_TRUE(r.all);
    EXPECT_EQ(r.messages, std::vector<std::string>{});
    std::vector<std::string> names = r.names();
    // Sorted by bytes here, so that the expected list does not depend on how the report orders
    // headings that are paths.
    std::sort(names.begin(), names.end());
    // The headings hold the resolved path of the folder, so links in the scratch folder's own path
    // have to be resolved here as well.
    const std::string folder = fs::canonical(path("klasse")).string();
    EXPECT_EQ(names, (std::vector<std::string>{
                         folder + "/ /", folder + "/\u25cc\u0301\u25cc\u0301\u25cc\u0301/",
                         folder + "/\u25cc\u0308/", "Anna", "ZOLM-VERLAUF-\u25cc\u0301.CSV"}));
    // One answer each shows that no two of the five were taken for one pupil.
    for (const Pupil& p : r.pupils) EXPECT_EQ(answers_of(p), 1) << p.name;
}

TEST_F(ReportFiles, DamagedHistoriesAreToldAboutOnceAndTheRestIsRead) {
    // This line is 38 bytes long with its line feed. Behind the header's 41 bytes, the next line
    // begins at byte 79, counted from 0.
    const std::string good = "2026-12-23T14:05:07;M1;1;2x2;4;1;1500\n";
    // The line stops after the typed answer, without the last two fields, as a write that ran out
    // of room leaves it.
    const std::string cut = "2026-12-23T14:05:07;M1;2;2x2;4";
    struct Case {
        const char* name;
        std::string bytes;
        bool whole;
        int answers;
        std::vector<std::string> messages;  // after "zolm-report: FILE"
    };
    // Two kinds of trouble are kept apart. A line that someone may have changed makes the file not
    // whole; an answer cut short, or a stretch of binary data, is a note, and the file still
    // counts as whole. Either kind is told once with its first place and the number of others. The
    // stretch of 5001 bytes is 5000 letters and a line feed, right behind the header; the zeros
    // begin at byte 79. The binary text is given with its length, 11, because it contains zero
    // bytes.
    const Case cases[] = {
        {"good", kHeader + good + good, true, 2, {}},
        {"header only", kHeader, true, 0, {}},
        {"a hand-edited line",
         kHeader + good + "2026-12-23T14:05:07;M1;2;2x2;vier;1;1500\n" + good,
         false,
         2,
         {", Zeile 3: Feld antwort ist keine Zahl aus ein oder zwei Ziffern: \"vier\""}},
        {"three bad lines",
         kHeader + "x\n" + good + "y\n" + "z\n",
         false,
         1,
         {", Zeile 2: statt 7 Feldern stehen 1 in der Zeile (dazu 2 weitere fehlerhafte Zeilen, "
          "übersprungen)"}},
        {"answers cut short by a full disk are a note",
         kHeader + good + cut + "\n" + good + cut,
         true,
         2,
         {", Zeile 3: Hinweis: die Antwort wurde nur zum Teil geschrieben (war der Datenträger "
          "voll?), sie fehlt im Bericht (dazu 1 weitere solche Zeile)"}},
        {"a line too long is a damaged stretch, a note",
         kHeader + std::string(5000, 'a') + "\n" + good,
         true,
         1,
         {", Zeile 2: Hinweis: 5001 Bytes ab Byte 41 sind keine Zeilen eines Verlaufs (Nullbytes "
          "oder Binärdaten, etwa nach einem Stromausfall), übersprungen; die Antworten danach "
          "sind gelesen"}},
        {"zeros a power loss left, twice",
         kHeader + good + std::string(3000, '\0') + "\n" + good + std::string(10, '\0') + "\n",
         true,
         2,
         {", Zeile 3: Hinweis: 3001 Bytes ab Byte 79 sind keine Zeilen eines Verlaufs (Nullbytes "
          "oder Binärdaten, etwa nach einem Stromausfall), übersprungen; die Antworten danach "
          "sind gelesen (dazu 1 weitere solche Stelle)"}},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\n",
                     11) +
             kHeader + good,
         false,
         0,
         {", Zeile 1: das ist kein ZOLM-Verlauf: die erste Zeile ist nicht die Kopfzeile "
          "\"lauf;reihe;nr;aufgabe;antwort;richtig;ms\""}},
        {"empty", "", false, 0, {", Zeile 1: die Datei ist leer, die Kopfzeile fehlt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = put("h.csv", c.bytes);
        Pupil p;
        std::vector<std::string> messages;
        // history_read tells how the reading went, and history_read_whole turns that into yes or
        // no. The answers before and after a damaged place are in the pupil either way, which the
        // next check counts.
        EXPECT_EQ(history_read_whole(history_read(posix_file_layer(), file, p, messages)), c.whole);
        EXPECT_EQ(answers_of(p), c.answers);
        std::vector<std::string> expected;
        for (const std::string& m : c.messages) expected.push_back("zolm-report: " + (file + m));
        EXPECT_EQ(messages, expected);
    }
}

// Whole runs of the program, read back: the history as written, and the
// results file of the same run.
TEST_F(ReportFiles, WhatTheDrillWritesIsWhatTheReportReads) {
    // The drill is played by a script against its real file output, so this test fails if the
    // writer and the reader of either file stop agreeing on the format.
    test::Harness h;
    History history;
    h.program->history = &history;
    // The two keys lead into the first set of multiplication, which is read back below as M1.
    h.keys({key_char('1'), key_char('1')});
    int answers = 0;
    Fact first;
    test::pupil_install(
        h, {.answer =
                [&](const DrillState& d) {
                    // Four answers are given: the first is wrong after 4 s, the second right after
                    // 2.5 s, the others right after 1 s each. That makes 8.5 s for 3 right ones,
                    // so the MI expected below is 8.5 / 3.
                    ++answers;
                    if (answers == 1) {
                        // A task's text has fixed columns: in " 2 x  3" the first number takes
                        // places 0 and 1, the second places 5 and 6. stoi skips the leading blank.
                        const std::string& t = drill_task(d, d.current).text;
                        const int a = std::stoi(t.substr(0, 2));
                        const int b = std::stoi(t.substr(5, 2));
                        // times() does not sort its operands, and the task may show the larger one
                        // first.
                        first = times(std::min(a, b), std::max(a, b));
                        return test::answer_wrong(d, 4);
                    }
                    return test::answer_right(d, answers == 2 ? 2.5 : 1.0);
                },
            .prompt =
                [&](const DrillState&) {
                    // After the fourth answer Esc ends the run; before that, Enter goes on to the
                    // next task.
                    return answers == 4 ? test::Keys{{kKeyEsc}} : test::Keys{{kKeyEnter}};
                },
            .elsewhere = [](const DrillState&) { return test::Keys{test::script_end()}; }});
    h.run();
    ASSERT_EQ(answers, 4);

    Pupil from_history;
    std::vector<std::string> messages;
    ASSERT_TRUE(history_read_whole(history_read(
        posix_file_layer(), (h.dir / "ZOLM-VERLAUF.CSV").string(), from_history, messages)));
    // The history keeps each try with its time, so the run's sum is exact to the millisecond: 4000
    // + 2500 + 1000 + 1000 = 8500.
    ASSERT_EQ(from_history.runs.size(), 1U);
    const report::Run& run = from_history.runs[0];
    EXPECT_EQ(std::string(run.set), "M1");
    EXPECT_EQ(run.answers, 4U);
    EXPECT_EQ(run.right, 3U);
    EXPECT_EQ(run.ms, 8500U);
    EXPECT_NEAR(run_mi(run), 8.5 / 3, 1e-9);
    // The first task was answered wrong and then right, and the wrong try is what makes the fact
    // unsure here. The same fact read from the results file below comes out better.
    EXPECT_EQ(learning::fact_band(learning::model_fact(from_history.model, first)), Band::unsure);
    EXPECT_EQ(format_start(run.start), "15.06.1993 10:00");

    Pupil from_results;
    ASSERT_TRUE(
        results_read(posix_file_layer(), (h.dir / "ZOLM.TXT").string(), from_results, messages))
        << messages.front();
    // The results file has no record of which tries were wrong. The pupil is marked so that the
    // report can say so.
    EXPECT_TRUE(from_results.results_only);
    ASSERT_EQ(from_results.runs.size(), 1U);
    EXPECT_EQ(std::string(from_results.runs[0].set), "M1");
    EXPECT_EQ(from_results.runs[0].right, 3U);
    EXPECT_EQ(from_results.runs[0].answers, 4U);
    // The file gives the MI with two decimals, so 2.8333 comes back as 2.83. The tolerance allows
    // for no more than the conversion.
    EXPECT_NEAR(run_mi(from_results.runs[0]), 2.83, 1e-6);  // as the file writes it
    // The first task shows its latest time, 2.5 s, and no wrong answer.
    const learning::FactRecord& record = learning::model_fact(from_results.model, first);
    // 2.5 s lies between the limits of 2 s and 3 s, hence almost secure. The difference from the
    // history's band is expected, since this file does not tell of the mistake.
    EXPECT_EQ(learning::fact_band(record), Band::almost_secure);
    EXPECT_EQ(learning::fact_median(record), 2500U);
}

// A results file of 32 tasks of M1 as the program writes it, with the
// summary's figures as given.
std::string results_file(const std::string& solved = "3 / 32", const std::string& attempts = "4",
                         const std::string& mi = "41.15",
                         const std::string& date = "15.06.1993       10:05:07",
                         const std::string& time = "") {
    const std::string prefix(3, '\xFF');
    std::string tasks;
    for (int b = 2; b <= 5; ++b)
        for (int a = 2; a <= 9; ++a)
            tasks += prefix + " " + std::to_string(a) + " x  " + std::to_string(b) +
                     (a == 2 && b == 2 && !time.empty() ? "    " + time : "    ") + "\r\n";
    // The umlauts are single bytes of code page 437, as the program writes them; in UTF-8 the
    // reader would not find its labels.
    return tasks + "\r\n" + prefix + " Gel\x94ste Aufgaben:              " + solved + "\r\n" +
           prefix + " Anzahl Versuche:               " + attempts + "\r\n" + prefix +
           " Gesamtdauer:                 140.37 Sekunden\r\n" + prefix +
           " Durchschnittl. L\x94sungsdauer:  41.15 Sekunden  =  ZOLM-Index (MI):  " + mi + "\r\n" +
           prefix + " " + date + "                        ZOLM V 1.0a\r\n";
}

TEST_F(ReportFiles, DamagedResultsFilesNameTheirLine) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // "" when it reads
    };
    std::string bad_task = results_file();
    bad_task.replace(bad_task.find(" 5 x  3"), 7, " 5 y  3");
    const Case cases[] = {
        {"as written", results_file(), ""},
        {"a task with its time",
         results_file("3 / 32", "4", "41.15", "15.06.1993       10:05:07", "  3.46 s"), ""},
        {"a bad task line", bad_task, ", Zeile 12: keine Aufgabenzeile"},
        {"no summary", results_file().substr(0, results_file().find("\r\n\r\n") + 4),
         ", Zeile 34: die Zusammenfassung fehlt (abgeschnitten?)"},
        {"not a results file", "Liebe Eltern,\r\n", ", Zeile 1: das ist keine Ergebnisdatei"},
        {"empty", "", ", Zeile 1: das ist keine Ergebnisdatei"},
        {"solved beyond any count", results_file("99999999999 / 32"),
         ", Zeile 34: die gelösten Aufgaben sind keine Zahl von 0 bis 32 von 32"},
        {"more solved than tasks", results_file("33 / 32"), ", Zeile 34: die gelösten Aufgaben"},
        {"solved of another count", results_file("3 / 36"), ", Zeile 34: die gelösten Aufgaben"},
        {"solved as a fraction", results_file("2.5 / 32"), ", Zeile 34: die gelösten Aufgaben"},
        {"solved as an exponent", results_file("1e300 / 32"), ", Zeile 34: die gelösten Aufgaben"},
        {"fewer attempts than solved", results_file("3 / 32", "2"),
         ", Zeile 35: die Anzahl der Versuche ist keine Zahl von 3 bis 9999"},
        {"attempts beyond any count", results_file("3 / 32", "99999999999"),
         ", Zeile 35: die Anzahl der Versuche"},
        {"attempts not a number", results_file("3 / 32", "inf"),
         ", Zeile 35: die Anzahl der Versuche"},
        {"an MI too large", results_file("3 / 32", "4", "1e300"),
         ", Zeile 37: keine Zeile mit dem"},
        {"an MI beyond any figure", results_file("3 / 32", "4", "99999999999"),
         ", Zeile 37: keine Zeile mit dem"},
        {"an MI of inf", results_file("3 / 32", "4", "inf"), ", Zeile 37: keine Zeile mit dem"},
        {"an MI of nan", results_file("3 / 32", "4", "nan"), ", Zeile 37: keine Zeile mit dem"},
        {"a task time of nan",
         results_file("3 / 32", "4", "41.15", "15.06.1993       10:05:07", "nan s"),
         ", Zeile 1: die Zeit der Aufgabe"},
        {"a task time of inf",
         results_file("3 / 32", "4", "41.15", "15.06.1993       10:05:07", "inf s"),
         ", Zeile 1: die Zeit der Aufgabe"},
        {"a task time too large",
         results_file("3 / 32", "4", "41.15", "15.06.1993       10:05:07", "1e300 s"),
         ", Zeile 1: die Zeit der Aufgabe"},
        {"a date of letters", results_file("3 / 32", "4", "41.15", "ab.cd.efgh       10:05:07"),
         ", Zeile 38: keine Zeile mit Datum und Uhrzeit"},
        {"a month 13", results_file("3 / 32", "4", "41.15", "15.13.1993       10:05:07"),
         ", Zeile 38: keine Zeile mit Datum und Uhrzeit"},
        {"a file far larger than any results file", results_file() + std::string(20000, '\n'),
         ": die Datei ist zu groß für eine Ergebnisdatei von ZOLM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = put("ZOLM.TXT", c.bytes);
        Pupil p;
        std::vector<std::string> messages;
        EXPECT_EQ(results_read(posix_file_layer(), file, p, messages), c.message.empty());
        if (c.message.empty()) {
            ASSERT_EQ(p.runs.size(), 1U);
            // 41.15 comes from the MI line. The total time in the same file is not divided by the
            // solved tasks to get it.
            EXPECT_NEAR(run_mi(p.runs[0]), 41.15, 1e-5);
            EXPECT_EQ(p.runs[0].right, 3U);
            EXPECT_EQ(p.runs[0].answers, 4U);
            EXPECT_EQ(format_start(p.runs[0].start), "15.06.1993 10:05");
        } else {
            ASSERT_EQ(messages.size(), 1U);
            // Only the start of the message is compared, so a case may leave out the end of a long
            // text that another case already checks in full.
            EXPECT_EQ(messages[0].rfind("zolm-report: " + file + c.message, 0), 0U) << messages[0];
            // A results file is taken as a whole or not at all: a bad date in the last line must
            // not leave a run behind.
            EXPECT_TRUE(p.runs.empty());
        }
    }
}

TEST_F(ReportFiles, PathsArePupilsFoldersFilesOrAClassFolder) {
    const std::string line = "2026-12-23T14:05:07;M1;1;2x2;4;1;1500\n";
    // Anna has both files. Her results file holds text that would be refused, so the expected
    // empty list of messages shows that it was not opened for reading once a history is there.
    put("klasse/anna/ZOLM-VERLAUF.CSV", kHeader + line);
    put("klasse/anna/ZOLM.TXT", "not read: the history is there\r\n");
    put("klasse/ben/ZOLM-VERLAUF.CSV", kHeader + line + line);
    // Cem's history is empty, as a failed first write leaves it, and his results file is good. In
    // a folder the results file then stands in; the empty history given by its own name is an
    // error.
    put("klasse/cem/ZOLM-VERLAUF.CSV", "");
    put("klasse/cem/ZOLM.TXT", results_file());
    put("klasse/notizen/liste.txt", "no pupil\n");
    put("gemeinsam/ZOLM-VERLAUF.CSV", kHeader + line);
    // Dora and Emil have the same file under two names, one by a symbolic and one by a hard link.
    // Both must stay, because the folder makes the pupil and not the file behind it.
    fs::create_directories(path("verlinkt/dora"));
    fs::create_directories(path("verlinkt/emil"));
    fs::create_symlink(path("gemeinsam/ZOLM-VERLAUF.CSV"), path("verlinkt/dora/ZOLM-VERLAUF.CSV"));
    fs::create_hard_link(path("gemeinsam/ZOLM-VERLAUF.CSV"),
                         path("verlinkt/emil/ZOLM-VERLAUF.CSV"));
    // Files lying directly in a folder that also has pupils' folders belong to nobody. They are
    // named in messages and not read, since taking them for a pupil would invent one called after
    // the class.
    put("verlinkt/ZOLM-VERLAUF.CSV", kHeader + line);
    put("verlinkt/ZOLM.TXT", results_file());
    const std::string k = path("klasse");
    const std::string v = path("verlinkt");
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::vector<std::string> pupils;
        bool read;
        std::vector<std::string> messages;
    };
    const std::string stray = ": nicht gelesen: " + v +
                              " ist ein Klassenordner; die Dateien eines Kindes gehören in "
                              "seinen Ordner";
    // Order and duplicates are settled here too: ben before anna on the command line still gives
    // anna first, and her folder together with the file inside it gives her once. Where a path is
    // missing, the others are still read, but the result as a whole is false, so the program can
    // report it.
    const Case cases[] = {
        {"pupils' folders, sorted by name", {k + "/ben", k + "/anna"}, {"anna", "ben"}, true, {}},
        {"a history file", {k + "/anna/ZOLM-VERLAUF.CSV"}, {"anna"}, true, {}},
        {"the same pupil twice", {k + "/anna", k + "/anna/ZOLM-VERLAUF.CSV"}, {"anna"}, true, {}},
        {"a class folder", {k}, {"anna", "ben", "cem"}, true, {}},
        {"an empty history hides no results file", {k + "/cem"}, {"cem"}, true, {}},
        {"an empty history given as such",
         {k + "/cem/ZOLM-VERLAUF.CSV"},
         {},
         false,
         {"zolm-report: " + k +
          "/cem/ZOLM-VERLAUF.CSV, Zeile 1: die Datei ist leer, die Kopfzeile fehlt"}},
        {"a folder without a pupil",
         {k + "/notizen"},
         {},
         false,
         {"zolm-report: " + k +
          "/notizen: weder ZOLM-VERLAUF.CSV noch ZOLM.TXT gefunden, auch nicht in einem "
          "Unterordner"}},
        {"a missing path",
         {k + "/fritz", k + "/anna"},
         {"anna"},
         false,
         {"zolm-report: " + k + "/fritz: gibt es nicht"}},
        {"two pupils' files linked to one, beside a class folder's own files",
         {v},
         {"dora", "emil"},
         false,
         {"zolm-report: " + v + "/ZOLM-VERLAUF.CSV" + stray,
          "zolm-report: " + v + "/ZOLM.TXT" + stray}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read_paths(c.paths);
        EXPECT_EQ(r.all, c.read);
        EXPECT_EQ(r.names(), c.pupils);
        EXPECT_EQ(r.messages, c.messages);
    }
    // The results file of the folder with an empty history is its source.
    const Read cem = read_paths({k + "/cem"});
    ASSERT_EQ(cem.pupils.size(), 1U);
    // The source is the file that the answers came from, not the one that was tried first and
    // found empty.
    EXPECT_EQ(cem.pupils[0].source, k + "/cem/ZOLM.TXT");
    EXPECT_TRUE(cem.pupils[0].results_only);
}

// One pupil's histories from several devices, downloaded one after another
// and from a pupil's folder: one pupil, as if one device had written every
// answer in time order, no answer counted twice.
TEST_F(ReportFiles, OnePupilsFilesFromSeveralDevicesAreOnePupil) {
    // Builds one day's lines, numbered from 1. The day goes behind a fixed 0, so it must have one
    // digit. Each entry already holds task, typed answer, right or wrong, and milliseconds.
    const auto run = [](int day, const std::vector<std::string>& answers) {
        std::string lines;
        int nr = 0;
        for (const std::string& a : answers)
            lines += "2026-03-0" + std::to_string(day) + "T09:00:00;M2;" + std::to_string(++nr) +
                     ";" + a + "\n";
        return lines;
    };
    // 7 x 8 wrong on day 1, then right and fast: its box climbs day by day,
    // which only the answers in time order give.
    const std::string r1 = run(1, {"7x8;54;0;3000", "7x8;56;1;4000", "6x7;42;1;1900"});
    const std::string r2 = run(2, {"7x8;56;1;1500", "6x7;42;1;1800"});
    const std::string r3 = run(3, {"7x8;56;1;1200", "6x9;45;0;2500"});
    // 6 x 7 is right but slow on the last day. If the days were put together in the wrong order,
    // its figures would differ from those of the single file.
    const std::string r4 = run(4, {"7x8;56;1;1100", "6x7;42;1;7000"});
    // The first tablet downloaded twice (the second time with day 3 added),
    // the second tablet, and the pupil's folder on the stick.
    put("stick/tablet1/ZOLM-VERLAUF-Anna.CSV", kHeader + r1);
    // The second download repeats day 1 and adds day 3. The three repeated answers have to be
    // recognised as the same ones, or each of them would count twice.
    put("stick/tablet1/ZOLM-VERLAUF-Anna (1).CSV", kHeader + r1 + r3);
    put("stick/tablet2/ZOLM-VERLAUF-anna.CSV", kHeader + r2);
    put("stick/tablet2/ZOLM-VERLAUF-Ben.CSV", kHeader + r1);
    // Day 4 stands before day 2 in this file, and day 2 is also on the second tablet. So both the
    // order within a file and the duplicates across files have to be put right.
    put("stick/Anna/ZOLM-VERLAUF.CSV", kHeader + r4 + r2);
    // The yardstick: the same four days once, in time order, in one file. The comparison below is
    // made against what the report reads from it, not against figures written by hand.
    put("one/Anna/ZOLM-VERLAUF.CSV", kHeader + r1 + r2 + r3 + r4);
    const Read once = read_paths({path("one/Anna")});
    ASSERT_EQ(once.pupils.size(), 1U);
    const Pupil& want = once.pupils[0];

    // The same files are given as one folder, as folders in another order and partly as single
    // files. The result must not depend on which file is met first.
    for (const std::vector<std::string>& paths :
         {std::vector<std::string>{path("stick")},
          {path("stick/tablet2"), path("stick/Anna"), path("stick/tablet1")},
          {path("stick/tablet1/ZOLM-VERLAUF-Anna (1).CSV"), path("stick/tablet2"),
           path("stick/Anna/ZOLM-VERLAUF.CSV")}}) {
        SCOPED_TRACE(paths.front());
        const Read r = read_paths(paths);
        EXPECT_TRUE(r.all);
        EXPECT_EQ(r.messages, std::vector<std::string>{});
        ASSERT_EQ(r.pupils.size(), 2U);
        EXPECT_EQ(r.pupils[1].name, "Ben");
        // Ben's three answers are the same lines as Anna's of day 1. They count for him as well,
        // because duplicates are looked for within one pupil.
        EXPECT_EQ(answers_of(r.pupils[1]), 3);
        const Pupil& got = r.pupils[0];
        // The files spell the name Anna and anna, and which spelling is shown depends on the order
        // of reading. The folded form is the same for both.
        EXPECT_EQ(name_fold(got.name), "anna");
        ASSERT_EQ(got.runs.size(), want.runs.size());
        for (std::size_t i = 0; i < got.runs.size(); ++i) {
            EXPECT_EQ(got.runs[i].start, want.runs[i].start);
            EXPECT_EQ(got.runs[i].answers, want.runs[i].answers);
            EXPECT_EQ(got.runs[i].right, want.runs[i].right);
            EXPECT_EQ(got.runs[i].ms, want.runs[i].ms);
        }
        // The whole model is compared, fact by fact. Bands, boxes and medians depend on the order
        // in which answers are added, so equal run totals alone would not show that they were
        // merged by time.
        for (int id = 0; id < learning::kFacts; ++id) {
            const Fact f = learning::fact_of_id(id);
            const FactView a = learning::fact_view(got.model, f);
            const FactView b = learning::fact_view(want.model, f);
            SCOPED_TRACE(learning::fact_name(f));
            EXPECT_EQ(a.band, b.band);
            EXPECT_EQ(a.box, b.box);
            EXPECT_EQ(a.slip, b.slip);
            EXPECT_EQ(a.median_ms, b.median_ms);
            EXPECT_EQ(a.persistence, b.persistence);
        }
    }
    // 7 x 8 is wrong at its first try on day 1 and then right and fast on days 2, 3 and 4, which
    // brings it to box 3. Added in the order of the files, the days would not follow on one
    // another.
    EXPECT_EQ(learning::fact_view(want.model, times(7, 8)).box, 3);
    // Each of the pupil's files is one of its sources, in the order found.
    const Read sources = read_paths({path("stick/tablet1/ZOLM-VERLAUF-Anna (1).CSV"),
                                     path("stick/tablet2"), path("stick/Anna/ZOLM-VERLAUF.CSV")});
    ASSERT_EQ(sources.pupils.size(), 2U);
    EXPECT_EQ(sources.pupils[0].sources,
              (std::vector<std::string>{path("stick/tablet1/ZOLM-VERLAUF-Anna (1).CSV"),
                                        path("stick/tablet2/ZOLM-VERLAUF-anna.CSV"),
                                        path("stick/Anna/ZOLM-VERLAUF.CSV")}));
    // A pupil's single source is the first in the list of all of them, here the file that was
    // given first.
    EXPECT_EQ(sources.pupils[0].source, sources.pupils[0].sources.front());
    EXPECT_EQ(sources.pupils[1].sources,
              std::vector<std::string>{path("stick/tablet2/ZOLM-VERLAUF-Ben.CSV")});
    // Two pupils' answers that happen to be alike stay each pupil's own.
    EXPECT_EQ(answers_of(read_paths({path("stick/tablet2/ZOLM-VERLAUF-Ben.CSV"),
                                     path("stick/tablet1/ZOLM-VERLAUF-Anna.CSV")})
                             .pupils[0]),
              3);
}

// Folders that cannot be looked into, as a user without the rights meets
// them: run in a child that gives up root's rights where it has them.
TEST_F(ReportFiles, AFolderThatCannotBeReadIsNamedWithItsReason) {
    const std::string line = "2026-12-23T14:05:07;M1;1;2x2;4;1;1500\n";
    put("klasse/anna/ZOLM-VERLAUF.CSV", kHeader + line);
    put("klasse/ben/ZOLM-VERLAUF.CSV", kHeader + line);
    put("klasse/cem/ZOLM.TXT", results_file());
    // The child gives up its rights, so it needs leave to walk through the scratch folder and the
    // class folder. Without this the paths would fail higher up, and the messages would name the
    // wrong place.
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(path("klasse"), fs::perms::all);
    // The folder without rights cannot be listed, and neither can a file inside it be reached; the
    // file without rights is found in its folder but cannot be opened. The three cases below meet
    // these different points of failure.
    fs::permissions(path("klasse/ben"), fs::perms::none);
    fs::permissions(path("klasse/cem/ZOLM.TXT"), fs::perms::none);
    const std::string k = path("klasse");
    const std::string denied = "der Zugriff ist nicht erlaubt";
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::vector<std::string> pupils;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"in a class folder",
         {k},
         {"anna"},
         {"zolm-report: " + k + "/ben: kann nicht gelesen werden: " + denied,
          "zolm-report: " + k + "/cem/ZOLM.TXT: kann nicht gelesen werden: " + denied}},
        {"given directly",
         {k + "/ben"},
         {},
         {"zolm-report: " + k + "/ben: kann nicht gelesen werden: " + denied}},
        {"its file given directly",
         {k + "/ben/ZOLM-VERLAUF.CSV"},
         {},
         {"zolm-report: " + k + "/ben/ZOLM-VERLAUF.CSV: kann nicht gelesen werden: " + denied}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights given up can't be taken back, so this happens in a child process and the test
        // itself goes on with its own. The child answers with a number: 1, 2 or 3 tell which of
        // the comparisons failed, 0 that they all held.
        const int result = test::run_in_child([&] {
            // Root may read whatever its permissions say, so the test would prove nothing with its
            // rights. The groups go first and the user last: once the user id has changed, the
            // process may no longer change its groups.
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                return test::setup_failed;
            const Read r = read_paths(c.paths);
            // Written to standard error, so that the log shows what was really told when the child
            // ends with 3.
            for (const std::string& m : r.messages) std::fprintf(stderr, "told: %s\n", m.c_str());
            if (r.all) return 1;
            if (r.names() != c.pupils) return 2;
            if (r.messages != c.messages) return 3;
            return 0;
        });
        EXPECT_EQ(result, 0);
    }
    // The owner gets the rights back, because a folder that cannot be entered can't be emptied
    // when the scratch folder is removed. The file needs nothing of the kind: removing it depends
    // on the rights of its folder.
    fs::permissions(path("klasse/ben"), fs::perms::owner_all);
}

// The folders are walked through the file layer: a medium that fails to
// list a class folder is named with its reason, no pupil silently missing.
TEST_F(ReportFiles, AFolderTheMediumCannotListIsNamedWithItsReason) {
    put("klasse/anna/ZOLM-VERLAUF.CSV", kHeader + "2026-12-23T14:05:07;M1;1;2x2;4;1;1500\n");
    test::FaultFileLayer layer;
    // Each listing fails with an I/O error while the files themselves are there, so an empty
    // report could come only from the failed listing. That must not look like a class without
    // pupils.
    layer.fail_every[test::FileCall::list] = EIO;
    const Read r = read_paths({path("klasse")}, layer);
    EXPECT_FALSE(r.all);
    EXPECT_TRUE(r.pupils.empty());
    EXPECT_EQ(r.messages,
              std::vector<std::string>{"zolm-report: " + path("klasse") +
                                       ": kann nicht gelesen werden: " + error_reason(EIO)});
    // Shows that the fault was really met. If the folders were walked past the layer, the count
    // would stay 0.
    EXPECT_GT(layer.count(test::FileCall::list), 0);
}

TEST(ReportPrintable, NothingThatSteersATerminalOrTurnsTextRound) {
    const std::pair<const char*, std::string> cases[] = {
        {"plain text and umlauts", "Jörg Müßig"},
        {"C0 controls, the escape among them", "\x1b]0;x\x07\x1b[2J\n\r\t\x01"},
        {"delete", "\x7f"},
        {"C1 controls as raw bytes", "\x9b\x9d\x9c\x85"},
        {"C1 controls in UTF-8", "\xc2\x9b\xc2\x9d\xc2\x80\xc2\x9f"},
        {"bidirectional controls",
         "\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c"},
        {"invalid UTF-8", "\xc3\xe4\xed\xa0\x80\xf5\x80\x80\x80\xc0\xaf\xe2\x82"},
    };
    // The entries match the cases by position. One question mark stands for each control
    // character, whatever its length: the four C1 controls in UTF-8 take eight bytes and give four
    // marks. Bytes that form no character are replaced one by one, so the 13 bytes of the last
    // case give 13 marks.
    const std::string expected[] = {"Jörg Müßig", "?]0;x??[2J????", "?", "????", "????",
                                    "???????",    "?????????????"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(report_printable(cases[i].second), expected[i]);
    }
    EXPECT_EQ(report_printable("\xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0"),
              "\xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0")
        << "other characters stay";
    // For a terminal without UTF-8, umlauts are written out and the dash becomes a hyphen. What
    // has no such form gives one mark for each byte, so the euro sign becomes three, and here the
    // C1 control becomes two.
    EXPECT_EQ(report_for_locale("Übung – 3 \xe2\x82\xac \xc2\x9b", false), "Uebung - 3 ??? ??");
    EXPECT_EQ(report_for_locale("Übung – 3", true), "Übung – 3");
}

// A pupil with a few answers for the outputs.
std::vector<Pupil> two_pupils() {
    std::vector<Pupil> pupils(2);
    // The day of the report is set before the first answer is added. The counts for 7 and 28 days
    // back refer to that day.
    for (Pupil& p : pupils) pupil_look_back(p, kReportDay);
    pupils[0].name = "anna <3>";
    pupils[0].source = "anna/ZOLM-VERLAUF.CSV";
    pupils[1].name = "ben";
    pupils[1].source = "ben/ZOLM.TXT";
    pupils[1].results_only = true;
    // The second number is the pupil's index. anna gets four runs: two of the same set a week
    // apart, which gives a trend, one of division, and a practice round. ben gets one slow answer
    // and no practice.
    const std::pair<const char*, int> lines[] = {
        {"2026-11-02T09:00:00;M3;1;6x4;24;1;1500", 0},
        {"2026-11-02T09:00:00;M3;2;4x7;29;0;7000", 0},
        {"2026-11-09T09:00:00;M3;1;4x6;24;1;1000", 0},
        {"2026-11-09T09:00:00;T1;1;24 / 6;4;1;4000", 0},
        {"2026-11-09T10:00:00;U;1;7x8;56;1;1500", 0},
        {"2026-11-09T10:00:00;U;2;8x7;56;1;1400", 0},
        {"2026-11-02T09:00:00;M1;1;2x2;4;1;8000", 1},
    };
    for (const auto& [line, who] : lines) {
        HistoryAnswer a;
        // The lines go through the real parser, so a mistake in the table above fails here by its
        // text and not later as a puzzling figure in the report.
        EXPECT_TRUE(history_parse_line(line, a).ok()) << line;
        pupil_add(pupils[static_cast<std::size_t>(who)], a);
    }
    return pupils;
}

const ReportContext kNovember10{kReportDay, "Klasse 3b"};

TEST(ReportText, GridsAndListsFitEightyColumnsAndReadWithoutColour) {
    const std::vector<Pupil> pupils = two_pupils();
    const std::string plain = report_text(pupils, false, kNovember10);
    std::istringstream lines(plain);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(text_length(line), 80U) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
    // rfind with position 0 asks whether the text begins with this heading; a later occurrence
    // would not count.
    EXPECT_EQ(plain.rfind("Klasse 3b\n=========\nZOLM-Bericht vom 10.11.2026\n", 0), 0U) << plain;
    // Some figures can be followed by hand. anna's first run of set 3 has 1.5 s and 7 s for one
    // right answer, hence MI 8,50, and her last run has 1.5 s and 1.4 s for two, hence 1,45. 4 x 6
    // has the times 1500 and 1000, with the middle 1250, shown as 1,3, and it stands in the rows
    // of both 4 and 6. ben was never asked a division, so he has a dash there and not 0/64.
    for (const char* text : {
             "Klassenübersicht: 2 Kinder\n",
             "\nKind             Läufe  letzter MI  Malnehmen  Teilen  schwächste Aufgaben\n",
             "\nanna <3>             4        1,45       0/36    0/64  4 x 7, 24 : 6\n",
             "\nben                  1        8,00       0/36       –  2 x 2\n",
             ("\nGesichert: 0 von 36 Malnehmen (vor 7 Tagen 0, vor 28 Tagen 0),\n"
              "  0 von 64 Teilen (vor 7 Tagen 0, vor 28 Tagen 0)\n"),
             "\nGesichert: 0 von 36 Malnehmen (vor 7 Tagen 0, vor 28 Tagen 0)\n\n",
             "\nLäufe: 4, alle in den letzten 28 Tagen\n",
             "\n  4 x 7   unsicher bei 1 von 2 Kindern\n",
             "\n  24 : 6  langsam bei 1 von 2 Kindern\n",
             "\nOhne „Üben“ in den letzten 7 Tagen: ben (noch nie)\n",
             "\n  4  .     .     .     .     + 1,3 !     .     .\n",
             "\n  6  .     .     + 1,3 .     .     .     .     .\n",
             "\n  7  .     .     !     .     .     .     + 1,5 .\n",
             "\n :6  .     .     ~ 4,0 .     .     .     .     .\n",
             "\nAls Nächstes üben: 2 x 2 (neu), 2 x 3 (neu), 2 x 4 (neu), 2 x 5 (neu),",
             "\nZur Wiederholung fällig (3): 4 x 7, 24 : 6, 7 x 8\n",
             "\n  02.11.2026 09:00  Malnehmen 3  2 Antworten, 1 richtig      MI   8,50\n",
             "\n  09.11.2026 09:00  Teilen 1     1 Antwort, 1 richtig        MI   4,00\n",
             "\n  09.11.2026 10:00  Üben         2 Antworten, 2 richtig      MI   1,45\n",
             "\nMI-Trend: Malnehmen 3 8,50 -> 1,00 (besser, 2 Läufe)\n",
             "\nQuelle: ben/ZOLM.TXT\nnur letzter Lauf, ohne richtig/falsch\n",
             "\n  2  - 8,0 .     .     .     .     .     .     .\n",
         })
        EXPECT_NE(plain.find(text), std::string::npos) << "[" << text << "]";
    EXPECT_EQ(plain.find("Reihe"), std::string::npos) << "a task set is no times table";
    EXPECT_EQ(plain.find(" M3 "), std::string::npos) << "set codes are explained in words";

    // In colour each cell is closed by a reset, so the background does not run on into the next
    // column. The marks stay inside the coloured cell, so both forms can be read the same way.
    const std::string coloured = report_text(pupils, true, kNovember10);
    EXPECT_NE(coloured.find(" \x1b[30;42m+ 1,3\x1b[0m \x1b[97;41m!    \x1b[0m"), std::string::npos);
    EXPECT_NE(coloured.find(" \x1b[30;43m~ 4,0\x1b[0m"), std::string::npos);
}

TEST(ReportHtml, OnePageThatLoadsNothingAndPrintsItsBands) {
    const std::string page = report_html(two_pupils(), kNovember10);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0U);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    // These are the ways a page can fetch something. The report has to open from a stick or a mail
    // without a network, with styles and pictures inside it.
    for (const char* loads : {"<script", "<link", "src=", "href=", "@import", "url("})
        EXPECT_EQ(page.find(loads), std::string::npos) << loads;
    for (const char* text : {
             "<title>Klasse 3b · Bericht vom 10.11.2026</title>",
             "<h1>anna &lt;3&gt;</h1>",
             "<h1>Klassenübersicht</h1>",
             "size: A4",
             "print-color-adjust: exact",
             "-webkit-print-color-adjust: exact",
             "<svg",
             "nur letzter Lauf, ohne richtig/falsch",
             "<td>Üben</td>",
             "<th>Aufgaben</th>",
             "— Üben</text>",
             "(bis 2 s)",
             "<span class=\"mark\">~</span>4,0</td>",
             "ben (noch nie)",
         })
        EXPECT_NE(page.find(text), std::string::npos) << text;
    // The name of the first pupil holds angle brackets. It must appear only in its escaped form,
    // which the list above asks for.
    EXPECT_EQ(page.find("anna <3>"), std::string::npos);
    EXPECT_EQ(page.find("Reihe"), std::string::npos);
    // The class overview is for the teacher and comes before the first pupil's own page.
    EXPECT_LT(page.find("Klassenübersicht"), page.find("<h1>ben</h1>"));
}

// A name on the page passes the filter of the text report, then has what
// HTML gives a meaning escaped; a broken sequence next to ASCII is no
// character, whatever follows it.
TEST(ReportHtml, ANameIsFilteredThenEscaped) {
    // A lead byte without its followers must not swallow what comes next: in the case with x and y
    // around it the y stays, and in front of a bracket the bracket is still escaped. If the bytes
    // were skipped by the length the lead byte promises, markup could slip through. The one string
    // is split in two because a hexadecimal escape would take the letter b as another digit.
    const std::pair<std::string, std::string> cases[] = {
        {"Ben & Co <b>\"x\"", "Ben &amp; Co &lt;b&gt;&quot;x&quot;"},
        {"Jörg Müßig", "Jörg Müßig"},
        {"\x1b[31mrot\x7f", "?[31mrot?"},
        {"a\xe2\x80\xae"
         "b",
         "a?b"},
        {"x\xc3y", "x?y"},
        {"\xc3\xa4&\xc3", "ä&amp;?"},
        {"\xc2\x9b<\xe2\x82", "?&lt;??"},
        {"\xf0\x9f\x98\x80\"\xc2\xa0", "\xf0\x9f\x98\x80&quot;\xc2\xa0"},
    };
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(shown);
        Pupil p;
        p.name = name;
        // Only the one pupil's part of the page is made, so the heading found can't come from an
        // overview.
        const std::string page = report_html_pupil(p, kNovember10);
        EXPECT_NE(page.find("<h1>" + shown + "</h1>"), std::string::npos) << page.substr(0, 80);
    }
}

// `answers` as the lines of a history file, as the program writes them.
std::string history_text(const std::vector<HistoryAnswer>& answers) {
    // The way back from answers to a file, so that the scripts below pass through the real reader.
    std::string out = kHeader;
    for (const HistoryAnswer& a : answers) {
        // The start is one number of 14 digits, year to second. For 20260302090000, dividing by
        // 10000000000 leaves 2026; the other parts are moved down by two digits at a time and cut
        // off with the remainder by 100: 3, 2, 9, 0 and 0.
        const std::int64_t r = a.run;
        char line[128];
        // A practice round has no number and is written as a bare U, while the other sets have
        // letter and number, such as M3.
        const std::string set =
            a.set_kind == 'U' ? "U" : std::string(1, a.set_kind) + std::to_string(a.set_number);
        // The file writes multiplication without blanks and division with a slash between blanks,
        // which the reader expects.
        const std::string task = a.operation == Operation::times
                                     ? std::to_string(a.first) + "x" + std::to_string(a.second)
                                     : std::to_string(a.first) + " / " + std::to_string(a.second);
        std::snprintf(line, sizeof line, "%04d-%02d-%02dT%02d:%02d:%02d;%s;%u;%s;%d;%d;%u\n",
                      static_cast<int>(r / 10000000000), static_cast<int>(r / 100000000 % 100),
                      static_cast<int>(r / 1000000 % 100), static_cast<int>(r / 10000 % 100),
                      static_cast<int>(r / 100 % 100), static_cast<int>(r % 100), set.c_str(), a.nr,
                      task.c_str(), a.typed, a.right ? 1 : 0, a.ms);
        out += line;
    }
    return out;
}

// A pupil for whom 3 x 4 is wrong at the first try on four of six days,
// and who practised with a round on day 5.
HistoryScript stubborn_pupil() {
    HistoryScript s;
    for (int day = 0; day <= 5; ++day) {
        script_run(s, day, 1100, 'M', 1);
        // Days 1, 3, 4 and 5 have a wrong first try followed by a right one. The right answer
        // afterwards does not undo the first try, which is what makes a fact hartnäckig.
        if (day == 0 || day == 2) {
            script_right(s, 3, 4, 1500);
        } else {
            script_wrong(s, 3, 4, 2500);
            script_right(s, 3, 4, 2500);
        }
    }
    // This round on day 5 lies within the seven days before the report of day 10, so this pupil is
    // not among those without Üben.
    script_run(s, 5, 1200, 'U', 0);
    script_right(s, 2, 2, 1000);
    return s;
}

class ReportClass : public ReportFiles {};

// The class of the weak pupil, the strong pupil with one typo and the
// pupil with a stubborn fact, read from their history files.
TEST_F(ReportClass, ThePersistentGapsComeFirstAndASlipIsCountedApart) {
    put("klasse/Max/ZOLM-VERLAUF.CSV", history_text(learning::test::strong_pupil().answers));
    put("klasse/Lena/ZOLM-VERLAUF.CSV", history_text(learning::test::weak_pupil().answers));
    put("klasse/Özlem/ZOLM-VERLAUF.CSV", history_text(stubborn_pupil().answers));
    // The day has to fit the scripts. With the default day, months later, facts would be long
    // overdue and the bands and lists below would come out differently.
    const Read r = read_paths({path("klasse")}, posix_file_layer(), kDay0 + 10);
    ASSERT_TRUE(r.all) << r.messages.front();
    EXPECT_EQ(r.names(), (std::vector<std::string>{"Lena", "Max", "Özlem"}));
    const Pupil& weak = r.pupils[0];
    const Pupil& strong = r.pupils[1];
    EXPECT_EQ(times_band(strong, 7, 8), Band::secure);
    EXPECT_EQ(times_band(weak, 7, 8), Band::unsure);

    const std::string text = report_text(r.pupils, false, {kDay0 + 10, ""});
    // Each section is found by its name with the underline, since the names also occur in the
    // overview. The underline of Özlem has five signs, one for each letter and not for each byte.
    const std::size_t lena = text.find("\nLena\n====\n");
    const std::size_t max = text.find("\nMax\n===\n");
    const std::size_t oezlem = text.find("\nÖzlem\n=====\n");
    ASSERT_NE(lena, std::string::npos) << text;
    ASSERT_LT(lena, max);
    ASSERT_LT(max, oezlem);
    // The text is cut into the overview and one piece per pupil, so a line expected for Lena
    // cannot be satisfied by a line of Max.
    const std::string class_part = text.substr(0, lena);
    const std::string weak_part = text.substr(lena, max - lena);
    const std::string strong_part = text.substr(max, oezlem - max);
    const std::string stubborn_part = text.substr(oezlem);
    // Max has practised multiplication alone and shows a dash for division, where Lena has 0/64.
    // He has no weakest facts, because his one mistake is a slip; she has two hartnäckig facts and
    // a slow division.
    for (const char* line : {
             "\nLena                 5        5,03       0/36    0/64  7 x 8, 6 x 7, 21 : 7\n",
             "\nMax                  5        1,21      35/36       –\n",
             "\nSchwächste Aufgaben der Klasse:\n  3 x 4   unsicher bei 1 von 3 Kindern\n"
             "  7 x 8   unsicher bei 1 von 3 Kindern\n  6 x 7   unsicher bei 1 von 3 Kindern\n",
             "\nOhne „Üben“ in den letzten 7 Tagen: Lena (noch nie), Max (noch nie)\n",
         })
        EXPECT_NE(class_part.find(line), std::string::npos) << line << "\n" << class_part;
    for (const char* line : {
             // Weakest first; the facts it has never met come after the weak ones.
             "\nAls Nächstes üben: 14 : 7 (unsicher), 9 x 9 (langsam, 4,2 s),\n",
             "  2 x 2 (neu), 2 x 3 (neu), und 8 weitere\n",
             ("\nHartnäckig (erklären statt üben), mit einem Weg vom Nachbarn:\n"
              "  6 x 7 (noch kein bekannter Nachbar)\n  7 x 8 (noch kein bekannter Nachbar)\n"),
             "\nHäufigste falsche Antworten: 7 x 8: 5-mal 64, 6 x 7: 5-mal 48\n",
         })
        EXPECT_NE(weak_part.find(line), std::string::npos) << line << "\n" << weak_part;
    // One typo at 7 x 8 takes the fact out of the gesichert ones, 35 after 36 a week before, but
    // its band stays secure. So the cell keeps its plus sign with a star beside it, in both places
    // where the product stands in the grid.
    for (const char* line : {
             "\nGesichert: 35 von 36 Malnehmen (vor 7 Tagen 36, vor 28 Tagen 0)\n",
             "\n  7  + 1,2 + 1,2 + 1,2 + 1,2 + 1,2 + 1,2 +*1,2 + 1,2\n",
             "\n  8  + 1,2 + 1,2 + 1,2 + 1,2 + 1,2 +*1,2 + 1,2 + 1,2\n",
             "\nAls Nächstes üben: 4 : 2 (neu), 6 : 2 (neu), 6 : 3 (neu), 8 : 2 (neu),",
             "\nFlüchtigkeitsfehler (1): 7 x 8\n",
             "\nZur Wiederholung fällig (1): 7 x 8\n",
         })
        EXPECT_NE(strong_part.find(line), std::string::npos) << line << "\n" << strong_part;
    EXPECT_EQ(strong_part.find("unsicher ("), std::string::npos);
    // A wrong answer typed once is not listed as frequent; Lena's are there five times each.
    EXPECT_EQ(strong_part.find("Häufigste falsche"), std::string::npos) << "one typo is no pattern";
    EXPECT_EQ(weak_part.find("Flüchtigkeitsfehler ("), std::string::npos);
    EXPECT_NE(stubborn_part.find("\nHartnäckig (erklären statt üben), mit einem Weg vom Nachbarn:\n"
                                 "  3 x 4 (noch kein bekannter Nachbar)\n"),
              std::string::npos)
        << stubborn_part;
    // A hartnäckig fact is not also among what to practise next.
    const std::string next =
        weak_part.substr(weak_part.find("\nAls Nächstes üben:"),
                         weak_part.find("\nHartnäckig") - weak_part.find("\nAls Nächstes üben:"));
    // The list is cut out from its heading to the next one, because the names do stand in the part
    // on hartnäckig facts just below.
    EXPECT_EQ(next.find("7 x 8"), std::string::npos) << next;
    EXPECT_EQ(next.find("6 x 7"), std::string::npos) << next;
    EXPECT_NE(stubborn_part.find("  Üben         1 Antwort, 1 richtig"), std::string::npos)
        << stubborn_part;

    // The page has to tell the same as the text: the star beside the mark, the order of what comes
    // next, and the hartnäckig facts with the note that no neighbour is known.
    const std::string page = report_html(r.pupils, {kDay0 + 10, ""});
    EXPECT_NE(page.find("<span class=\"mark\">+*</span>1,2</td>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"fig\">1. 14 : 7 (unsicher)</span>, <span "
                        "class=\"fig\">2. 9 x 9 (langsam, 4,2 s)</span>"),
              std::string::npos);
    EXPECT_NE(page.find("Nachbarn:</strong> <span class=\"fig\">6 x 7 (noch kein bekannter "
                        "Nachbar)</span>; <span class=\"fig\">7 x 8 (noch kein bekannter "
                        "Nachbar)</span></p>"),
              std::string::npos);
    EXPECT_NE(page.find("<strong>Häufigste falsche Antworten:</strong> <span class=\"fig\">7 x "
                        "8: 5-mal 64</span>"),
              std::string::npos);
}

// Fast right answers to `facts` on each of `days` (from kDay0), one run a
// day: three such days make a fact gesichert.
void script_secure(HistoryScript& s, const std::vector<int>& days,
                   const std::vector<std::pair<int, int>>& facts, char kind = 'M') {
    for (const int day : days) {
        // The minutes depend on how many answers there are so far and stay below 50, so the time
        // is valid. They also keep two calls for the same day apart: with equal start and set
        // their answers would fall into one run, and the numbers of runs expected below would not
        // come out.
        script_run(s, day, 900 + static_cast<int>(s.answers.size() % 50), kind, 1);
        for (const auto& [a, b] : facts) script_right(s, a, b, 1200);
    }
}

class ReportCounts : public ReportFiles {};

// The answers of `s` in the order the program appends them, by run.
void sort_by_run(HistoryScript& s) {
    // The scripts go back in time between calls, while the program appends its answers as they
    // come. The sort is stable, so the answers within a run keep their order, and with it which
    // one was the first try.
    std::stable_sort(s.answers.begin(), s.answers.end(),
                     [](const HistoryAnswer& a, const HistoryAnswer& b) { return a.run < b.run; });
}

// A pupil, for a report on day 40, whose facts became gesichert over the
// weeks before; see the first test below.
HistoryScript secured_over_weeks() {
    HistoryScript s;
    // Eight products become gesichert on day 7 and 5 x 5 on day 12; together these are the 9
    // counted 28 days before day 40. 5 x 6 follows on day 13, one day too late for that count.
    script_secure(s, {5, 6, 7}, {{2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}});
    script_secure(s, {10, 11, 12}, {{5, 5}});
    script_secure(s, {11, 12, 13}, {{5, 6}});
    // Seven products are gesichert on day 33, which gives the 7 counted a week back, and six more
    // on day 34. With 3 x 3 lost again on day 39, today's count is 6 + 6 = 12.
    script_secure(s, {31, 32, 33}, {{3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}, {3, 9}});
    script_secure(s, {32, 33, 34}, {{4, 4}, {4, 5}, {4, 6}, {4, 7}, {4, 8}, {4, 9}});
    script_run(s, 39, 1000, 'M', 1);
    script_wrong(s, 3, 3, 1500);
    // Two divisions on the three days before the report: the only ones this pupil was asked, so 2
    // of 64 now and none at the earlier dates.
    script_secure(s, {37, 38, 39}, {{24, 6}, {30, 6}}, 'T');
    sort_by_run(s);
    return s;
}

// The report is made on day 40. A fact counts as gesichert while its
// review is overdue by no more than its interval: facts made gesichert
// (box 3, a week's interval) on day 7 count 28 days back but are long
// overdue by day 33; facts made so on day 12 count 28 days back, those on
// day 13 not yet; facts made so on day 33 count 7 days back, those on day
// 34 not yet; one of them slips back on day 39. A fact answered right and
// fast on four days within a week (box 4, two weeks) and then not for five
// weeks is due, not secure. A pupil of division alone, and one with no
// answer.
TEST_F(ReportCounts, GesichertPerOperationMetNowAndSevenAndTwentyEightDaysBack) {
    const Day today = kDay0 + 40;
    const HistoryScript both = secured_over_weeks();
    HistoryScript divide;
    script_secure(divide, {37, 38, 39}, {{24, 6}, {30, 6}, {81, 9}}, 'T');
    HistoryScript forgotten;
    // Four days, 0 to 3, bring 6 x 6 to an interval of two weeks. It is due on day 17 and counts
    // until day 31: so it is there on day 12, gone on day 33 and gone today.
    script_secure(forgotten, {0, 1, 2, 3}, {{6, 6}});
    put("klasse/Mia/ZOLM-VERLAUF.CSV", history_text(both.answers));
    put("klasse/Ole/ZOLM-VERLAUF.CSV", history_text(forgotten.answers));
    put("klasse/Tom/ZOLM-VERLAUF.CSV", history_text(divide.answers));
    // A history with nothing but its header is a pupil who has not begun, and no error.
    put("klasse/Uli/ZOLM-VERLAUF.CSV", kHeader);
    const Read r = read_paths({path("klasse")}, posix_file_layer(), today);
    ASSERT_TRUE(r.all);
    ASSERT_EQ(r.names(), (std::vector<std::string>{"Mia", "Ole", "Tom", "Uli"}));
    const struct {
        // A reference into r.pupils, which lives until the end of the test; nothing is copied.
        const Pupil& pupil;
        std::vector<std::string> parts;
    } cases[] = {
        {r.pupils[0],
         {"12 von 36 Malnehmen (vor 7 Tagen 7, vor 28 Tagen 9)",
          "2 von 64 Teilen (vor 7 Tagen 0, vor 28 Tagen 0)"}},
        {r.pupils[1], {"0 von 36 Malnehmen (vor 7 Tagen 0, vor 28 Tagen 1)"}},
        {r.pupils[2], {"3 von 64 Teilen (vor 7 Tagen 0, vor 28 Tagen 0)"}},
        {r.pupils[3], {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pupil.name);
        EXPECT_EQ(pupil_secured(c.pupil, today), c.parts);
    }
    const std::string text = report_text(r.pupils, false, {today, ""});
    // The same counts in the overview. Uli shows dashes and no zeros: 0/36 would say that he had
    // tried and secured nothing. Mia's 19 runs are the six calls of three days each and the single
    // run of day 39.
    for (const char* line : {
             "\nMia                 19        1,20      12/36    2/64",
             "\nOle                  4        1,20       0/36       –",
             "\nTom                  3        1,20          –    3/64",
             "\nUli                  0           –          –       –\n",
             ("\nGesichert: 12 von 36 Malnehmen (vor 7 Tagen 7, vor 28 Tagen 9),\n"
              "  2 von 64 Teilen (vor 7 Tagen 0, vor 28 Tagen 0)\n"),
             "\nGesichert: 3 von 64 Teilen (vor 7 Tagen 0, vor 28 Tagen 0)\n",
             "\nGesichert: noch keine Antworten\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    const std::string page = report_html(r.pupils, {today, ""});
    EXPECT_NE(page.find("<strong>Gesichert:</strong> <span class=\"fig\">3 von 64 Teilen (vor 7 "
                        "Tagen 0, vor 28 Tagen 0)</span></p>"),
              std::string::npos);
    EXPECT_NE(text.find("\nZur Wiederholung fällig (1): 6 x 6\n"), std::string::npos) << text;
    EXPECT_NE(page.find("<td class=\"n\">12/36</td><td class=\"n\">2/64</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"n\">–</td><td class=\"n\">3/64</td>"), std::string::npos);
}

// What to practise next is what the next round would practise, most
// needed first; a hartnäckig fact is listed apart with a way to it from a
// neighbour the pupil has gesichert, and not among the next.
TEST_F(ReportCounts, TheNextAreTheNextRoundsAndAHartnaeckigFactComesWithItsWay) {
    const Day today = kDay0 + 40;
    HistoryScript s;
    // 7 x 7 is secured because it is the neighbour from which 7 x 8 can be reached by adding one
    // 7. 2 x 2 is secured too, but the expected way goes by 7 x 7.
    script_secure(s, {31, 32, 33}, {{7, 7}, {2, 2}});
    // On four days 7 x 8 is wrong at its first try, which makes it hartnäckig. 6 x 9 is right but
    // takes 7 s, so there is also a weak fact that is merely slow.
    for (const int day : {30, 32, 34, 36}) {
        script_run(s, day, 1200, 'M', 3);
        script_wrong(s, 7, 8, 4000);
        script_right(s, 7, 8, 4000);
        script_right(s, 6, 9, 7000);
    }
    put("Ada/ZOLM-VERLAUF.CSV", history_text(s.answers));
    const Read r = read_paths({path("Ada")}, posix_file_layer(), today);
    ASSERT_EQ(r.pupils.size(), 1U);
    const Pupil& p = r.pupils[0];
    ASSERT_TRUE(learning::fact_hartnaeckig(learning::model_fact(p.model, times(7, 8))));
    EXPECT_EQ(pupil_stubborn(p), std::vector<std::string>{"7 x 8 = 7 x 7 + 7"});
    // The round's facts in its order, the hartnäckig one left out.
    std::vector<std::string> expected;
    // The expected list is made from the round itself with its full number of places. The
    // hartnäckig fact takes one of them and is skipped here, not replaced, so 19 of 20 remain.
    for (const Fact& f : learning::round_needed(p.model, today, learning::kRules.round_tasks)) {
        if (f.operation == Operation::times && f.a == 7 && f.b == 8) continue;
        const FactView v = learning::fact_view(p.model, f);
        expected.push_back(v.band == Band::not_practised ? learning::fact_name(f) + " (neu)"
                                                         : format_weak(v));
    }
    const std::vector<std::string> next = pupil_next(p, today);
    EXPECT_EQ(next, expected);
    EXPECT_EQ(next.size(), static_cast<std::size_t>(learning::kRules.round_tasks) - 1)
        << "a round of 20 places, one of them the hartnäckig fact";
    // 33 facts of multiplication were never tried: they come first.
    for (const std::string& n : next) {
        EXPECT_TRUE(n.ends_with(" (neu)")) << n;
        EXPECT_EQ(n.find("7 x 8"), std::string::npos) << n;
    }

    const std::string text = report_text(r.pupils, false, {today, ""});
    EXPECT_NE(text.find("\nHartnäckig (erklären statt üben), mit einem Weg vom Nachbarn:\n"
                        "  7 x 8 = 7 x 7 + 7\n"),
              std::string::npos)
        << text;
    const std::string page = report_html(r.pupils, {today, ""});
    EXPECT_NE(page.find("<p class=\"line ways\"><strong>Hartnäckig (erklären statt üben), mit "
                        "einem Weg vom Nachbarn:</strong> <span class=\"fig\">7 x 8 = 7 x 7 + "
                        "7</span></p>"),
              std::string::npos);
}

// 7 x 8 wrong at the first try on days 0 to 2 and right since: hartnäckig
// then and now, not a slip though one wrong try is among its latest three;
// four weeks on, no longer hartnäckig.
TEST_F(ReportCounts, AHartnaeckigFactIsNoSlipAndIsToldWhenItIsNoLonger) {
    HistoryScript s;
    for (const int day : {0, 1, 2, 3, 4, 30, 31, 32}) {
        // Days 0, 1 and 2 give two answers each, the wrong one and the right one, the later days
        // one each. So the answers up to day 4 are the first 3 * 2 + 2 = 8, the number copied
        // below.
        script_run(s, day, 1300, 'M', 1);
        if (day < 3) script_wrong(s, 7, 8, 1500);
        script_right(s, 7, 8, 1500);
    }
    HistoryScript early;
    early.answers.assign(s.answers.begin(), s.answers.begin() + 8);  // days 0 to 4
    put("Ida/ZOLM-VERLAUF.CSV", history_text(early.answers));
    const Read then = read_paths({path("Ida")}, posix_file_layer(), kDay0 + 4);
    ASSERT_EQ(then.pupils.size(), 1U);
    EXPECT_EQ(learning::model_hartnaeckig(then.pupils[0].model).size(), 1U);
    // The model does mark the fact as a slip, but the list for the teacher leaves it out because
    // it is hartnäckig. Both are checked, so that the filter in pupil_slips is seen to work and
    // the test is not passed by a missing mark.
    EXPECT_TRUE(learning::fact_view(then.pupils[0].model, {Operation::times, 7, 8}).slip);
    EXPECT_TRUE(pupil_slips(then.pupils[0]).empty());

    // The same file is written again with the later days, as the program would have gone on with
    // it.
    put("Ida/ZOLM-VERLAUF.CSV", history_text(s.answers));
    const Read now = read_paths({path("Ida")}, posix_file_layer(), kDay0 + 32);
    ASSERT_EQ(now.pupils.size(), 1U);
    // The last argument is an index into kDaysBack, where 1 means 28 days. Counted from day 32
    // that is day 4, the state read above, when the fact was still hartnäckig.
    const FactChanges changes = pupil_changes(now.pupils[0], kDay0 + 32, 1);  // 28 days back
    ASSERT_EQ(changes.freed.size(), 1U);
    EXPECT_EQ(learning::fact_name(changes.freed[0]), "7 x 8");
    const std::vector<ChangeGroup> groups = format_changes(changes);
    EXPECT_TRUE(std::any_of(groups.begin(), groups.end(), [](const ChangeGroup& g) {
        return g.lead == "nicht mehr hartnäckig (1):";
    }));
}

// Fact by fact since 7 and 28 days back: newly gesichert, slipped back,
// hartnäckig since, still or no longer; and the picture of gesichert facts
// then and now.
TEST_F(ReportCounts, WhatChangedOverSevenAndTwentyEightDaysFactByFact) {
    const Day today = kDay0 + 40;
    HistoryScript s = secured_over_weeks();
    // Four of these days lie before day 33, so 7 x 8 is hartnäckig both a week back and today. On
    // day 12, 28 days back, it had not been asked yet. The same fact is therefore unchanged over
    // one period and new over the other.
    for (const int day : {26, 28, 30, 32, 36}) {  // 7 x 8 wrong at each day's first try
        script_run(s, day, 1300, 'M', 3);
        script_wrong(s, 7, 8, 4000);
        script_right(s, 7, 8, 4000);
    }
    // The new runs were appended behind those of day 39 but belong before them. In the file they
    // would otherwise stand in the wrong order.
    sort_by_run(s);
    put("Mia/ZOLM-VERLAUF.CSV", history_text(s.answers));
    const Read r = read_paths({path("Mia")}, posix_file_layer(), today);
    ASSERT_EQ(r.pupils.size(), 1U);
    const Pupil& p = r.pupils[0];
    // The lists are compared by name and sorted by bytes, so this check is about which facts are
    // in them and not about their order.
    const auto names = [](const std::vector<Fact>& facts) {
        std::vector<std::string> out(facts.size());
        std::transform(facts.begin(), facts.end(), out.begin(), learning::fact_name);
        std::sort(out.begin(), out.end());
        return out;
    };
    // Both periods: the facts of 4 and two divisions made gesichert last week.
    const std::vector<std::string> both = {"24 : 6", "30 : 6", "4 x 4", "4 x 5",
                                           "4 x 6",  "4 x 7",  "4 x 8", "4 x 9"};
    std::vector<std::string> month = both;
    month.insert(month.end(), {"3 x 4", "3 x 5", "3 x 6", "3 x 7", "3 x 8", "3 x 9"});
    std::sort(month.begin(), month.end());
    // The columns follow the members of FactChanges. Facts hartnäckig at both dates are expected
    // in stubborn, and those that became so in between in stuck: 7 x 8 moves from the one to the
    // other between 7 and 28 days. 3 x 3 is lost only over 7 days, since on day 12 it was not yet
    // gesichert and today it is not either.
    const struct {
        std::size_t back;
        std::vector<std::string> secured, slipped, stubborn, stuck;
    } cases[] = {
        {0, both, {"3 x 3"}, {"7 x 8"}, {}},
        {1,
         month,
         {"2 x 2", "2 x 3", "2 x 4", "2 x 5", "2 x 6", "2 x 7", "2 x 8", "2 x 9", "5 x 5"},
         {},
         {"7 x 8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kDaysBack[c.back]);
        const FactChanges changes = pupil_changes(p, today, c.back);
        EXPECT_EQ(names(changes.secured), c.secured);
        EXPECT_EQ(names(changes.slipped), c.slipped);
        EXPECT_EQ(names(changes.stubborn), c.stubborn);
        EXPECT_EQ(names(changes.stuck), c.stuck);
        EXPECT_TRUE(changes.freed.empty());
    }
    // The facts never tried come first in the next round, then what slipped
    // back as long overdue.
    const std::vector<std::string> next = pupil_next(p, today);
    // Of the 36 products the script asks 24, so 12 untried ones take the places 0 to 11. The first
    // fact that was practised stands at place 12: 2 x 2, last answered on day 7 and the longest
    // overdue, although its band is still secure.
    ASSERT_GT(next.size(), 12U);
    EXPECT_EQ(next[0], "5 x 7 (neu)");
    EXPECT_EQ(next[12], "2 x 2 (sicher, 1,2 s)") << testing::PrintToString(next);
    // The counts run from the oldest date to today: 28 days back, 7 days back, now.
    EXPECT_EQ(pupil_secured_then_and_now(p, today, Operation::times), (std::vector<int>{9, 7, 12}));
    EXPECT_EQ(pupil_secured_then_and_now(p, today, Operation::divide), (std::vector<int>{0, 0, 2}));

    const std::string text = report_text(r.pupils, false, {today, ""});
    // The bars have 36 signs for both operations. In multiplication one sign is one fact; in
    // division 2 of 64 come to 36 * 2 / 64 = 1.125, drawn as one.
    const auto bar = [](int filled) {
        return std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(36 - filled), '.');
    };
    const std::string bars = "\nFortschritt (# gesichert):\n  Malnehmen  vor 28 Tagen  " + bar(9) +
                             "   9 von 36\n             vor 7 Tagen   " + bar(7) +
                             "   7 von 36\n             heute         " + bar(12) +
                             "  12 von 36\n  Teilen     vor 28 Tagen  " + bar(0) +
                             "   0 von 64\n             vor 7 Tagen   " + bar(0) +
                             "   0 von 64\n             heute         " + bar(1) + "   2 von 64\n";
    EXPECT_NE(text.find(bars), std::string::npos) << text;
    // Over 28 days 14 facts are newly gesichert, the eight of the last week and six products of 3.
    // The text names twelve and counts the other two, which keeps the paragraph short; the line
    // widths are checked below.
    EXPECT_NE(
        text.find("\nSeit 7 Tagen (04.04.2026): neu gesichert (8): 4 x 4, 4 x 5, 4 x 6, 4 x 7,"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("nicht mehr gesichert (1): 3 x 3;\n  weiter hartnäckig (1): 7 x 8\n"),
              std::string::npos)
        << text;
    // A long list names its first twelve facts.
    EXPECT_NE(text.find("  3 x 8, 3 x 9, 4 x 4, 4 x 5, 4 x 6, 4 x 7, 4 x 8, 4 x 9, und 2 weitere;\n"
                        "  nicht mehr gesichert (9): 2 x 2,"),
              std::string::npos)
        << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(text_length(line), 80U) << line;

    const std::string page = report_html(r.pupils, {today, ""});
    // The bar in the picture is 150 wide for 36 facts, so 12 facts fill 50.0. The text beside it
    // gives the same count in figures.
    for (const char* part : {
             "aria-label=\"Gesicherte Aufgaben vor 28 und vor 7 Tagen und heute\"",
             ">heute</text><rect x=\"84\" y=\"47\" width=\"150\" height=\"10\" fill=\"#fff\" "
             "stroke=\"#777\"/><rect x=\"84\" y=\"47\" width=\"50.0\"",
             ">12 von 36</text>",
             "<strong>Seit 7 Tagen (04.04.2026):</strong> neu gesichert (8): <span "
             "class=\"fig\">4 x 4</span>",
             "; weiter hartnäckig (1): <span class=\"fig\">7 x 8</span></p>",
         })
        EXPECT_NE(page.find(part), std::string::npos) << part;
}

// Runs on the days 28 and 27 back, today, and written out of order; a
// pupil whose runs are all older.
TEST_F(ReportCounts, EveryRunOfTheLastTwentyEightDaysIsListedInTimeOrder) {
    const Day today = kDay0 + 40;
    HistoryScript recent;
    // The days are written out of order, and day 12 is exactly 28 days before day 40. The period
    // covers 28 days with today in it, days 13 to 40, so day 12 is left out and three of the four
    // runs remain.
    for (const int day : {12, 40, 13, 30}) {
        script_run(recent, day, 800, 'M', 2);
        script_right(recent, 3, 4, 2500);
    }
    HistoryScript old;
    for (const int day : {1, 5}) {
        script_run(old, day, 800, 'M', 1);
        script_right(old, 6, 7, 3000);
    }
    HistoryScript many;
    // One run on each day of the period makes 28, the case in which all of them are listed and the
    // page needs more than one column.
    for (int day = 13; day <= 40; ++day) {
        script_run(many, day, 800, 'U', 0);
        script_right(many, 7, 8, 1500);
    }
    put("k/Ada/ZOLM-VERLAUF.CSV", history_text(recent.answers));
    put("k/Bo/ZOLM-VERLAUF.CSV", history_text(old.answers));
    put("k/Cy/ZOLM-VERLAUF.CSV", history_text(many.answers));
    const Read r = read_paths({path("k")}, posix_file_layer(), today);
    ASSERT_EQ(r.pupils.size(), 3U);
    const std::string text = report_text(r.pupils, false, {today, ""});
    // Ada's section goes up to Bo's heading, so the missing date is looked for in her part alone.
    const std::string ada =
        text.substr(text.find("\nAda\n"), text.find("\nBo\n") - text.find("\nAda\n"));
    EXPECT_NE(ada.find("\nLäufe: 4, davon 3 in den letzten 28 Tagen\n"
                       "  15.03.2026 08:00  Malnehmen 2  1 Antwort, 1 richtig        MI   2,50\n"
                       "  01.04.2026 08:00  Malnehmen 2  1 Antwort, 1 richtig        MI   2,50\n"
                       "  11.04.2026 08:00  Malnehmen 2  1 Antwort, 1 richtig        MI   2,50\n"),
              std::string::npos)
        << ada;
    EXPECT_EQ(ada.find("  14.03.2026 08:00"), std::string::npos) << "28 days back is not listed";
    // If no run falls into the period, the latest older one is shown, so that the teacher sees how
    // long ago it was.
    EXPECT_NE(text.find("\nLäufe: 2, keiner in den letzten 28 Tagen; der letzte\n"
                        "  07.03.2026 08:00  Malnehmen 1  1 Antwort, 1 richtig        MI   3,00\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nLäufe: 28, alle in den letzten 28 Tagen\n"), std::string::npos);

    const std::string page = report_html(r.pupils, {today, ""});
    EXPECT_NE(page.find("<h2>Läufe der letzten 28 Tage (3, vom 15.03.2026 bis 11.04.2026), "
                        "neueste zuerst</h2>"),
              std::string::npos);
    EXPECT_NE(page.find("<h2>Kein Lauf in den letzten 28 Tagen, der letzte</h2>\n<div "
                        "class=\"runs\">\n<table class=\"list\"><thead><tr><th>Beginn</"
                        "th><th>Aufgaben</th><th>richtig/von</th><th>MI</th></tr></thead><tbody>\n"
                        "<tr><td>07.03.2026 08:00</td>"),
              std::string::npos);
    const std::size_t ada_at = page.find("<h1>Ada</h1>");
    const std::size_t cy_at = page.find("<h1>Cy</h1>");
    const std::string ada_page = page.substr(ada_at, page.find("<h1>Bo</h1>") - ada_at);
    // The text lists the runs from old to new, the page from new to old. That the three dates
    // stand in falling order is checked by their positions.
    EXPECT_LT(ada_page.find("<td>11.04. 08:00</td>"), ada_page.find("<td>01.04. 08:00</td>"));
    EXPECT_LT(ada_page.find("<td>01.04. 08:00</td>"), ada_page.find("<td>15.03. 08:00</td>"));
    // 28 runs: two columns of 14, the newest first.
    const std::string cy_page = page.substr(page.find("<div class=\"runs\">", cy_at));
    std::size_t tables = 0;
    for (std::size_t at = cy_page.find("<table class=\"list\">"); at != std::string::npos;
         at = cy_page.find("<table class=\"list\">", at + 1))
        ++tables;
    EXPECT_EQ(tables, 2U);
    EXPECT_LT(cy_page.find("<td>11.04. 08:00</td>"), cy_page.find("<td>29.03. 08:00</td>"));
    // The first table holds 14 runs, days 40 down to 27, that is 11.04. to 29.03. Day 26, the
    // 28.03., is the first of the second and has to stand behind the end of the first.
    EXPECT_LT(cy_page.find("<td>29.03. 08:00</td>"), cy_page.find("</table>"));
    EXPECT_GT(cy_page.find("<td>28.03. 08:00</td>"), cy_page.find("</table>"));
}

// The chart places each run at its date, whatever the order of the file,
// with the dates along its foot.
TEST_F(ReportCounts, TheChartOfRunsHasDates) {
    HistoryScript s;
    // The days are ten apart and written out of order. The times rise with the date, 2000, 3000
    // and 4000 ms on days 10, 20 and 30, so the points' heights also tell which run is which.
    for (const int day : {20, 10, 30}) {
        script_run(s, day, 800, 'M', 2);
        script_right(s, 3, 4, static_cast<std::uint32_t>(1000 + day * 100));
    }
    put("Ada/ZOLM-VERLAUF.CSV", history_text(s.answers));
    const Day today = kDay0 + 40;
    const Read r = read_paths({path("Ada")}, posix_file_layer(), today);
    ASSERT_EQ(r.pupils.size(), 1U);
    const std::string page = report_html(r.pupils, {today, ""});
    EXPECT_NE(page.find("aria-label=\"MI je Lauf vom 12.03.2026 bis 11.04.2026\""),
              std::string::npos);
    for (const char* date : {">12.03.</text>", ">18.03.</text>", ">05.04.</text>"})
        EXPECT_NE(page.find(date), std::string::npos) << date;
    // The polyline's points: x grows with the date, the MI with the time.
    const std::size_t points = page.find("points=\"");
    ASSERT_NE(points, std::string::npos);
    // Takes what stands between the quotation marks: 8 is the length of the attribute's name with
    // its equals sign and opening mark. The points are separated by blanks, and x and y by a
    // comma.
    std::istringstream in(page.substr(points + 8, page.find('"', points + 8) - points - 8));
    std::vector<std::pair<double, double>> xy;
    for (std::string pair; in >> pair;)
        xy.emplace_back(std::stod(pair.substr(0, pair.find(','))),
                        std::stod(pair.substr(pair.find(',') + 1)));
    ASSERT_EQ(xy.size(), 3U);
    EXPECT_LT(xy[0].first, xy[1].first);
    EXPECT_LT(xy[1].first, xy[2].first);
    // Equal distances in time give equal distances in the picture, whatever the number of runs
    // between. The tolerance allows for coordinates that were rounded when they were written.
    EXPECT_NEAR(xy[1].first - xy[0].first, xy[2].first - xy[1].first, 0.2) << "ten days each";
    // In SVG y grows downwards, so a lower point has the larger y, and the fastest run, with the
    // smallest MI, lies at the bottom.
    EXPECT_GT(xy[0].second, xy[2].second) << "the run of day 10, the fastest, is lowest";
}

// A class of `pupils` pupils in `folder`, named so that the order of
// their folders' bytes is not the order of their names, each with a few
// runs of answers, some wrong, and one pupil's answers in two files; each
// file goes to `put` (name, bytes).
void put_class(const std::string& folder, int pupils,
               const std::function<void(const std::string&, const std::string&)>& put) {
    const char* names[] = {"Zoe", "Özlem", "anna", "Ben", "emil"};
    // A fixed start value gives the same class in each run of the tests, so that lengths compared
    // between two runs are those of the same data. The arithmetic is unsigned and may wrap.
    unsigned seed = 7;
    const auto next = [&seed] { return seed = seed * 1103515245U + 12345U, (seed >> 8) & 0xFFFF; };
    for (int p = 0; p < pupils; ++p) {
        std::string history = kHeader;
        for (int run = 0; run < 3; ++run) {
            for (int n = 1; n <= 12; ++n) {
                // Factors from 2 to 9. The draws are separate statements, so their order is fixed;
                // as arguments of one call they could be evaluated in any order, and the data
                // would depend on the compiler.
                const unsigned a = 2 + next() % 8;
                const unsigned b = 2 + next() % 8;
                // About one answer in five is wrong, and then it is the product plus one, so the
                // typed answer and the mark for right or wrong agree.
                const bool right = next() % 5 != 0;
                char line[96];
                // The three runs fall on 2, 5 and 8 November in the sets M1 to M3, before the
                // report's day. The minute comes from the pupil's number and is kept below 60.
                std::snprintf(line, sizeof line, "2026-11-%02dT09:%02d:00;M%d;%d;%ux%u;%u;%d;%u\n",
                              2 + run * 3, p % 60, 1 + run, n, a, b, a * b + (right ? 0 : 1),
                              right ? 1 : 0, 800 + next() % 7000);
                history += line;
            }
        }
        // Pupil 0 is Zoe0, 2 is anna0 and 5 is Zoe1. The names repeat after five with the next
        // number, so they stay distinct for a class of any size.
        put(folder + "/" + names[p % 5] + std::to_string(p / 5) + "/ZOLM-VERLAUF.CSV", history);
    }
    if (pupils > 1)  // the second device's history of anna0, in Zoe0's folder
        put(folder + "/Zoe0/ZOLM-VERLAUF-anna0.CSV",
            kHeader + "2026-11-09T10:00:00;U;1;7x8;56;1;1500\n");
}

TEST_F(ReportFiles, PupilByPupilTheReportIsTheOneOfAllPupilsAtOnce) {
    const struct {
        const char* name;
        int pupils;
    } cases[] = {{"one pupil", 1}, {"a class", 7}, {"more than a block kept aside", 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = "klasse" + std::to_string(c.pupils);
        // A folder for each size, so the classes don't mix in the one scratch folder.
        put_class(folder, c.pupils,
                  [this](const std::string& n, const std::string& b) { put(n, b); });
        // Reading all pupils first gives the expected text. report_make hands its result on in
        // pieces and must arrive at the same bytes, for each of the three forms.
        const Read all = read_paths({path(folder)});
        ASSERT_EQ(all.pupils.size(), static_cast<std::size_t>(c.pupils));
        const std::vector<std::string> names = all.names();
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), name_before));
        // With more pupils, anna0 comes first by name, while by the bytes of the folders Ben and
        // Zoe would come before her. Her second file lies in Zoe0's folder, so she cannot be
        // finished when her own folder has been read.
        if (c.pupils > 1) {
            EXPECT_EQ(names[0], "anna0");
        }
        for (const ReportForm form :
             {ReportForm::text, ReportForm::text_colour, ReportForm::html}) {
            std::string made;
            std::size_t pieces = 0;
            std::vector<std::string> messages;
            // The pieces are joined in the order they are handed over. Their number is counted to
            // show that a large report does not arrive in one piece.
            const ReportMade r = report_make(
                posix_file_layer(), {path(folder)}, form, kNovember10,
                [&](std::string_view piece) {
                    made += piece;
                    ++pieces;
                },
                messages);
            EXPECT_TRUE(r.all);
            EXPECT_TRUE(r.whole);
            EXPECT_EQ(r.pupils, all.pupils.size());
            EXPECT_EQ(messages, all.messages);
            const std::string expected =
                form == ReportForm::html
                    ? report_html(all.pupils, kNovember10)
                    : report_text(all.pupils, form == ReportForm::text_colour, kNovember10);
            EXPECT_EQ(made, expected);
            if (c.pupils == 90) {
                // 3 << 16 is 196,608 bytes, three blocks of 65,536. Below that the case would not
                // reach the part that it is named for.
                EXPECT_GT(made.size(), 3U << 16) << "the spool's file holds several blocks";
                EXPECT_GT(pieces, 3U);
            }
        }
    }
    // Nothing to report: nothing handed on.
    put("leer/kind/ZOLM-VERLAUF.CSV", "kein Verlauf\n");
    std::vector<std::string> messages;
    bool handed = false;
    const ReportMade none = report_make(
        posix_file_layer(), {path("leer")}, ReportForm::html, kNovember10,
        [&handed](std::string_view) { handed = true; }, messages);
    EXPECT_EQ(none.pupils, 0U);
    EXPECT_FALSE(handed);
}

TEST(ReportOutput, APupilsFileOrAnInputIsNeverThePage) {
    const std::string dir = fs::temp_directory_path().string();
    struct Case {
        const char* name;
        std::string output;
        std::vector<std::string> inputs;
        bool refused;
    };
    // Two rules are at work. A name that the program itself gives to pupils' files is refused
    // wherever it lies and however its letters are written. Any other name is refused if it leads
    // to one of the inputs, also by a detour such as ./klasse/../notizen.csv. ZOLM.html shares the
    // beginning of the name but is neither.
    const Case cases[] = {
        {"a history", "ZOLM-VERLAUF.CSV", {"ZOLM.TXT"}, true},
        {"a results file elsewhere", "anna/ZOLM.TXT", {"klasse"}, true},
        {"a results file in other letters", "zolm.txt", {"klasse"}, true},
        {"an input given as a file", "notizen.csv", {"klasse", "notizen.csv"}, true},
        {"an input by another path", "./klasse/../notizen.csv", {"notizen.csv"}, true},
        {"an input by its full path", dir + "/x.csv", {dir + "/x.csv"}, true},
        {"the folder read", "/tmp", {dir}, true},
        {"a page", "bericht.html", {"klasse", "notizen.csv"}, false},
        {"a page beside the pupils' files", "klasse/ZOLM.html", {"klasse"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Status s = report_output_refused(posix_file_layer(), c.output, c.inputs);
        // The code and the reason have to agree: a refusal without a reason would leave the
        // teacher without an explanation, and a reason without a code would not stop the program.
        EXPECT_EQ(s.code, c.refused ? kStatusRefused : 0) << s.reason;
        EXPECT_EQ(s.reason.empty(), !c.refused) << s.reason;
    }
}

class ReportPage : public test::FileTest {};

TEST_F(ReportPage, WrittenWholeOrNotAtAllAndTheOldPageStays) {
    struct Case {
        const char* name;
        test::FileCall call;
        int error;
        std::string reason;
    };
    // The faults follow the steps of the writing: create a new file beside the page, write, sync,
    // close, and put it in the old one's place. Whatever step fails, the old page must still be
    // there. The sync and the close matter because a full disk may show itself only then, as in
    // the case of the close.
    const Case cases[] = {
        {"written", test::FileCall::write, 0, ""},
        {"no new file beside it", test::FileCall::create_new, EACCES,
         "der Zugriff ist nicht erlaubt"},
        {"a full disk", test::FileCall::write, ENOSPC, "der Datenträger ist voll"},
        {"the sync fails", test::FileCall::sync, EIO, "Ein-/Ausgabefehler des Datenträgers"},
        {"the close fails", test::FileCall::close, EDQUOT, "der Datenträger ist voll"},
        {"the new file cannot take its place", test::FileCall::replace, EBUSY,
         "die Datei wird gerade benutzt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back before each case, since the first one succeeds and replaces the page.
        put("bericht.html", "old page");
        test::FaultFileLayer layer;
        // Error 0 stands for no fault, and the layer then works as the real one.
        if (c.error != 0) layer.fail_next[c.call] = c.error;
        const Status s = report_write_file(layer, path("bericht.html"), "new page");
        EXPECT_EQ(s.code, c.error);
        EXPECT_EQ(s.reason, c.reason);
        EXPECT_EQ(contents("bericht.html"), c.error == 0 ? "new page" : "old page");
        // A failure has to remove the new file too, or each failed attempt would leave one more in
        // the teacher's folder.
        EXPECT_EQ(entries(), std::set<std::string>{"bericht.html"}) << "no new file is left";
    }
}

TEST_F(ReportPage, ALinkIsReplacedAndNotFollowed) {
    put("ZOLM-VERLAUF.CSV", "a pupil's answers");
    // The page's name is a link to a pupil's history. Opening it for writing would empty the
    // history; putting a finished file in its place removes the link and leaves its target alone.
    fs::create_symlink(path("ZOLM-VERLAUF.CSV"), path("bericht.html"));
    const Status replaced = report_write_file(posix_file_layer(), path("bericht.html"), "page");
    EXPECT_TRUE(replaced.ok()) << replaced.reason;
    EXPECT_EQ(contents("ZOLM-VERLAUF.CSV"), "a pupil's answers");
    EXPECT_FALSE(fs::is_symlink(path("bericht.html")));
    EXPECT_EQ(contents("bericht.html"), "page");

    // A folder can't be replaced by a file, and the reason given names that instead of a general
    // failure.
    fs::create_directory(path("ordner"));
    const Status folder = report_write_file(posix_file_layer(), path("ordner"), "page");
    EXPECT_EQ(folder.code, EISDIR);
    EXPECT_EQ(folder.reason, "es ist ein Verzeichnis");
}

// zolm-report as a teacher runs it: in `dir`, with `args`; its status,
// standard output and standard error.
struct ProgramRun {
    // Stays -1 if the program did not end by itself, for example when a signal stopped it, so that
    // no expected status can match by chance.
    int status = -1;
    std::string out;
    std::string err;
};

ProgramRun run_report(const std::string& dir, const std::vector<std::string>& args,
                      const std::string& out_file = "", const char* lang = "C.UTF-8") {
    // The child changes its folder before it opens these files, so dir has to be an absolute path.
    const std::string out_name = dir + "/.out";
    const std::string err_name = dir + "/.err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child leaves with _exit, not exit: it is a copy of the test process and must not run
        // that one's clean-up or write out its buffers a second time. 126 and 127 tell a failed
        // preparation and a failed start from the program's own statuses.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        const int out = ::open(out_file.empty() ? out_name.c_str() : out_file.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        ::setenv("LC_ALL", lang, 1);
        // execv wants pointers to char that are not const, though it does not change the strings.
        // They belong to args, which stays alive until the program has replaced the child; the
        // null pointer below marks the end of the list.
        std::vector<char*> argv{const_cast<char*>(ZOLM_REPORT_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(ZOLM_REPORT_BINARY, argv.data());
        ::_exit(127);
    }
    ProgramRun r;
    int status = 0;
    // A signal may interrupt the waiting; it is then taken up again, or the child would be left
    // over and its status unknown.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto slurp = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // With an output file of the caller's own, nothing is read back: /dev/full gives zeros without
    // end when read.
    if (out_file.empty()) r.out = slurp(out_name);
    r.err = slurp(err_name);
    // The two files lie in the folder that is being tested and would otherwise be among its
    // entries. Removing one that was not made is no error.
    fs::remove(out_name);
    fs::remove(err_name);
    return r;
}

// Where a byte from a name or a file could steer the terminal: escapes,
// C1 controls raw and in UTF-8, bidirectional controls, and a line feed
// that starts a line of its own.
std::vector<std::string> steering_found(const std::string& text) {
    // Found by bytes, and returned as a list so that a failure shows which ones got through. The
    // single bytes 0x9b and 0x9d can also be part of a proper character, such as the closing
    // quotation mark U+201D; a text of the report that used one would be reported here.
    std::vector<std::string> found;
    for (const std::string_view bad :
         {"\x1b", "\x07", "\x9b", "\x9d", "\xc2\x9b", "\xe2\x80\xae", "\xe2\x81\xa6", "\nFORGED"})
        if (text.find(bad) != std::string::npos) found.emplace_back(bad);
    return found;
}

class ReportProgram : public ReportFiles {};

TEST_F(ReportProgram, NamesAndFilesNeverSteerTheTerminal) {
    // Hostile folder names, and a file whose bad line holds hostile
    // characters (in UTF-8: bytes that are none are a damaged stretch).
    const std::string line = "2026-12-23T14:05:07;M1;1;2x2;5;0;1500\n";
    // The raw bytes are written in octal, since such an escape ends after three digits: \23331m is
    // the byte 0x9b followed by 31m, while a hexadecimal one would take the digits as its own.
    const std::string names[] = {
        "\x1b]0;pwned\x07mia", "\x1b[2Jjan",      "lea\nFORGED",         "\23331mola\235",
        "\302\23331mtim",      "\342\200\256kiz", "\342\201\246ute\377",
    };
    for (const std::string& n : names) put("klasse/" + n + "/ZOLM-VERLAUF.CSV", kHeader + line);
    // The hostile characters stand where the answer should be, and the message quotes that field.
    // So this file tests the way through standard error, and its folder's name does too.
    put("klasse/\x1b[2Jbad/ZOLM-VERLAUF.CSV",
        kHeader + "2026-12-23T14:05:07;M1;1;2x2;\xc2\x9b\xe2\x80\xae;0;1500\n" + line);
    // The program writes UTF-8 in the one locale and plain ASCII in the other. The replacement of
    // characters must not bring back in the second what was filtered in the first.
    for (const char* lang : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(lang);
        const ProgramRun text = run_report(dir_.string(), {"klasse"}, "", lang);
        EXPECT_EQ(text.status, 1) << text.err;  // the bad line
        EXPECT_EQ(steering_found(text.out), std::vector<std::string>{}) << text.out;
        EXPECT_EQ(steering_found(text.err), std::vector<std::string>{}) << text.err;
        // The names still have to be recognisable, with a question mark where a control was. The
        // underline of lea?FORGED counts ten signs, so the line feed in the name has become one
        // character and starts no line.
        for (const char* shown :
             {"Quelle: klasse/?[2Jjan/ZOLM-VERLAUF.CSV\n", "\n?31mola?             1",
              "\nlea?FORGED\n==========\n", "\n?kiz\n"})
            EXPECT_NE(text.out.find(shown), std::string::npos) << shown << "\n" << text.out;
        EXPECT_NE(text.err.find("zolm-report: klasse/?[2Jbad/ZOLM-VERLAUF.CSV, Zeile 2:"),
                  std::string::npos)
            << text.err;
        if (std::string(lang) == "C") {
            for (const char ch : text.out + text.err)
                EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << "nothing beyond ASCII";
        }
    }
    // Arguments told back and the page's name.
    const ProgramRun usage = run_report(dir_.string(), {"--\x1b[2Jx"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(steering_found(usage.err), std::vector<std::string>{}) << usage.err;
    // The page's name is repeated in the message of success, on standard output.
    const ProgramRun page = run_report(dir_.string(), {"--html", "\x1b]0;t\x07.html", "klasse"});
    EXPECT_EQ(steering_found(page.out), std::vector<std::string>{}) << page.out;
    EXPECT_NE(page.out.find("Kinder in ?]0;t?.html geschrieben."), std::string::npos) << page.out;
}

TEST_F(ReportProgram, NeverWritesOverItsInputAndTellsEveryFailure) {
    const std::string history = kHeader + "2026-12-23T14:05:07;M1;1;2x2;4;1;1500\n";
    put("anna/ZOLM-VERLAUF.CSV", history);
    put("anna/ZOLM.TXT", results_file());
    const std::string anna = path("anna");
    // `--html *` in a pupil's folder.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--html", "ZOLM-VERLAUF.CSV", "ZOLM.TXT"},
          std::vector<std::string>{"--html=ZOLM.TXT", "ZOLM-VERLAUF.CSV"},
          std::vector<std::string>{"--html", "ZOLM-VERLAUF.CSV"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const ProgramRun r = run_report(anna, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("ist die Datei eines Kindes, kein Bericht"), std::string::npos)
            << r.err;
    }
    put("notizen.csv", history);
    // The same file under two spellings: as neither is a pupil's file by name, only the comparison
    // with the inputs can catch it.
    const ProgramRun same = run_report(dir_.string(), {"--html", "./notizen.csv", "notizen.csv"});
    EXPECT_EQ(same.status, 2);
    EXPECT_NE(same.err.find("das ist eine der Eingaben"), std::string::npos) << same.err;
    // The refusals have to come before anything is opened for writing, so the contents are
    // compared and not just the statuses.
    EXPECT_EQ(contents("anna/ZOLM-VERLAUF.CSV"), history);
    EXPECT_EQ(contents("notizen.csv"), history);

    // A full disk under the terminal report or the page.
    const ProgramRun full = run_report(dir_.string(), {"anna"}, "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err,
              "zolm-report: der Bericht konnte nicht ausgegeben werden: der Datenträger ist "
              "voll\n");
    put("bericht.html", "old page");
    // A failure to write ends with status 1, unlike the refusals with 2: the call was right, the
    // folder is missing.
    const std::string missing = path("fehlt/bericht.html");
    const ProgramRun no_folder = run_report(dir_.string(), {"--html", missing, "anna"});
    EXPECT_EQ(no_folder.status, 1);
    EXPECT_EQ(no_folder.err,
              "zolm-report: " + missing +
                  ": kann nicht geschrieben werden: das Verzeichnis gibt es nicht\n");
    // The old page may be replaced, because it is neither a pupil's file nor an input. This also
    // shows that the refusals above are not simply refusing each file that exists.
    const ProgramRun page = run_report(dir_.string(), {"--html", "bericht.html", "anna"});
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(contents("bericht.html").rfind("<!DOCTYPE html>", 0), 0U);
}

// The standard output of zolm-report `args`, run in `dir` by the shell
// with `limits` (such as "ulimit -f 200") first; the output through a
// pipe, which no limit of file sizes touches.
std::string report_output_limited(const std::string& dir, const std::string& limits,
                                  const std::string& args) {
    // Writing beyond the limit would normally end the program by a signal. A signal that is
    // ignored stays ignored across exec, so the write fails with an error instead, and the program
    // can deal with it. Through exec the program takes the shell's place, and the status read
    // below is its own.
    const std::string command = "cd '" + dir + "' && " + limits + " && trap '' XFSZ && exec '" +
                                ZOLM_REPORT_BINARY + "' " + args + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    std::string out;
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
    const int status = ::pclose(pipe);
    // A failed run gives a short text in place of the output, which can't be equal to a report.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "status " + std::to_string(status);
}

TEST_F(ReportProgram, AReportBeyondTheRoomForItsTemporaryFileIsWhole) {
    put_class("klasse", 90, [this](const std::string& n, const std::string& b) { put(n, b); });
    // Run without limits first, as the yardstick; the length is checked so that the report is sure
    // to need several blocks.
    const ProgramRun free = run_report(dir_.string(), {"klasse"});
    ASSERT_EQ(free.status, 0) << free.err;
    ASSERT_GT(free.out.size(), 3U << 16);
    // Files of at most 100 KB: the first block kept aside fits, the
    // second goes in only in part; then none.
    EXPECT_EQ(report_output_limited(dir_.string(), "ulimit -f 200", "klasse"), free.out);
    EXPECT_EQ(report_output_limited(dir_.string(), "ulimit -f 0", "klasse"), free.out);
}

TEST_F(ReportProgram, TheHelpComesOnce) {
    const ProgramRun help = run_report(dir_.string(), {"-h"});
    EXPECT_EQ(help.status, 0);
    std::istringstream lines(help.out);
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
        // Empty lines separate the parts of the help and may repeat; for any other line, insert
        // tells by its second value that it was there before.
        if (line.empty()) continue;
        EXPECT_TRUE(seen.insert(line).second) << "twice: " << line;
    }
    EXPECT_EQ(
        seen.count(
            "Aufruf: zolm-report [--html DATEI | --uebungsblatt DATEI] [--titel TEXT] PFAD..."),
        1U)
        << help.out;
    // Help that was asked for goes to standard output with status 0, and nothing goes to standard
    // error, unlike the answer to a wrong call.
    EXPECT_EQ(help.err, "");
}

}  // namespace
}  // namespace zolm::report
