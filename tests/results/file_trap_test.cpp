// The file error trap around the results file writer: a write-protected
// medium is reported and the run goes on; every other error ends the
// program with its report. Real faults where the machine can make them
// (a directory of that name, a read-only or full tmpfs in a private mount
// namespace), injected ones for the rest.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "control/program.hpp"
#include "grid/cp437.hpp"
#include "harness/drill_pupil.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/golden.hpp"
#include "harness/grid_text.hpp"
#include "harness/private_medium.hpp"
#include "results/write_protected.hpp"

namespace zolm::test {
namespace {

// Columns 3 to 59 of row 24 after the message has scrolled the screen up.
const std::string kProtected = cp437(std::string(23, ' ') + "Datenträger ist schreibgeschützt !");

// True when `s` shows the write-protection message.
bool shows_protected(const Screen& s) {
    return screen_row_bytes(s, 24).substr(2, 57) == kProtected;
}

std::string report_row(int number) {
    return golden_row({{1, "Nicht abgefangener Fehler: Nr.: " + std::to_string(number) +
                               " ;   bitte melden ..."}});
}

// A key at the write-protection message; the end of the script elsewhere.
std::function<Keys(const DrillState&)> key_at_message(Harness& h) {
    return [&h](const DrillState&) -> Keys {
        if (shows_protected(h.program->console.screen)) return {{key_char('x')}};
        return Keys{script_end()};
    };
}

// Multiplication set 1: the first task answered right, then ESC at the
// after-task prompt, which writes the results file.
void abort_after_one_right(Harness& h) {
    h.platform.record = true;
    h.keys({key_char('1'), key_char('1')});
    pupil_install(h, Pupil{.answer = [](const DrillState& d) { return answer_right(d, 2); },
                           .prompt = [](const DrillState&) { return Keys{{kKeyEsc}}; },
                           .elsewhere = key_at_message(h)});
}

// How many key waits showed the write-protection message on row 24.
int protected_messages(const Harness& h) {
    int count = 0;
    for (const Screen& s : h.platform.shown) {
        if (!shows_protected(s)) continue;
        ++count;
        for (int c = 3; c <= 59; ++c) EXPECT_EQ(screen_cell(s, 24, c).fg, kLightBlue) << c;
    }
    return count;
}

struct InjectedCase {
    const char* name;
    bool existing_file;
    std::function<void(FaultFileLayer&)> fault;
    int messages;  // write-protection messages; 0 when the program ends instead
    int report;    // the error number of the report, when it ends
};

TEST(WriterTrap, InjectedFaults) {
    const std::vector<InjectedCase> cases = {
        {"open of an existing file on a protected medium", true,
         [](FaultFileLayer& l) { l.fail_every[FileCall::create_new] = EROFS; }, 1, 0},
        {"a locked file at the open", true,
         [](FaultFileLayer& l) { l.fail_every[FileCall::inspect] = EAGAIN; }, 1, 0},
        // The file is longer than one block; after the first refused
        // write-out the new file is known to be incomplete and no more goes
        // out.
        {"every write-out refused", false,
         [](FaultFileLayer& l) { l.fail_every[FileCall::write] = EROFS; }, 1, 0},
        {"the sync refused", false, [](FaultFileLayer& l) { l.fail_every[FileCall::sync] = EROFS; },
         1, 0},
        {"the close refused", false,
         [](FaultFileLayer& l) { l.fail_every[FileCall::close] = EROFS; }, 1, 0},
        {"the replace refused", false,
         [](FaultFileLayer& l) { l.fail_every[FileCall::replace] = EROFS; }, 1, 0},
        {"an input/output error at a write-out", false,
         [](FaultFileLayer& l) { l.fail_every[FileCall::write] = EIO; }, 0, 57},
        {"no space at a write-out", false,
         [](FaultFileLayer& l) { l.fail_every[FileCall::write] = ENOSPC; }, 0, 61},
        {"too many open files at the create", false,
         [](FaultFileLayer& l) { l.fail_every[FileCall::create_new] = EMFILE; }, 0, 67},
    };
    for (const InjectedCase& c : cases) {
        FaultFileLayer layer;
        Harness h(&layer);
        if (c.existing_file) h.write_file("ZOLM.TXT", "alt\r\n");
        c.fault(layer);
        abort_after_one_right(h);
        const bool ended = h.run();
        EXPECT_EQ(protected_messages(h), c.messages) << c.name;
        if (c.report == 0) {
            // Reported, then the run went on to the main menu.
            EXPECT_FALSE(ended) << c.name << ": " << h.end.report;
            EXPECT_EQ(h.row(4), golden_row({{8, "ZOLM"}})) << c.name;
            // The old file, or none, and nothing left beside it.
            EXPECT_EQ(h.file("ZOLM.TXT"), c.existing_file ? "alt\r\n" : "") << c.name;
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.dir),
                                    std::filesystem::directory_iterator()),
                      c.existing_file ? 1 : 0)
                << c.name;
        } else {
            ASSERT_TRUE(ended) << c.name;
            EXPECT_EQ(h.end.status, 1) << c.name;
            EXPECT_EQ(h.row(1), report_row(c.report)) << c.name;
            EXPECT_NE(h.end.report.find(std::to_string(c.report)), std::string::npos) << c.name;
        }
    }
}

TEST(WriterTrap, FailedOpenClearsTheScreenAndTheWriterReturns) {
    // At the end of a complete run the caller waits for ESC after the
    // writer: the screen it waits on is the cleared light grey on black.
    FaultFileLayer layer;
    layer.fail_every[FileCall::create_new] = EROFS;
    Harness h(&layer);
    h.write_file("ZOLM.TXT", "alt\r\n");
    h.platform.record = true;
    h.keys({key_char('1'), key_char('1')});
    Screen at_summary;
    pupil_install(h, Pupil{.answer = [](const DrillState& d) { return answer_right(d, 1); },
                           .summary =
                               [&](const DrillState&) {
                                   at_summary = h.program->console.screen;
                                   return Keys{{kKeyEsc}};
                               },
                           .elsewhere = key_at_message(h)});
    EXPECT_FALSE(h.run());
    EXPECT_EQ(protected_messages(h), 1);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
            ASSERT_EQ(screen_cell(at_summary, r, c), (Cell{' ', kLightGrey, kBlack}))
                << r << "," << c;
    EXPECT_EQ(h.file("ZOLM.TXT"), "alt\r\n");
    EXPECT_EQ(h.row(4), golden_row({{8, "ZOLM"}}));
}

TEST(WriterTrap, AfterA70AtTheCloseTheNextSaveWorks) {
    FaultFileLayer layer;
    layer.fail_every[FileCall::close] = EROFS;
    Harness h(&layer);
    h.write_file("ZOLM.TXT", "alt\r\n");
    h.platform.record = true;
    h.keys({key_char('1'), key_char('1')});
    int menus = 0;
    pupil_install(h, Pupil{.answer = [](const DrillState& d) { return answer_right(d, 2); },
                           .prompt = [](const DrillState&) { return Keys{{kKeyEsc}}; },
                           .elsewhere = [&](const DrillState&) -> Keys {
                               if (shows_protected(h.program->console.screen)) {
                                   EXPECT_EQ(h.file("ZOLM.TXT"), "alt\r\n");
                                   layer.fail_every.erase(FileCall::close);
                                   return {{key_char('x')}};
                               }
                               if (++menus == 1) return {{key_char('1')}, {key_char('1')}};
                               return Keys{script_end()};
                           }});
    EXPECT_FALSE(h.run()) << h.end.report;
    EXPECT_EQ(protected_messages(h), 1);
    EXPECT_EQ(menus, 2);
    const std::string file = h.file("ZOLM.TXT");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 38) << "the second save";
    EXPECT_EQ(h.row(4), golden_row({{8, "ZOLM"}}));
}

// Two 70s in one file routine, then one in the next: the routine's first
// message waits for a key typed after it appeared, and says so in red; keys
// typed before stay for whoever reads keys next. Other numbers are the
// routine's to return, and put nothing on the screen.
TEST(WriterTrap, TheMessageWaitsForANewKeyOncePerFileRoutine) {
    Harness h;
    Program& p = *h.program;
    h.platform.record = true;
    h.typed_ahead(key_char('E')).key(key_char('x')).key(key_char('y'));
    screen_set_colour(p.console.screen, kBlack, kLightGrey);
    screen_clear(p.console.screen);
    const std::string clear = h.screen_text();
    ProtectedReports routine;

    EXPECT_EQ(results_go_on(p.console, routine, 0), 0) << "a step that went through";
    EXPECT_EQ(results_go_on(p.console, routine, 61), 61) << "ends the routine";
    EXPECT_EQ(results_go_on(p.console, routine, 53), 53) << "ends the routine";
    EXPECT_EQ(h.platform.waits, 0);
    EXPECT_EQ(h.screen_text(), clear);
    EXPECT_EQ(results_go_on(p.console, routine, 70), 0) << "the step failed; the routine goes on";
    ASSERT_EQ(h.platform.shown.size(), 1u);
    const Screen& shown = h.platform.shown[0];
    EXPECT_EQ(cp437_to_utf8(screen_row_bytes(shown, 25)), golden_row({{26, "Taste drücken..."}}));
    for (int c = 26; c <= 41; ++c) EXPECT_EQ(screen_cell(shown, 25, c).fg, kRed) << c;
    EXPECT_EQ(h.row(25), golden_row({})) << "the prompt goes with the key";
    EXPECT_EQ(p.console.screen.row, 25);
    EXPECT_EQ(p.console.screen.column, 24);
    EXPECT_EQ(p.console.screen.fg, kLightBlue);
    EXPECT_EQ(results_go_on(p.console, routine, 70), 0);
    EXPECT_EQ(h.platform.waits, 1) << "the second 70 of the routine does not wait";
    EXPECT_TRUE(shows_protected(p.console.screen));

    ProtectedReports next_routine;
    EXPECT_EQ(results_go_on(p.console, next_routine, 70), 0);
    EXPECT_EQ(h.platform.waits, 2);
    ASSERT_EQ(h.platform.keys.size(), 1u);
    EXPECT_EQ(h.platform.keys.front().key, key_char('E')) << "the key typed ahead is still queued";
}

TEST(WriterTrap, ADirectoryNamedLikeTheFileEndsTheProgramWithReport75) {
    Harness h;
    ASSERT_EQ(mkdir((h.dir / "ZOLM.TXT").c_str(), 0755), 0);
    abort_after_one_right(h);
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.end.status, 1);
    EXPECT_EQ(h.row(1), report_row(75));
    EXPECT_EQ(h.fg(1, 1, 1), "0");
}

TEST(WriterTrap, ARunWithoutARightAnswerTouchesNoFile) {
    FaultFileLayer layer;
    // Any file call would end the program with a report.
    for (const FileCall call : {FileCall::inspect, FileCall::create_new, FileCall::open_read})
        layer.fail_every[call] = EIO;
    Harness h(&layer);
    h.write_file("ZOLM.TXT", "alt\r\n");
    h.keys({key_char('1'), key_char('1'), kKeyEsc});
    EXPECT_FALSE(h.run()) << h.end.report;
    EXPECT_EQ(h.row(4), golden_row({{8, "ZOLM"}}));
    EXPECT_EQ(h.file("ZOLM.TXT"), "alt\r\n");
}

// Run `body` over a harness whose scratch directory is a private tmpfs
// (`medium`); 0 when it passed.
int in_private_tmpfs(const PrivateMedium& medium, const std::function<bool(Harness&)>& body) {
    Harness h;
    return run_on_private_medium(h.dir.string(), medium, [&] { return body(h) ? 0 : 1; });
}

TEST(WriterTrap, AReadOnlyMediumIsReportedAndTheProgramGoesOn) {
    const int result = in_private_tmpfs({"size=64k", nullptr, true}, [](Harness& h) {
        abort_after_one_right(h);
        const bool ended = h.run();
        const bool ok = !ended && protected_messages(h) == 1 &&
                        h.row(4) == golden_row({{8, "ZOLM"}}) &&
                        !std::filesystem::exists("ZOLM.TXT");
        if (!ok) fprintf(stderr, "%s", h.screen_text().c_str());
        return ok;
    });
    if (private_mount_refused(result)) GTEST_SKIP() << "no private mount namespace with tmpfs here";
    EXPECT_EQ(result, 0);
}

TEST(WriterTrap, AFullMediumEndsTheProgramWithReport61) {
    const auto fill = [] {
        // Take every block of the medium.
        const int fd = open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {}
        while (write(fd, "x", 1) > 0) {}
        close(fd);
        return true;
    };
    const int result = in_private_tmpfs({"size=64k", fill, false}, [](Harness& h) {
        abort_after_one_right(h);
        const bool ok = h.run() && h.end.status == 1 && h.row(1) == report_row(61);
        if (!ok) fprintf(stderr, "%s", h.screen_text().c_str());
        return ok;
    });
    if (private_mount_refused(result)) GTEST_SKIP() << "no private mount namespace with tmpfs here";
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace zolm::test
