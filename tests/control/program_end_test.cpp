// The end of the program as a key wait brings it (an ending signal): every
// wait outside a drill run ends the program there and then, with 128 plus
// the signal, no key wait after it, nothing drawn over the screen it came
// at, and the results file as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "harness/drill_pupil.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/grid_text.hpp"
#include "harness/scripted_platform.hpp"

namespace zolm::test {
namespace {

const std::string kOld = "\xFF\xFF\xFF alt\r\n";

// A results file of `n` lines.
std::string lines(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += kOld;
    return out;
}

struct EndCase {
    const char* name;
    std::initializer_list<Key> keys;  // the keys before the signal
    const char* file;                 // the results file before; nullptr for none
    int signal;
};

// The rows of `s`, as bytes.
std::vector<std::string> rows(const Screen& s) {
    std::vector<std::string> out;
    for (int r = 1; r <= kRows; ++r) out.push_back(screen_row_bytes(s, r));
    return out;
}

// The names of the files in the scratch folder.
std::set<std::string> entries(const Harness& h) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(h.dir))
        names.insert(e.path().filename().string());
    return names;
}

TEST(ProgramEnd, EveryWaitOutsideARunEndsThereWithTheSignal) {
    const std::string short_file = lines(3);
    const std::string long_file = lines(30);
    const EndCase cases[] = {
        {"main menu", {}, short_file.c_str(), SIGTERM},
        {"multiplication sub-menu", {key_char('1')}, short_file.c_str(), SIGINT},
        {"division sub-menu", {key_char('2')}, short_file.c_str(), SIGHUP},
        {"info page 1", {key_char('0')}, short_file.c_str(), SIGQUIT},
        {"info page 4",
         {key_char('0'), key_char('x'), key_char('x'), key_char('x')},
         short_file.c_str(),
         SIGTERM},
        {"viewer's page prompt", {key_char('E')}, long_file.c_str(), SIGINT},
        {"viewer's keys", {key_char('E')}, short_file.c_str(), SIGHUP},
        {"viewer's keys, page 2", {key_char('E'), key_char('x')}, long_file.c_str(), SIGTERM},
        {"no results message", {key_char('E')}, nullptr, SIGINT},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.file != nullptr) h.write_file("ZOLM.TXT", c.file);
        h.platform.record = true;
        h.keys(c.keys);
        h.signal(c.signal, 1.0);
        EXPECT_TRUE(h.run());
        EXPECT_EQ(h.end.status, 128 + c.signal);
        EXPECT_EQ(h.end.report, "");
        EXPECT_EQ(h.platform.waits_after_end, 0);
        ASSERT_FALSE(h.platform.shown.empty());
        EXPECT_EQ(rows(h.platform.shown.back()), rows(h.program->console.screen));
        EXPECT_EQ(h.file("ZOLM.TXT"), c.file != nullptr ? c.file : "");
        EXPECT_EQ(entries(h).size(), c.file != nullptr ? 1u : 0u);
    }
}

// The end at the write-protection message of a results file being written:
// the writer does no more, the old file stays and no new one is left.
TEST(ProgramEnd, AtTheWriteProtectionMessageTheOldFileStays) {
    for (const FileCall call : {FileCall::create_new, FileCall::write, FileCall::close}) {
        SCOPED_TRACE(static_cast<int>(call));
        FaultFileLayer layer;
        Harness h(&layer);
        h.write_file("ZOLM.TXT", kOld);
        h.keys({key_char('1'), key_char('1')});
        int messages = 0;
        pupil_install(h, Pupil{.answer = [](const DrillState& d) { return answer_right(d, 2); },
                               .prompt =
                                   [&layer, call](const DrillState&) {
                                       layer.fail_every[call] = EROFS;
                                       return Keys{{kKeyEsc}};
                                   },
                               .elsewhere =
                                   [&messages](const DrillState&) {
                                       ++messages;
                                       return Keys{{{}, 0, SIGTERM}};
                                   }});
        EXPECT_TRUE(h.run());
        EXPECT_EQ(h.end.status, 128 + SIGTERM);
        EXPECT_EQ(messages, 1);
        EXPECT_EQ(h.platform.waits_after_end, 0);
        EXPECT_EQ(h.file("ZOLM.TXT"), kOld);
        EXPECT_EQ(entries(h), (std::set<std::string>{"ZOLM.TXT"}));
    }
}

// The run under way saved in the middle (the page hidden, closed or
// reloaded) is the file a hang-up at that wait saves; the run then goes on
// as if nothing had happened, to the same screens and the same file at its
// end. Before its first right answer nothing is written, as on a hang-up.
TEST(ProgramEnd, RunSoFarIsSavedAsAHangUpSavesItAndTheRunGoesOn) {
    enum class There { save, hang_up, nothing };
    struct Outcome {
        std::string at_there;  // ZOLM.TXT right after the wait `there`
        std::string at_end;
        std::vector<std::vector<std::string>> screens;
    };
    const auto run = [](int right_before, There there) {
        Harness h;
        h.platform.record = true;
        h.keys({key_char('1'), key_char('1')});
        Outcome out;
        int entries = 0;
        pupil_install(h, Pupil{.answer = [&](const DrillState& d) {
                          ++entries;
                          if (entries == right_before + 1) {
                              if (there == There::hang_up) return Keys{{{}, 0, SIGHUP}};
                              if (there == There::save) program_save_run_so_far(*h.program);
                              out.at_there = h.file("ZOLM.TXT");
                          }
                          if (entries > right_before + 2) return Keys{{kKeyEsc}};
                          return answer_right(d, 2);
                      }});
        h.run();
        if (there == There::hang_up) out.at_there = h.file("ZOLM.TXT");
        out.at_end = h.file("ZOLM.TXT");
        for (const Screen& screen : h.platform.shown) out.screens.push_back(rows(screen));
        return out;
    };
    for (const int right_before : {0, 2}) {
        SCOPED_TRACE(right_before);
        const Outcome saved = run(right_before, There::save);
        const Outcome hung_up = run(right_before, There::hang_up);
        const Outcome plain = run(right_before, There::nothing);
        EXPECT_EQ(saved.at_there, hung_up.at_there);
        EXPECT_EQ(saved.at_there.empty(), right_before == 0);
        EXPECT_EQ(plain.at_there, "");
        EXPECT_EQ(saved.at_end, plain.at_end);
        EXPECT_NE(saved.at_end, saved.at_there);
        EXPECT_EQ(saved.screens, plain.screens);
    }
}

// Outside a run there is no run to save: the file stays as the run's end left it.
TEST(ProgramEnd, NoRunUnderWayNothingIsSaved) {
    Harness h;
    h.keys({key_char('1'), key_char('1')});
    std::string after_run;
    std::string after_save;
    pupil_install(h, Pupil{.answer = [](const DrillState& d) { return answer_right(d, 2); },
                           .prompt = [](const DrillState&) { return Keys{{kKeyEsc}}; },
                           .elsewhere =
                               [&](const DrillState&) {
                                   after_run = h.file("ZOLM.TXT");
                                   h.platform.advance(60);
                                   program_save_run_so_far(*h.program);
                                   after_save = h.file("ZOLM.TXT");
                                   return Keys{script_end()};
                               }});
    h.run();
    EXPECT_NE(after_run, "");
    EXPECT_EQ(after_save, after_run);
}

// An error the grid notes (a place off the screen) ends the program at the
// next key wait, wherever it waits: status 1, the error's report alone on
// the screen, no wait after it, and a run it broke into is not saved.
TEST(ProgramEnd, AnErrorOfTheGridEndsTheProgramWithItsReport) {
    struct Case {
        const char* name;
        std::initializer_list<Key> keys;  // the keys before the error
        bool answered;                    // a task answered right before it
    };
    const Case cases[] = {
        {"main menu", {}, false},
        {"multiplication sub-menu", {key_char('1')}, false},
        {"info page", {key_char('0')}, false},
        {"viewer", {key_char('E')}, false},
        {"drill run after a right answer", {key_char('1'), key_char('1')}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.write_file("ZOLM.TXT", kOld);
        h.keys(c.keys);
        int errors = 0;
        const auto error = [&h, &errors] {
            ++errors;
            screen_locate(h.program->console.screen, 0, 1);
            return Keys{{key_char('x')}};
        };
        if (c.answered) {
            pupil_install(h, Pupil{.answer = [](const DrillState& d) { return answer_right(d, 2); },
                                   .prompt = [&error](const DrillState&) { return error(); }});
        } else {
            pupil_install(h, Pupil{.elsewhere = [&error](const DrillState&) { return error(); }});
        }
        EXPECT_TRUE(h.run());
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(h.end.status, 1);
        const std::string report = "Fehler 5: Unzulässiger Funktionsaufruf";
        EXPECT_EQ(h.end.report, report);
        EXPECT_EQ(h.row(1), report + std::string(80 - 38, ' '));
        for (int r = 2; r <= kRows; ++r) EXPECT_EQ(h.row(r), std::string(80, ' ')) << r;
        EXPECT_EQ(h.program->console.screen.error, 0);
        EXPECT_EQ(h.platform.waits_after_end, 0);
        EXPECT_EQ(h.file("ZOLM.TXT"), kOld);
    }
}

}  // namespace
}  // namespace zolm::test
