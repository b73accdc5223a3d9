// zolm-report over a results file: a practice round's file is one run of
// Üben, and the time of writing is the run's start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drill/task_catalogue.hpp"
#include "grid/cp437.hpp"
#include "harness/fault_file_layer.hpp"
#include "report/report_format.hpp"
#include "report/report_pupil_files.hpp"

namespace zolm::report {
namespace {

// A line of a results file: the prefix, `text` in code page 437, CR LF.
std::string line(const std::string& text) { return std::string(3, '\xFF') + cp437(text) + "\r\n"; }

// A practice round's file as the program writes it: 16 distinct tasks of
// both operations, four answered right in five attempts, written at `time`.
std::string round_file(const std::string& time = "10:00:13") {
    std::string file;
    for (const char* t : {" 2 x  2", "56 :  8", " 2 x  3", " 7 x  6"})
        file += line(std::string(t) + "      2.50 s");
    for (const char* t : {" 2 x  4", " 5 x  2", " 2 x  6", " 2 x  7", "24 :  6", " 2 x  9",
                          " 3 x  5", " 5 x  4", " 5 x  5", "30 :  5", " 5 x  7", " 5 x  8"})
        file += line(t);
    file += "\r\n";
    file += line(" Gelöste Aufgaben:              4 / 16");
    file += line(" Anzahl Versuche:               5");
    file += line(" Gesamtdauer:                  12.50 Sekunden");
    file += line(" Durchschnittl. Lösungsdauer:   2.50 Sekunden  =  ZOLM-Index (MI):   2.50");
    file += line(" 05.03.2026       " + time + "                        ZOLM V 1.0a");
    return file;
}

// What the report read of the results file `bytes`.
struct ReadBack {
    bool read = false;
    Pupil pupil;
    std::vector<std::string> messages;
};

ReadBack read_back(const std::string& bytes) {
    test::MemoryFiles memory;
    memory.put("ZOLM.TXT", bytes);
    ReadBack r;
    r.read = results_read(memory, "ZOLM.TXT", r.pupil, r.messages);
    return r;
}

TEST(ReportResults, APracticeRoundsFileIsOneRunOfUeben) {
    const ReadBack r = read_back(round_file());
    ASSERT_TRUE(r.read) << r.messages.front();
    EXPECT_TRUE(r.pupil.results_only);
    ASSERT_EQ(r.pupil.runs.size(), 1U);
    const report::Run& run = r.pupil.runs[0];
    EXPECT_EQ(std::string(run.set), kPracticeSetCode);
    EXPECT_EQ(task_set_title(run.set), "Üben");
    EXPECT_EQ(run.right, 4U);
    EXPECT_EQ(run.answers, 5U);
    EXPECT_EQ(run.ms, 10000U);
    EXPECT_EQ(format_start(run.start), "05.03.2026 10:00");
    EXPECT_EQ(pupil_last_practice(r.pupil), learning::day_of(2026, 3, 5));
    // The division task answered counts for its own fact.
    const learning::Fact divide{Operation::divide, 8, 7};
    EXPECT_EQ(learning::fact_median(learning::model_fact(r.pupil.model, divide)), 2500U);
}

TEST(ReportResults, WrittenInTheDaysLastHalfSecondIsThatDaysLastSecond) {
    const ReadBack r = read_back(round_file("24:00:00"));
    ASSERT_TRUE(r.read) << r.messages.front();
    ASSERT_EQ(r.pupil.runs.size(), 1U);
    EXPECT_EQ(r.pupil.runs[0].start, 20260305235959);
}

TEST(ReportResults, TasksOfNoSetAndNoRoundAreNoResultsFile) {
    std::string twice = round_file();
    twice.replace(twice.find("56 :  8"), 7, " 2 x  2");
    const ReadBack r = read_back(twice);
    EXPECT_FALSE(r.read);
    EXPECT_EQ(r.messages,
              std::vector<std::string>{"zolm-report: ZOLM.TXT, Zeile 1: die Aufgaben bilden keinen "
                                       "Aufgabenbereich von ZOLM"});
    EXPECT_TRUE(r.pupil.runs.empty());
}

}  // namespace
}  // namespace zolm::report
