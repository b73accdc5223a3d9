// The results viewer: its pages, its page break, its keys, re-reading the
// file, and hand-edited or damaged files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "grid/cp437.hpp"
#include "harness/drill_pupil.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/golden.hpp"
#include "harness/grid_text.hpp"
#include "harness/scripted_platform.hpp"
#include "platform/interrupt.hpp"

namespace zolm::test {
namespace {

const std::string kPrefix = "\xFF\xFF\xFF";
const std::string kHelpUp = "    <Pfeil hoch>  : Seite 1 anzeigen";
const std::string kHelpEsc = "       < ESC>     : zum Start-Menü";

// A file of `n` lines as the writer makes them: prefix, text, 13 10.
std::string numbered_lines(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i) out += kPrefix + " Zeile " + std::to_string(i) + "\r\n";
    return out;
}

// How line `i` of numbered_lines shows: three empty cells (the glyph of
// 0xFF is a no-break space), then the text.
std::string shown_line(int i) {
    return golden_row({{1, "\u00A0\u00A0\u00A0 Zeile " + std::to_string(i)}});
}

std::string seite(int page) { return golden_row({{70, "Seite " + std::to_string(page)}}); }

void expect_help_rows(const Harness& h, int row) {
    EXPECT_EQ(h.row(row - 1), golden_row({}));
    EXPECT_EQ(h.row(row), golden_row({{1, kHelpUp}}));
    EXPECT_EQ(h.row(row + 1), golden_row({{1, kHelpEsc}}));
    EXPECT_EQ(h.fg(row, 1, 36), "00000" + std::string(10, '4') + std::string(21, '0'));
    EXPECT_EQ(h.fg(row + 1, 1, 34), "00000000" + std::string(4, '4') + std::string(22, '0'));
}

struct ViewerTest : ::testing::Test {
    Harness h;
    // Open the viewer on `file` with `keys` after it.
    void view(const std::string& file, std::initializer_list<Key> keys = {}) {
        h.write_file("ZOLM.TXT", file);
        h.key(key_char('E'));
        h.keys(keys);
        EXPECT_FALSE(h.run());
    }
};

TEST_F(ViewerTest, EmptyFileShowsOnlyThePageTitleAndTheHelpRows) {
    view("");
    EXPECT_EQ(h.row(1), seite(1));
    expect_help_rows(h, 3);
    for (int r = 5; r <= 25; ++r) EXPECT_EQ(h.row(r), golden_row({})) << r;
    EXPECT_EQ(h.platform.waits, 2);  // no page prompt
}

TEST_F(ViewerTest, FewerThan23LinesFitOnPageOne) {
    view(numbered_lines(5));
    EXPECT_EQ(h.row(1), seite(1));
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(h.row(i + 1), shown_line(i));
    expect_help_rows(h, 8);
    EXPECT_EQ(h.platform.waits, 2);
}

TEST_F(ViewerTest, TheBreakAfterLine23WaitsForAnyKeyOnRow25) {
    view(numbered_lines(23));
    for (int i = 1; i <= 23; ++i) EXPECT_EQ(h.row(i + 1), shown_line(i));
    EXPECT_EQ(h.row(25), golden_row({{60, "... Taste ..."}}));
    EXPECT_EQ(h.fg(25, 60, 72), std::string(13, '4'));
}

TEST_F(ViewerTest, ExactlyTwentyThreeLinesLeaveOnlyTheHelpOnPageTwo) {
    view(numbered_lines(23), {kKeyEsc});  // ESC at the prompt does not leave
    EXPECT_EQ(h.row(1), seite(2));
    expect_help_rows(h, 3);
    EXPECT_EQ(h.row(5), golden_row({}));
}

TEST_F(ViewerTest, ThirtyEightLinesOfA32TaskRunFillPageTwoToRow19) {
    view(numbered_lines(38), {kKeyUp});  // an extended key ends the wait too
    EXPECT_EQ(h.row(1), seite(2));
    for (int i = 24; i <= 38; ++i) EXPECT_EQ(h.row(i - 22), shown_line(i));
    expect_help_rows(h, 18);
}

TEST_F(ViewerTest, SeventyLinesOfA64TaskRunScrollPageTwo) {
    view(numbered_lines(70), {key_char('x')});
    for (int i = 50; i <= 70; ++i) EXPECT_EQ(h.row(i - 49), shown_line(i)) << i;
    expect_help_rows(h, 23);
    EXPECT_EQ(h.row(25), golden_row({}));
}

TEST_F(ViewerTest, VeryLongListingLooksLikePrintingEveryLine) {
    // Only the last entries of page 2 are kept; the screen must still end
    // exactly as if all of them had been printed and scrolled.
    view(numbered_lines(100000), {key_char('x')});
    for (int i = 99980; i <= 100000; ++i) EXPECT_EQ(h.row(i - 99979), shown_line(i)) << i;
    expect_help_rows(h, 23);
}

TEST_F(ViewerTest, OnlyArrowUpAndEscActInTheKeyLoop) {
    view(numbered_lines(3),
         {kKeyEnter, key_char('1'), key_extended(80), key_char('e'), kKeyBackspace});
    EXPECT_EQ(h.row(2), shown_line(1));
    expect_help_rows(h, 6);
    EXPECT_EQ(h.platform.waits, 7);
}

TEST_F(ViewerTest, ArrowUpReadsTheFileAgainFromDisk) {
    int calls = 0;
    h.platform.next = [&](const Screen&) -> ScriptedKey {
        if (calls++ > 0) return script_end();
        h.write_file("ZOLM.TXT", numbered_lines(30));
        return {kKeyUp};
    };
    view(numbered_lines(3));
    // Page 1 of the new file, at its page prompt.
    EXPECT_EQ(h.row(24), shown_line(23));
    EXPECT_EQ(h.row(25), golden_row({{60, "... Taste ..."}}));
}

TEST_F(ViewerTest, EscStartsOver) {
    view(numbered_lines(3), {kKeyEsc});
    EXPECT_EQ(h.row(4), golden_row({{8, "ZOLM"}}));
    EXPECT_EQ(h.row(19), golden_row({{8, "      <ESC>   Ende"}}));
}

TEST(ViewerFiles, HandEditedAndDamagedFilesShowEveryByteAsItsGlyph) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> rows;  // rows 2 onward
    };
    const std::vector<Case> cases = {
        {"commas split a line; blanks after them go", "a, b,c\r\n", {"a", "b", "c"}},
        {"leading blanks go, inner ones stay", "   x  y   \r\n", {"x  y"}},
        {"double quotes keep commas", "\"a, b\" , c\r\n", {"a, b", "c"}},
        {"byte 26 ends the file",
         "eins\r\nzwei\x1a"
         "drei\r\n",
         {"eins", "zwei"}},
        {"NUL bytes are dropped", std::string("a\0b\r\n", 5), {"ab"}},
        {"LF-only lines run together", "a\nb\nc\n", {"abc"}},
        {"CR-only lines end lines", "a\rb\rc\r", {"a", "b", "c"}},
        {"no final line end", "eins\r\nzwei", {"eins", "zwei"}},
        {"control bytes show as glyphs", "\x01\x1b[2J\x07\x7f\r\n", {"☺←[2J•⌂"}},
        {"a quoted line end stays in the item", "\"a\r\nb\"\r\n", {"a♪◙b"}},
        {"only blanks left at the end", "eins\r\n   ", {"eins"}},
        {"blanks only", "     ", {}},
        {"binary garbage", std::string("\xFE\x80\x00\x9A\xE1\r\n", 7), {"■ÇÜß"}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.write_file("ZOLM.TXT", c.file);
        h.key(key_char('E'));
        EXPECT_FALSE(h.run()) << c.what;
        EXPECT_EQ(h.row(1), seite(1)) << c.what;
        int row = 2;
        for (const std::string& r : c.rows) EXPECT_EQ(h.row(row++), golden_row({{1, r}})) << c.what;
        EXPECT_EQ(h.row(row + 1), golden_row({{1, kHelpUp}})) << c.what;
    }
}

TEST(ViewerFiles, OneHugeLineIsCutToAScreenful) {
    Harness h;
    // NOLINTNEXTLINE(bugprone-string-constructor): 20 MB on purpose
    h.write_file("ZOLM.TXT", std::string(20'000'000, 'q') + "\r\nende\r\n");
    h.key(key_char('E'));
    EXPECT_FALSE(h.run());
    // 2000 bytes from row 2 fill the screen and scroll it; then "ende" and
    // the help rows follow.
    EXPECT_EQ(h.row(20), golden_row({{1, std::string(80, 'q')}}));
    EXPECT_EQ(h.row(21), golden_row({{1, "ende"}}));
    EXPECT_EQ(h.row(23), golden_row({{1, kHelpUp}}));
}

TEST(ViewerErrors, NoResultsFileShowsTheMessageAndResetsEverything) {
    const std::string message =
        golden_row({{13, " ... es sind noch keine Ergebnisse vorhanden ... Taste drücken..."}});
    Harness h;
    h.program->drill.status_mi = 12.5f;
    h.platform.record = true;
    h.keys({key_char('E'), key_char('x'), key_char('E'), kKeyUp});
    EXPECT_FALSE(h.run());
    ASSERT_EQ(h.platform.shown.size(), 5u);
    for (int at : {1, 3}) {
        const Screen& s = h.platform.shown[static_cast<std::size_t>(at)];
        EXPECT_EQ(cp437_to_utf8(screen_row_bytes(s, 16)), message) << at;
        for (int c = 13; c <= 77; ++c) {
            EXPECT_EQ(screen_cell(s, 16, c).fg, c <= 61 ? kMagenta : kRed) << c;
            EXPECT_EQ(screen_cell(s, 16, c).bg, kLightGrey) << c;
        }
    }
    // Any key, an extended one too, leads to a freshly reset main menu.
    EXPECT_EQ(h.row(4), golden_row({{8, "ZOLM"}}));
    EXPECT_EQ(h.row(16), golden_row({}));
    EXPECT_EQ(h.program->drill.status_mi, 0.0f);
    EXPECT_FALSE(std::filesystem::exists(h.dir / "ZOLM.TXT")) << "the viewer makes no file";
}

TEST(ViewerErrors, TheResetShowsInTheNextRunsStatusBar) {
    // A first wrong answer shows the status MI value as it stands: the
    // earlier run's value without the reset, 0.00 after it.
    for (const bool missing_file_first : {false, true}) {
        Harness h;
        h.program->drill.status_mi = 12.5f;
        if (missing_file_first) h.keys({key_char('E'), key_char('x')});
        h.keys({key_char('1'), key_char('1')});
        std::string mi;
        pupil_install(h, Pupil{.answer = [](const DrillState& d) { return answer_wrong(d, 1); },
                               .prompt = [&](const DrillState&) -> Keys {
                                   mi = h.text(25, 72, 79);
                                   return Keys{script_end()};
                               }});
        EXPECT_FALSE(h.run());
        EXPECT_EQ(mi, missing_file_first ? "   0.00 " : "  12.50 ") << missing_file_first;
    }
}

TEST(ViewerErrors, DirectoryNamedLikeTheFileEndsWithReport75) {
    Harness h;
    ASSERT_EQ(mkdir((h.dir / "ZOLM.TXT").c_str(), 0755), 0);
    h.key(key_char('E'));
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.end.status, 1);
    EXPECT_EQ(h.row(1),
              golden_row({{1, "Nicht abgefangener Fehler: Nr.: 75 ;   bitte melden ..."}}));
    EXPECT_NE(h.end.report.find("75"), std::string::npos);
}

TEST(ViewerErrors, LockedFileIsReportedThenUnboundChannelEndsWith52) {
    FaultFileLayer layer;
    layer.fail_every[FileCall::open_read] = EAGAIN;
    Harness h(&layer);
    h.write_file("ZOLM.TXT", numbered_lines(3));
    h.platform.record = true;
    h.keys({key_char('E'), key_char('x')});
    ASSERT_TRUE(h.run());
    ASSERT_EQ(h.platform.shown.size(), 2u);
    // The message scrolled the screen up by one row and waited for a key,
    // which the red prompt below it asks for.
    const Screen& s = h.platform.shown[1];
    EXPECT_EQ(cp437_to_utf8(screen_row_bytes(s, 24)),
              golden_row({{26, "Datenträger ist schreibgeschützt !"}}));
    EXPECT_EQ(cp437_to_utf8(screen_row_bytes(s, 25)), golden_row({{26, "Taste drücken..."}}));
    for (int c = 3; c <= 59; ++c) EXPECT_EQ(screen_cell(s, 24, c).fg, kLightBlue) << c;
    for (int c = 26; c <= 41; ++c) EXPECT_EQ(screen_cell(s, 25, c).fg, kRed) << c;
    EXPECT_EQ(h.end.status, 1);
    EXPECT_EQ(h.row(1),
              golden_row({{1, "Nicht abgefangener Fehler: Nr.: 52 ;   bitte melden ..."}}));
}

TEST(ViewerErrors, AnEndingSignalWhileReadingEndsTheProgramForItWithoutAReport) {
    FaultFileLayer layer;
    Harness h(&layer);
    h.write_file("ZOLM.TXT", numbered_lines(200));  // several blocks
    h.key(key_char('E'));
    layer.read_signal = SIGTERM;  // arrives during the first block's read
    const bool ended = h.run();
    interrupt_clear();
    ASSERT_TRUE(ended);
    EXPECT_EQ(h.end.status, 128 + SIGTERM);
    EXPECT_EQ(h.end.report, "");
    EXPECT_NE(h.row(1), seite(1));  // stopped before any page was shown
    EXPECT_EQ(layer.count(FileCall::read), 1);
}

TEST(ViewerErrors, AnInputOutputErrorWhileReadingEndsWithReport57) {
    FaultFileLayer layer;
    layer.fail_every[FileCall::read] = EIO;
    Harness h(&layer);
    h.write_file("ZOLM.TXT", numbered_lines(3));
    h.key(key_char('E'));
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.end.status, 1);
    EXPECT_EQ(h.row(1),
              golden_row({{1, "Nicht abgefangener Fehler: Nr.: 57 ;   bitte melden ..."}}));
}

}  // namespace
}  // namespace zolm::test
