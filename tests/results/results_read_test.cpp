// Reading the results file back: what the writer writes reads back to the
// record of the run it was written from, for every task set and a practice
// round; the task set comes from the catalogue; a file that the writer
// could not have written is damage, with its line.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "drill/drill_state.hpp"
#include "drill/practice_tasks.hpp"
#include "drill/run_figures.hpp"
#include "drill/task_catalogue.hpp"
#include "files/channel.hpp"
#include "grid/cp437.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/scripted_platform.hpp"
#include "learning/practice_round.hpp"
#include "platform/console.hpp"
#include "results/results_file.hpp"
#include "results/results_read.hpp"
#include "text/clock.hpp"

namespace zolm::test {
namespace {

// A run to write: the tasks are loaded, and every `every`-th task answered.
struct RunToWrite {
    // Goes into the SCOPED_TRACE line of a failing combination.
    const char* name;
    // Sets both the platform's clock and the run's end, so the date line and the duration start
    // from one moment.
    LocalTime written;
    // Must stay below one day, because run_state carries the start back over midnight only once.
    float duration;   // seconds from the run's start to the writing
    // Comes back from the file as the MI. It is independent of the single task times, which
    // run_state sets by task number.
    float per_right;  // the total time per task answered right
    // Counts from task 1, so 7 answers tasks 7, 14, 21 and so on. It must not be 0, since
    // run_state takes a remainder by it.
    int every;
};

// A practice round of both operations: 12 places over 8 facts, two of them
// put up three times each, as facts missed in the round come back.
learning::PracticeRound practice_round() {
    using learning::Fact;
    using learning::RoundTask;
    // The fact holds its factors in ascending order while the task keeps the order it is put up
    // in: times(9, 3) is the fact 3, 9 shown as 9 x 3.
    const auto times = [](int first, int second) {
        const auto lo = static_cast<std::uint8_t>(std::min(first, second));
        const auto hi = static_cast<std::uint8_t>(std::max(first, second));
        return RoundTask{Fact{Operation::times, lo, hi},
                         static_cast<std::uint8_t>(first),
                         static_cast<std::uint8_t>(second),
                         learning::RoundPlace::review,
                         {}};
    };
    // The fact holds divisor and quotient, so divide(56, 8) is the fact 8, 7. The product must be
    // a multiple of the divisor, or the integer division would drop the remainder and name another
    // fact.
    const auto divide = [](int product, int divisor) {
        return RoundTask{Fact{Operation::divide, static_cast<std::uint8_t>(divisor),
                              static_cast<std::uint8_t>(product / divisor)},
                         static_cast<std::uint8_t>(product),
                         static_cast<std::uint8_t>(divisor),
                         learning::RoundPlace::review,
                         {}};
    };
    learning::PracticeRound round;
    // 7 x 8 and 56 : 8 stand in three places each and count as two facts, because the operation is
    // part of the fact.
    round.tasks = {times(7, 8),   divide(56, 8), times(2, 2),   times(7, 8),
                   divide(81, 9), times(9, 3),   divide(56, 8), times(6, 4),
                   times(7, 8),   divide(12, 3), times(5, 9),   divide(56, 8)};
    return round;
}

// The drill state of a run of `set` (or of the practice round when null),
// answered as `run` says.
DrillState run_state(const TaskSet* set, const RunToWrite& run) {
    DrillState d;
    if (set != nullptr) {
        task_set_load(d, *set);
        d.division = set->sub_menu == SubMenu::division;
    } else {
        round_load(d, practice_round());
    }
    // The practice round keeps its length in round_tasks, a set in task_count.
    const int listed = set != nullptr ? d.task_count : d.round_tasks;
    for (int i = 1; i <= listed; ++i) {
        Task& task = drill_task(d, i);
        // An unanswered task keeps the text and the zero time it was loaded with; the swap of
        // factors below reaches answered tasks only.
        if (i % run.every != 0) continue;
        // Modes 3 and 4 put some tasks up with their factors swapped.
        if (d.mode > 2 && !d.division && i % 2 == 0)
            task.text = task.text.substr(5, 2) + task.text.substr(2, 3) + task.text.substr(0, 2);
        task.solved = true;
        // Each task gets a time that tells it from its neighbours: task 2 has 2.37, task 98 has
        // 98.37, task 99 starts again at 0.37. The fraction keeps an answered task from ever
        // having time 0, which the reading test takes as "no time".
        task.solving_time = static_cast<float>(i % 99) + 0.37f;
        ++d.solved_count;
    }
    // Reached when `every` is larger than the number of tasks. One task is then answered after
    // all, since a run without a right answer writes no file.
    if (d.solved_count == 0) {
        drill_task(d, 1).solved = true;
        drill_task(d, 1).solving_time = 99;
        d.solved_count = 1;
    }
    // Differs from the solved count, so a reader that mixed up the two figures would be caught.
    d.attempt_count = d.solved_count + 3;
    // Chosen so that the total divided by the solved tasks gives per_right again: 32 tasks at
    // 41.15 make 1316.8.
    d.total_time = run.per_right * static_cast<float>(d.solved_count);
    d.run_end = clock_seconds(run.written);
    d.run_start = d.run_end - run.duration;
    // A run written at 00:01:00 after 300 seconds starts at 60 - 300 = -240, which becomes 86160,
    // or 23:56:00 of the day before.
    if (d.run_start < 0) d.run_start += kSecondsPerDay;
    return d;
}

// `value` written with two decimals.
double two_decimals(float value) { return std::round(static_cast<double>(value) * 100) / 100; }

// The bytes the writer writes for `run` of `set` (the practice round when
// null); by default every task answered, written on 15 June 1993 at 10:05:07.
std::string written_file(const TaskSet* set,
                         const RunToWrite& run = {
                             "", {1993, 6, 15, 10, 5, 7, 0}, 140.37f, 41.15f, 1}) {
    ScriptedPlatform platform;
    platform.start = run.written;
    Console console(platform);
    MemoryFiles memory;
    FileChannel files(memory);
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // string cannot do.
    EXPECT_EQ(results_file_write(console, run_state(set, run), files).error, 0);
    return memory.bytes("ZOLM.TXT");
}

TEST(ResultsRead, WhatTheWriterWritesReadsBackToItsRun) {
    const RunToWrite runs[] = {
        {"every task answered", {1993, 6, 15, 10, 5, 7, 0}, 140.37f, 41.15f, 1},
        {"a few answered", {2026, 3, 9, 8, 0, 0, 40}, 12.5f, 3.0f, 7},
        {"a duration and an average wider than their pictures",
         {2026, 3, 9, 14, 30, 0, 0},
         1234.5f,
         1250.25f,
         5},
        {"the last half second of a day", {2026, 12, 31, 23, 59, 59, 70}, 60.0f, 2.5f, 3},
        {"a run across midnight", {2027, 1, 1, 0, 1, 0, 0}, 300.0f, 9.99f, 2},
    };
    std::vector<const TaskSet*> sets;
    // Keeps addresses, so the catalogue's sets must outlive this loop.
    for (const TaskSet& set : task_sets()) sets.push_back(&set);
    sets.push_back(nullptr);  // the practice round

    for (const RunToWrite& run : runs) {
        for (const TaskSet* set : sets) {
            const std::string code =
                set != nullptr ? task_set_code(*set) : std::string(kPracticeSetCode);
            SCOPED_TRACE(std::string(run.name) + ", " + code);
            MemoryFiles memory;
            memory.put("ZOLM.TXT", written_file(set, run));
            FileChannel files(memory);
            // run_state depends on its arguments alone, so this is the same state that
            // written_file wrote.
            const DrillState d = run_state(set, run);

            const ResultsRead read = results_file_read(files, "ZOLM.TXT");
            ASSERT_TRUE(read.ok()) << read.error << " line " << read.line << ": " << read.damage;
            const ResultsRecord& r = read.record;
            EXPECT_EQ(r.set, code);
            const int listed = set != nullptr ? d.task_count : d.round_tasks;
            ASSERT_EQ(r.tasks.size(), static_cast<std::size_t>(listed));
            int solved = 0;
            for (int i = 1; i <= listed; ++i) {
                const Task& task = drill_task(d, i);
                const ResultsTaskLine& line = r.tasks[static_cast<std::size_t>(i - 1)];
                EXPECT_EQ(line.text, task.text) << i;
                // Builds the text again from the parsed numbers, which shows that swapped factors
                // are read in the order they were put up.
                EXPECT_EQ(task_text(line.first, line.op, line.second), task.text) << i;
                EXPECT_EQ(line.answer, task.answer) << i;
                if (task.solving_time == 0) {
                    EXPECT_FALSE(line.time) << i;
                } else {
                    ASSERT_TRUE(line.time) << i;
                    // The file holds 2.37 while the float lies slightly off it; rounding the
                    // expected value to hundredths makes an exact comparison possible.
                    EXPECT_DOUBLE_EQ(*line.time, two_decimals(task.solving_time)) << i;
                }
                solved += task.solved ? 1 : 0;
            }
            EXPECT_EQ(r.solved, solved);
            EXPECT_EQ(r.attempts, d.attempt_count);
            // Two decimals in the file and float arithmetic on the clock can shift the figure by a
            // hundredth; a difference of two hundredths fails.
            EXPECT_NEAR(r.duration, run.duration, 0.011);
            EXPECT_NEAR(r.mi, run.per_right, 0.011);
            const LocalTime& w = r.written;
            // The date line carries whole seconds, so both moments are compared as text and
            // hundredths such as the 70 of the day's last second stay out of it.
            const std::string written = date_dotted_text(w) + " " + time_text(w);
            EXPECT_EQ(written, date_dotted_text(run.written) + " " + time_text(run.written));
            EXPECT_EQ(r.version, "V 1.0a");
            EXPECT_EQ(files.bound, nullptr) << "the channel is free again";
        }
    }
}

TEST(ResultsRead, TheSetComesFromTheCatalogueAndALineTheWriterWouldNotWriteIsDamage) {
    // These must not be null: written_file would take a null set for the practice round and the
    // cases would change the wrong file.
    const TaskSet* m1 = task_set_find(SubMenu::multiplication, '1');
    const TaskSet* m3 = task_set_find(SubMenu::multiplication, '3');
    const TaskSet* t2 = task_set_find(SubMenu::division, '2');
    struct Case {
        const char* name;
        const TaskSet* set;  // the practice round when null
        // Only the first match in the file is replaced, which decides the line that is damaged.
        std::string find;    // replaced once by `put`; appended when empty
        std::string put;
        std::size_t line;    // 0: it reads, as `code`
        std::string damage;  // the start of the reason
        std::string code = {};
    };
    // The six blanks matter: with five, the text could not be told from the end of a wider column.
    // Task 12's "12.37 s" has only five before it and does not match.
    const std::string of_time = "      2.37 s";  // task 2's time in every set
    std::string more_lines;
    for (int i = 0; i < 40; ++i) more_lines += "more\r\n";
    const Case cases[] = {
        {"M1 as written", m1, "", "", 0, "", "M1"},
        {"T2 as written", t2, "", "", 0, "", "T2"},
        {"a round as written", nullptr, "", "", 0, "", "U"},
        {"M3 with its factors put up swapped", m3, " 4 x  2", " 2 x  4", 0, "", "M3"},
        {"M1 with its factors swapped lists a fact twice", m1, " 3 x  2", " 2 x  3", 1,
         "die Aufgaben bilden keinen Aufgabenbereich von ZOLM"},
        {"a round that lists a fact twice", nullptr, "56 :  8", " 7 x  8", 1,
         "die Aufgaben bilden keinen Aufgabenbereich von ZOLM"},
        {"a task beyond the table", m1, " 3 x  2", " 3 x 10", 2, "keine Aufgabenzeile"},
        {"a division that does not divide", t2, "18 :  6", "19 :  6", 2, "keine Aufgabenzeile"},
        {"a task time with a decimal comma", m1, of_time, "      2,37 s", 2,
         "die Zeit der Aufgabe ist keine Zahl"},
        {"a task time without its unit", m1, of_time, "      2.37", 2,
         "die Zeit der Aufgabe ist keine Zahl"},
        {"a task time of one decimal", m1, of_time, "      2.3 s", 2,
         "die Zeit der Aufgabe ist keine Zahl"},
        {"a duration wider than its picture", m1, "140.37 Sekunden", "%1234.50 Sekunden", 0, "",
         "M1"},
        {"a duration of more than a day", m1, "140.37 Sekunden", "%86401.00 Sekunden", 36,
         "die Gesamtdauer ist keine Zahl von 0 bis 86400 Sekunden"},
        {"a duration of letters", m1, "140.37 Sekunden", "abc.de Sekunden", 36,
         "die Gesamtdauer ist keine Zahl"},
        {"a duration in minutes", m1, "140.37 Sekunden", "140.37 Minuten", 36,
         "die Gesamtdauer ist keine Zahl"},
        {"no duration line", m1, "Gesamtdauer", "Dauer", 36, "keine Zeile \"Gesamtdauer\""},
        {"an MI wider than its picture", m1, "(MI):  41.15", "(MI):%10000.00", 37,
         "keine Zeile mit dem ZOLM-Index (MI)"},
        {"an average of letters", m1, " 41.15 Sekunden", " vier Sekunden", 37,
         "keine Zeile mit dem ZOLM-Index (MI)"},
        {"a time after the day's last second", m1, "10:05:07", "24:00:01", 38,
         "keine Zeile mit Datum und Uhrzeit"},
        {"the date line without the program's name", m1, "ZOLM V 1.0a", "V 1.0a", 38,
         "keine Zeile mit Datum und Uhrzeit"},
        {"the date in the date text's order", m1, "15.06.1993", "06-15-1993", 38,
         "keine Zeile mit Datum und Uhrzeit"},
        {"more lines than any results file", m1, "", more_lines, 71,
         "mehr Zeilen, als eine Ergebnisdatei hat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = written_file(c.set);
        if (c.find.empty()) {
            bytes += c.put;
        } else {
            const std::size_t at = bytes.find(c.find);
            // Stops the test if the writer's text no longer contains the pattern; otherwise an
            // unchanged file would be read as if it were damaged.
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, c.find.size(), c.put);
        }
        MemoryFiles memory;
        memory.put("ZOLM.TXT", bytes);
        FileChannel files(memory);
        const ResultsRead read = results_file_read(files, "ZOLM.TXT");
        // Damage is not a file error: the number stays 0 and only line and reason tell of it.
        EXPECT_EQ(read.error, 0);
        EXPECT_EQ(read.line, c.line) << read.damage;
        // Compares the start of the reason only. An empty expected text matches anything, so for
        // files that read well the line and the set code decide.
        EXPECT_EQ(read.damage.rfind(c.damage, 0), 0U) << read.damage;
        if (c.line == 0) {
            EXPECT_EQ(read.record.set, c.code);
        }
        EXPECT_EQ(files.bound, nullptr);
    }
}

TEST(ResultsRead, AFileThatCannotBeReadGivesTheChannelsErrorNumber) {
    MemoryFiles memory;
    FileChannel files(memory);
    const ResultsRead missing = results_file_read(files, "ZOLM.TXT");
    EXPECT_EQ(missing.error, 53);
    EXPECT_FALSE(missing.ok());

    FaultFileLayer layer(memory);
    memory.put("ZOLM.TXT", written_file(nullptr));
    // The open still succeeds, so the fault strikes while the channel is bound to the file; the
    // last check shows that the reader lets go of it on this path too.
    layer.fail_next[FileCall::read] = EIO;
    FileChannel faulty(layer);
    const ResultsRead failed = results_file_read(faulty, "ZOLM.TXT");
    EXPECT_EQ(failed.error, 57);
    EXPECT_EQ(faulty.bound, nullptr) << "the channel is free again";
}

}  // namespace
}  // namespace zolm::test
