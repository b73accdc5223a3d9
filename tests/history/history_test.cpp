// The answer history: the lines that whole drill runs append, that keeping
// it changes nothing the drill shows or writes, and the files it refuses
// to write to, with what the program says about them at its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "harness/drill_pupil.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/file_test.hpp"
#include "harness/grid_text.hpp"
#include "harness/private_medium.hpp"
#include "harness/scripted_platform.hpp"
#include "history/history.hpp"

namespace zolm::test {
namespace {

const std::string kHeader = "lauf;reihe;nr;aufgabe;antwort;richtig;ms\n";

// The current task as the history names it: "6x4", "24 / 6".
std::string task_of(const DrillState& d) {
    // Catalogue texts are padded with blanks, as in "24 :  6". Dropping every blank and putting "
    // / " for the colon gives "24 / 6", so the only blanks left are the two around the slash.
    std::string text;
    for (const char ch : drill_task(d, d.current).text) {
        if (ch == ':')
            text += " / ";
        else if (ch != ' ')
            text += ch;
    }
    return text;
}

// The typed text of `keys`.
std::string text_of(const Keys& keys) {
    std::string text;
    for (const ScriptedKey& k : keys) text += k.key.ch;
    return text;
}

// The pupil's callbacks drive two runs and build the expected file as they go. M1 gets three
// judged answers and is left at the prompt, then T1 gets one judged answer and is left inside the
// entry. The expected text is put together from the keys sent, not from anything the history
// holds.
TEST(History, WholeRunsAppendOneLinePerJudgedAnswer) {
    Harness h;
    History history;
    h.program->history = &history;
    h.keys({key_char('1'), key_char('1')});
    std::string expected = kHeader;
    int answers = 0;
    int runs = 0;
    pupil_install(
        h,
        {.answer =
             [&](const DrillState& d) {
                 // This counts calls, not lines: the fifth call only leaves the entry, so the test
                 // ends with five calls but four lines below the header.
                 ++answers;
                 const std::string run = runs == 0 ? "1993-06-15T10:00:00;M1;"
                                                   // 155.96 s later: seconds are cut, not rounded
                                                   : "1993-06-15T10:02:35;T1;";
                 Keys keys;
                 // The line is begun before its keys are played, so attempt_count must already be
                 // the number of the answer about to be given.
                 std::string line = run + std::to_string(d.attempt_count) + ";" + task_of(d) + ";";
                 switch (answers) {
                 // The comma operator runs left to right, so `keys` is set before text_of reads
                 // it. In the third case the 150 s are written as 99000 ms, yet the clock moves on
                 // by all of them: 2.5 + 3.46 + 150 = 155.96 s, which is where the start of the
                 // second run comes from.
                 case 1: keys = answer_wrong(d, 2.5), line += text_of(keys) + ";0;2500"; break;
                 case 2: keys = answer_right(d, 3.46), line += text_of(keys) + ";1;3460"; break;
                 case 3: keys = answer_right(d, 150), line += text_of(keys) + ";1;99000"; break;
                 case 4: keys = answer_right(d, 0), line += text_of(keys) + ";1;0"; break;
                 default: return Keys{{kKeyEsc, 1}};  // leaves the entry: no answer, no line
                 }
                 expected += line + "\n";
                 return keys;
             },
         .prompt =
             [&](const DrillState&) {
                 // Escape after the third answer ends the M1 run, and control passes to
                 // `elsewhere`. After any other answer Enter goes on to the next task.
                 if (answers == 3) return Keys{{kKeyEsc}};
                 return Keys{{kKeyEnter}};
             },
         .elsewhere = [&](const DrillState&) -> Keys {
             // Raising `runs` here also switches the run and set that `answer` expects, so it has
             // to happen before the first T1 task. The second time round the script ends.
             if (++runs == 1) return {{key_char('2')}, {key_char('1')}};
             return Keys{script_end()};
         }});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(answers, 5);
    EXPECT_EQ(h.file("ZOLM-VERLAUF.CSV"), expected);
    EXPECT_EQ(history_report(history), "");
}

// Checks history_line alone, without a drill. The set name is copied as given, blanks in the task
// are dropped, a colon becomes " / ", and `right` becomes 1 or 0.
TEST(History, LinesNameTheTaskAsPutUpAndTheCappedTimeInMilliseconds) {
    struct Case {
        const char* text;
        const char* set;
        float time;
        const char* typed;
        bool right;
        const char* line;
    };
    // Milliseconds are cut, not rounded: 3.4609375 s is 3460.9375 ms and must give 3460. The float
    // 0.01f lies just below 0.01, so cutting its exact product, about 9.9999998, would give 9; the
    // expected 10 guards against that.
    const Case cases[] = {
        {" 6 x  4", "M3", 3.4609375f, "24", true, "R;M3;7;6x4;24;1;3460\n"},
        {" 4 x  6", "M4", 0.01f, "25", false, "R;M4;7;4x6;25;0;10\n"},
        {"24 :  6", "T3", 99.0f, "4", true, "R;T3;7;24 / 6;4;1;99000\n"},
        {" 4 :  2", "T1", 0.0f, "3", false, "R;T1;7;4 / 2;3;0;0\n"},
        {" 9 x  3", "U", 1.5f, "27", true, "R;U;7;9x3;27;1;1500\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        History h;
        // The last field of the time, 99, must leave no trace: the run is named by its whole
        // seconds and is not rounded up to 14:05:08.
        history_start_run(&h, LocalTime{2026, 12, 23, 14, 5, 7, 99}, c.set);
        EXPECT_EQ(h.run, "2026-12-23T14:05:07");
        // The run's name is replaced by a short one to keep the table readable; history_line takes
        // it from the History, not from the entry.
        h.run = "R";
        EXPECT_EQ(history_line(h, {7, c.text, c.typed, c.right, c.time}), c.line);
    }
}

// Record what the screens and the results file are after the same runs,
// with `history` kept or not (null).
struct Observed {
    std::vector<std::string> screens;
    std::string results;
};

// Plays one fixed run: wrong, right and wrong answers, then Escape at the fourth task, so three
// answers are judged. Keys and times are the same on each call, so a difference between two
// results can come only from `history` or from what `prepare` did to the folder.
Observed observe_runs(History* history, const std::function<void(const Harness&)>& prepare) {
    Harness h;
    prepare(h);
    // Set before the run starts, as are `prepare` and the recording of screens, so that the first
    // answer and the first screen are already covered.
    h.program->history = history;
    h.platform.record = true;
    h.keys({key_char('1'), key_char('1')});
    int answers = 0;
    pupil_install(h, {.answer =
                          [&](const DrillState& d) {
                              if (++answers == 4) return Keys{{kKeyEsc, 2}};
                              return answers % 2 ? answer_wrong(d, 1.5) : answer_right(d, 2.25);
                          },
                      .elsewhere = [&](const DrillState&) { return Keys{script_end()}; }});
    h.run();
    Observed o;
    for (const Screen& s : h.platform.shown) {
        std::string text;
        for (int row = 1; row <= kRows; ++row) text += screen_row_bytes(s, row) + "\n";
        o.screens.push_back(text);
    }
    o.results = h.file("ZOLM.TXT");
    return o;
}

// Compares three identical runs: no history, a history that is kept, and one that cannot be
// written because a directory has its name.
TEST(History, KeepingItOrFailingToChangesNoScreenAndNoResultsFile) {
    const auto nothing = [](const Harness&) {};
    const Observed without = observe_runs(nullptr, nothing);
    // Without these two checks the comparisons below could pass by comparing nothing with nothing.
    ASSERT_FALSE(without.results.empty());
    ASSERT_GT(without.screens.size(), 5U);

    History kept;
    const Observed with = observe_runs(&kept, nothing);
    EXPECT_EQ(with.screens, without.screens);
    EXPECT_EQ(with.results, without.results);
    EXPECT_EQ(kept.lost, 0);

    History refused;
    const Observed failing = observe_runs(&refused, [](const Harness& h) {
        std::filesystem::create_directory(h.dir / "ZOLM-VERLAUF.CSV");
    });
    EXPECT_EQ(failing.screens, without.screens);
    EXPECT_EQ(failing.results, without.results);
    // Each of the three judged answers counts as lost. One failure does not end the counting for
    // the rest of the run.
    EXPECT_EQ(refused.lost, 3);
    EXPECT_EQ(history_report(refused),
              "zolm: Der Verlauf ZOLM-VERLAUF.CSV konnte nicht geschrieben werden: es ist ein "
              "Verzeichnis (3 Antworten fehlen darin)");
}

// One answer recorded into the history at `path`.
void record_one(History& h, const std::string& path) {
    // Each call starts the same run again and records the same answer number 1, so a repeated call
    // appends the same bytes once more. `lost` and `failure` are not reset here, which lets tests
    // call this twice on one History and check what adds up.
    h.path = path;
    history_start_run(&h, LocalTime{2026, 12, 23, 14, 5, 7, 0}, "M1");
    history_record(&h, {1, " 2 x  2", "4", true, 1.5f});
}

// What record_one must append: " 2 x  2" without its blanks and 1.5 s as 1500. Its first 10 bytes
// are "2026-12-23", the piece that the tests of half-written lines expect to find.
const std::string kLine = "2026-12-23T14:05:07;M1;1;2x2;4;1;1500\n";

class HistoryFile : public FileTest {};

// The note at the program's end: answers lost, a damaged stretch a
// practice round's reading met, or both in one line.
TEST(History, TheNoteAtTheEndTellsLostAnswersAndADamagedStretch) {
    const std::string damage = "in Zeile 7: 4097 Bytes ab Byte 300 sind keine Zeilen";
    struct Case {
        long lost;
        std::string damage;
        std::string note;
    };
    // The four cases are the combinations of lost or not and damaged or not. One lost answer takes
    // the singular "Antwort fehlt", two the plural "Antworten fehlen", and when both parts are
    // told the second says "Er" instead of naming the file again.
    const Case cases[] = {
        {0, "", ""},
        {1, "",
         "zolm: Der Verlauf h.csv konnte nicht geschrieben werden: es ist voll (1 Antwort fehlt "
         "darin)"},
        {0, damage, "zolm: Der Verlauf h.csv enthält eine beschädigte Stelle " + damage},
        {2, damage,
         "zolm: Der Verlauf h.csv konnte nicht geschrieben werden: es ist voll (2 Antworten fehlen "
         "darin). Er enthält eine beschädigte Stelle " +
             damage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        History h;
        h.path = "h.csv";
        h.lost = c.lost;
        h.failure = c.lost != 0 ? "es ist voll" : "";
        h.damage = c.damage;
        EXPECT_EQ(history_report(h), c.note);
    }
}

// What is already in the file must stay byte for byte. The line "x" shows that lines below the
// header need not be answers for the file to be accepted, and a header ended by 13 10 is accepted
// while the new line still ends in 10 alone. A last line without an end first gets one, so the new
// answer does not run into it.
TEST_F(HistoryFile, ExistingHistoriesAreAppendedTo) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"new file", "", kHeader + kLine},
        {"header only", kHeader, kHeader + kLine},
        {"earlier lines", kHeader + kLine, kHeader + kLine + kLine},
        {"lines ended by 13 10", "lauf;reihe;nr;aufgabe;antwort;richtig;ms\r\nx\r\n",
         "lauf;reihe;nr;aufgabe;antwort;richtig;ms\r\nx\r\n" + kLine},
        {"last line cut short", kHeader + "2026-12-23T14:05:07;M1;1;2x2;4;1;15",
         kHeader + "2026-12-23T14:05:07;M1;1;2x2;4;1;15\n" + kLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path("h.csv"));
        // An empty `before` means that no file is there, so the first case tests that the history
        // is created with its header.
        if (!c.before.empty()) put("h.csv", c.before);
        History h;
        record_one(h, path("h.csv"));
        EXPECT_EQ(contents("h.csv"), c.after);
        EXPECT_EQ(h.lost, 0) << h.failure;
    }
}

// Put `bytes` into the file `name`.
void put_file(const std::filesystem::path& name, const std::string& bytes) {
    // The stream is a temporary, so it is closed and its bytes are written by the end of this
    // statement, before the test goes on to append.
    std::ofstream(name, std::ios::binary) << bytes;
}

// A first answer killed before its hidden file took the history's name
// leaves that file behind: the first answer of the next program run
// removes it by the rule of the results file's hidden files (this
// machine's after a day, an older version's after a week, another
// machine's never).
TEST_F(HistoryFile, HiddenFilesAKilledFirstAnswerLeftGoAtTheNextRun) {
    constexpr long kDay = 24L * 60 * 60;
    const std::string ours = ".h.csv." + file_host_tag() + "-4711-";
    // The foreign tag must differ from this machine's. Should this machine's tag happen to be
    // 0badc0de, the other one is taken.
    const std::string theirs = std::string(".h.csv.") +
                               (file_host_tag() == "0badc0de" ? "0badc0df" : "0badc0de") + "-4711-";
    // Ages lie on both sides of each limit. With this machine's tag, two days goes and 60 seconds
    // stays; without a tag, eight days goes and two days stays; with the foreign tag even 30 days
    // stays.
    const std::pair<std::string, long> left[] = {
        {ours + "0", 2 * kDay},      {ours + "1", 60},
        {theirs + "0", 30 * kDay},   {".h.csv.4711-0", 8 * kDay},
        {".h.csv.4711-1", 2 * kDay},
    };
    std::set<std::string> kept = {"h.csv", ours + "1", theirs + "0", ".h.csv.4711-1"};
    for (const auto& [name, age] : left) {
        put(name, kHeader + kLine);
        // The files have just been made, so both their access and modification times are set back
        // to give them their age.
        const timespec times[2] = {{::time(nullptr) - age, 0}, {::time(nullptr) - age, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    }
    FaultFileLayer layer;
    History h;
    h.files = &layer;
    record_one(h, path("h.csv"));
    EXPECT_EQ(contents("h.csv"), kHeader + kLine);
    EXPECT_EQ(entries(), kept);
    EXPECT_EQ(layer.count(FileCall::append), 1);
}

// Each case puts something at the history's name that must not be appended to, then records twice.
// Both answers must be lost, and neither the file nor a link's target may change.
TEST_F(HistoryFile, RefusedFilesStayAsTheyWere) {
    using Dir = const std::filesystem::path&;
    struct Case {
        const char* name;
        std::function<void(Dir)> prepare;
        const char* reason;
    };
    const Case cases[] = {
        {"link to a file",
         [](Dir d) {
             put_file(d / "target.csv", kHeader);
             std::filesystem::create_symlink(d / "target.csv", d / "h.csv");
         },
         "die Datei ist ein symbolischer Link"},
        {"dangling link",
         [](Dir d) { std::filesystem::create_symlink(d / "target.csv", d / "h.csv"); },
         "die Datei ist ein symbolischer Link"},
        {"directory", [](Dir d) { std::filesystem::create_directory(d / "h.csv"); },
         "es ist ein Verzeichnis"},
        {"named pipe without a reader",
         [](Dir d) { ASSERT_EQ(::mkfifo((d / "h.csv").c_str(), 0600), 0); },
         "es ist keine gewöhnliche Datei"},
        {"other header", [](Dir d) { put_file(d / "h.csv", "datum;aufgabe;zeit\n1;2;3\n"); },
         "die erste Zeile ist nicht die Kopfzeile \"lauf;reihe;nr;aufgabe;antwort;richtig;ms\"; "
         "die Datei bleibt unverändert"},
        {"header with a field more",
         [](Dir d) { put_file(d / "h.csv", "lauf;reihe;nr;aufgabe;antwort;richtig;ms;x\n"); },
         "die erste Zeile ist nicht die Kopfzeile"},
        {"binary file",
         [](Dir d) {
             // The length 7 is needed because the bytes contain zeros, at the first of which a
             // plain literal would end. The literal is split after \x7f since the E that follows
             // would be read as another hex digit.
             put_file(d / "h.csv", std::string("\x7f"
                                               "ELF\0\0\x01",
                                               7));
         },
         "die erste Zeile ist nicht die Kopfzeile"},
        {"missing directory", [](Dir) {}, "das Verzeichnis gibt es nicht"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may have left a directory here, hence remove_all. On a link it removes the link
        // and not its target, so target.csv is removed on its own.
        std::filesystem::remove_all(path("h.csv"));
        std::filesystem::remove_all(path("target.csv"));
        c.prepare(dir_);
        const bool missing_directory = std::string(c.name) == "missing directory";
        const std::string name = missing_directory ? path("nowhere/h.csv") : path("h.csv");
        // A named pipe is not opened here: that would wait for a writer.
        const auto regular = [&] {
            // symlink_status does not follow links, so a link to a file does not count as regular;
            // its target is compared separately through target_before.
            return std::filesystem::is_regular_file(std::filesystem::symlink_status(path("h.csv")));
        };
        const std::string before = regular() ? contents("h.csv") : "";
        const std::string target_before = contents("target.csv");
        History h;
        record_one(h, name);
        record_one(h, name);
        EXPECT_EQ(h.lost, 2);
        // The reason is compared only as a beginning, so cases may give a shortened text, as the
        // two after "other header" do.
        EXPECT_EQ(h.failure.rfind(c.reason, 0), 0U) << h.failure;
        EXPECT_EQ(regular() ? contents("h.csv") : "", before);
        EXPECT_EQ(contents("target.csv"), target_before);
        EXPECT_FALSE(std::filesystem::exists(path("nowhere")));
    }
}

TEST_F(HistoryFile, FullAndReadOnlyMediaLoseTheAnswerAndSaySo) {
    struct Case {
        const char* name;
        const char* options;
        bool read_only;
        const char* reason;
    };
    const Case cases[] = {
        {"read-only medium", "size=64k", true, "der Datenträger ist schreibgeschützt"},
        {"full medium", "size=4k", false, "der Datenträger ist voll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = path("h.csv");
        const auto fill = [&] {
            if (c.read_only) return true;
            // A full medium: the header fits, the answer does not.
            std::ofstream out(path("filler"), std::ios::binary);
            out << std::string(4096 - kHeader.size(), 'x');
            return static_cast<bool>(out.flush());
        };
        // Each check returns its own number, so a failing EXPECT_EQ at the end shows which one it
        // was. A refused mount skips the test, and a failed setup is kept apart from a failed
        // check.
        const int result =
            run_on_private_medium(dir_.string(), {c.options, fill, c.read_only}, [&] {
                History h;
                record_one(h, name);
                if (h.lost != 1) return 1;
                if (h.failure != c.reason) return 2;
                if (history_report(h) != "zolm: Der Verlauf " + name +
                                             " konnte nicht geschrieben werden: " + c.reason +
                                             " (1 Antwort fehlt darin)")
                    return 3;
                return 0;
            });
        if (private_mount_refused(result)) GTEST_SKIP() << "no private mount";
        ASSERT_NE(result, setup_failed);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(HistoryFile, AMediumFullInTheMiddleOfALineSaysSoAndTheNextAnswerStartsALine) {
    const std::string name = path("h.csv");
    // The history fills its first page but for 10 bytes, the filler the
    // medium's other page: an answer's first 10 bytes fit, the rest do not.
    const std::string before = kHeader + std::string(4096 - 10 - kHeader.size() - 1, 'x') + "\n";
    // `before` is 4096 - 10 = 4086 bytes long, its final line end included. With the filler on the
    // other 4096 of the 8k, only the first 10 bytes of the answer find room.
    const int result = run_on_private_medium(
        dir_.string(),
        {"size=8k",
         [&] {
             std::ofstream(path("filler"), std::ios::binary) << std::string(4096, 'f');
             std::ofstream out(name, std::ios::binary);
             out << before;
             return static_cast<bool>(out.flush());
         }},
        [&] {
            History h;
            record_one(h, name);
            if (h.lost != 1) return 1;
            if (h.failure != "der Datenträger ist voll") return 2;
            // What reached the file stays: another program may have appended since.
            if (contents("h.csv") != before + kLine.substr(0, 10)) return 3;
            // Removing the filler frees space for the next answer. `lost` must then stay at 1, and
            // the new line must follow a line end of its own because the piece "2026-12-23" has
            // none.
            std::filesystem::remove(path("filler"));
            record_one(h, name);
            if (h.lost != 1) return 4;
            if (contents("h.csv") != before + kLine.substr(0, 10) + "\n" + kLine) return 5;
            return 0;
        });
    if (private_mount_refused(result)) GTEST_SKIP() << "no private mount";
    ASSERT_NE(result, setup_failed);
    EXPECT_EQ(result, 0);
}

// The history written through the fault double over the real files.
class HistoryFaults : public FileTest {
protected:
    // `h` keeps a pointer to `layer`. Members are destroyed in reverse order, so declaring `layer`
    // first lets it outlive `h`.
    FaultFileLayer layer;
    History h;
    void SetUp() override {
        FileTest::SetUp();
        h.files = &layer;
    }
};

// Header and line reach the file through a single append call, for the new file as for the
// existing one. Separate calls to look and then to write would leave a gap in which another
// program could change the file.
TEST_F(HistoryFaults, EachAnswerIsOneAppendThroughTheFileLayer) {
    for (int answer = 0; answer < 3; ++answer) record_one(h, path("h.csv"));
    EXPECT_EQ(contents("h.csv"), kHeader + kLine + kLine + kLine);
    EXPECT_EQ(layer.count(FileCall::append), 3);
    for (const FileCall other : {FileCall::inspect, FileCall::create_new, FileCall::open_read,
                                 FileCall::write, FileCall::read, FileCall::replace})
        EXPECT_EQ(layer.count(other), 0) << static_cast<int>(other);
}

TEST_F(HistoryFaults, FailedAppendsLoseTheirAnswerAndTheFirstReasonIsTold) {
    struct Case {
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {EIO, "Ein-/Ausgabefehler des Datenträgers"},
        {EROFS, "der Datenträger ist schreibgeschützt"},
        {EACCES, "der Zugriff ist nicht erlaubt"},
        {EFBIG, "die Datei ist zu groß"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        put("h.csv", kHeader);
        // A fresh History clears the count and the reason of the case before, but also its file
        // layer, which has to be set again.
        h = History{};
        h.files = &layer;
        // The failure applies to one append only: the first answer is lost, the second is written,
        // the third fails with ENOSPC. The report must count 2 and still give the first reason,
        // not the full medium.
        layer.fail_next[FileCall::append] = c.error;
        record_one(h, path("h.csv"));
        record_one(h, path("h.csv"));
        layer.fail_next[FileCall::append] = ENOSPC;
        record_one(h, path("h.csv"));
        EXPECT_EQ(contents("h.csv"), kHeader + kLine);
        EXPECT_EQ(history_report(h), "zolm: Der Verlauf " + path("h.csv") +
                                         " konnte nicht geschrieben werden: " + c.reason +
                                         " (2 Antworten fehlen darin)");
    }
}

TEST_F(HistoryFaults, ALineTheMediumTookInPartSaysSoAndTheNextAnswerStartsALine) {
    put("h.csv", kHeader);
    // The layer lets only 10 bytes through, so the answer counts as lost although "2026-12-23"
    // stays in the file. Once the limit is lifted, the next answer first ends that piece and then
    // writes its own line.
    layer.write_limit = 10;
    record_one(h, path("h.csv"));
    EXPECT_EQ(h.lost, 1);
    EXPECT_EQ(h.failure, "die Zeile wurde nur zum Teil geschrieben");
    EXPECT_EQ(contents("h.csv"), kHeader + kLine.substr(0, 10));
    layer.write_limit.reset();
    record_one(h, path("h.csv"));
    EXPECT_EQ(h.lost, 1);
    EXPECT_EQ(contents("h.csv"), kHeader + kLine.substr(0, 10) + "\n" + kLine);
}

// Creating the file happens once per name, so each round uses a new name and lets six processes
// race for it. Every writer must succeed, and the file must hold one header and six lines; as the
// lines are all alike, their order does not matter.
TEST_F(HistoryFile, FirstAnswersAtTheSameMomentWriteOneHeader) {
    constexpr int kRounds = 40;
    constexpr int kWriters = 6;
    for (int round = 0; round < kRounds; ++round) {
        const std::string name = path("h" + std::to_string(round) + ".csv");
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> writers;
        for (int w = 0; w < kWriters; ++w) {
            // Flushing first keeps the child from inheriting a copy of output that is still
            // unwritten.
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(start[1]);
                // The read returns only when every copy of the pipe's writing end is closed. That
                // is why each child closes its own copy before it waits, and why the parent closes
                // its copy only after the last fork.
                char go = 0;
                // All writers go at once, when the pipe is closed.
                [[maybe_unused]] const ssize_t got = ::read(start[0], &go, 1);
                History h;
                record_one(h, name);
                ::_exit(h.lost == 0 ? 0 : 1);
            }
            writers.push_back(pid);
        }
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t pid : writers) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::string expected = kHeader;
        for (int w = 0; w < kWriters; ++w) expected += kLine;
        ASSERT_EQ(contents("h" + std::to_string(round) + ".csv"), expected) << "round " << round;
    }
    // A first answer is prepared in a hidden file. Writers that lost the race must have removed
    // theirs, so no name beginning with a dot may remain.
    for (const std::string& entry : entries())
        EXPECT_EQ(entry.rfind('.', 0), std::string::npos) << "left behind: " << entry;
}

}  // namespace
}  // namespace zolm::test
