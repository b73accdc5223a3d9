// Writing through the text file channel: replacing old content, block
// write-outs, columns and print zones, line ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/channel.hpp"
#include "files/file_layer.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/file_test.hpp"
#include "harness/private_medium.hpp"

namespace zolm::test {
namespace {

using namespace std::string_literals;

// Gives each test its own channel on a fault layer that injects nothing here. It is used to count
// and record the platform calls, so a test can check when bytes go out as well as what the file
// holds in the end.
class ChannelWrite : public FileTest {
protected:
    // Must stay above files: the channel holds a reference to this layer and calls it again when
    // dropped with a file still open, so the layer has to be built first and destroyed last.
    FaultFileLayer layer;
    FileChannel files{layer};
};

// With nothing written there is no platform write at all. The file still ends up empty because the
// close puts the new, empty file in place of the old one, which is the single replace counted
// here.
TEST_F(ChannelWrite, NothingWrittenLeavesTheFileEmpty) {
    put("old.txt", std::string(1000, 'o'));
    EXPECT_EQ(file_open_write(files, path("old.txt")).error, 0);
    EXPECT_EQ(contents("old.txt").size(), 1000u) << "the open itself keeps the old content";
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("old.txt"), "");
    EXPECT_EQ(layer.count(FileCall::write), 0);
    EXPECT_EQ(layer.count(FileCall::replace), 1);
}

// The old file is far longer than the new text, so any of its bytes surviving past the twentieth
// would show up in the comparison.
TEST_F(ChannelWrite, TwentyBytesReplaceAThousand) {
    put("old.txt", std::string(1000, 'o'));
    EXPECT_EQ(file_open_write(files, path("old.txt")).error, 0);
    EXPECT_EQ(file_write(files, {{"twenty bytes exactly"}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("old.txt"), "twenty bytes exactly");
}

TEST_F(ChannelWrite, MissingFileIsCreated) {
    EXPECT_EQ(file_open_write(files, path("new.txt")).error, 0);
    EXPECT_FALSE(std::filesystem::exists(path("new.txt"))) << "only complete files appear";
    EXPECT_EQ(file_write(files, {{"abc", Separator::line_end}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("new.txt"), "abc\r\n");
    // The new file was made under another name at the open and took its final name at the close,
    // so one create is enough.
    EXPECT_EQ(layer.count(FileCall::create_new), 1);
}

// A full block of 512 bytes is held back until another byte needs the room. The first write
// therefore carries exactly 512 bytes, and the close sends the single byte left over.
TEST_F(ChannelWrite, The513thByteCausesTheFirstWriteOutAndTheOldFileStaysUntilTheClose) {
    put("old.txt", std::string(1000, 'o'));
    EXPECT_EQ(file_open_write(files, path("old.txt")).error, 0);
    const std::string block(512, 'b');
    EXPECT_EQ(file_write(files, {{block}}).error, 0);
    EXPECT_EQ(layer.count(FileCall::write), 0);

    EXPECT_EQ(file_write(files, {{"c"}}).error, 0);
    EXPECT_EQ(layer.write_sizes, std::vector<std::size_t>{512});
    // The block already written went into the separate new file, so a reader of the old name still
    // sees all 1000 old bytes.
    EXPECT_EQ(contents("old.txt"), std::string(1000, 'o'));

    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(layer.write_sizes, (std::vector<std::size_t>{512, 1}));
    EXPECT_EQ(layer.count(FileCall::sync), 1);
    EXPECT_EQ(contents("old.txt"), block + "c");
    // The new file's working name must be gone after the close, or folders would fill up with
    // hidden files.
    EXPECT_EQ(entries(), std::set<std::string>{"old.txt"});
}

TEST_F(ChannelWrite, OnePlatformWritePerBlock) {
    EXPECT_EQ(file_open_write(files, path("big.txt")).error, 0);
    const std::string text(5000, 'x');
    EXPECT_EQ(file_write(files, {{text}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    // One large item is cut into blocks too: 5000 bytes are nine blocks of 512, which makes 4608,
    // and a rest of 392 that goes out at the close.
    EXPECT_EQ(layer.write_sizes,
              (std::vector<std::size_t>{512, 512, 512, 512, 512, 512, 512, 512, 512, 392}));
    EXPECT_EQ(contents("big.txt"), text);
}

// Zones are 14 columns wide, so the blanks are 14 less the column modulo 14. Column 29 is one past
// the start at 28 and needs 13; column 300 is six past 294 and needs 8.
struct ZoneCase {
    const char* name;
    std::size_t column;
    // Never 0: a column that is already at the start of a zone moves on by a whole zone of 14.
    std::size_t blanks;
};

class ZoneAdvance : public ChannelWrite, public testing::WithParamInterface<ZoneCase> {};

TEST_P(ZoneAdvance, FillsUpToTheNextZone) {
    const ZoneCase c = GetParam();
    EXPECT_EQ(file_open_write(files, path("zone.txt")).error, 0);
    const std::string before(c.column, 'a');
    // The bar after the advance marks where the next item begins, so both a missing and a surplus
    // blank would be noticed.
    EXPECT_EQ(file_write(files, {{before}, {"", Separator::zone}, {"|"}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("zone.txt"), before + std::string(c.blanks, ' ') + "|");
}

// The lambda turns the case name into the end of the test name, so the names must be unique and
// made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    , ZoneAdvance,
    testing::Values(ZoneCase{"AtTheLineStart", 0, 14}, ZoneCase{"OneIntoTheFirstZone", 1, 13},
                    ZoneCase{"LastColumnOfTheFirstZone", 13, 1},
                    ZoneCase{"AtTheSecondZone", 14, 14}, ZoneCase{"OneIntoTheThirdZone", 29, 13},
                    ZoneCase{"AtTheFourthZone", 42, 14}, ZoneCase{"FarPastTheScreenWidth", 300, 8}),
    [](const testing::TestParamInfo<ZoneCase>& info) { return info.param.name; });

struct ColumnCase {
    const char* name;
    // A std::string and not a char pointer, because one case holds a NUL byte that would cut a C
    // string short.
    std::string before;  // written without separator, then a zone advance
    // Tells the column reached after the text, since the advance fills up to 14: 11 blanks mean
    // column 3, 14 mean column 0.
    std::size_t blanks;
};

class ColumnCounting : public ChannelWrite, public testing::WithParamInterface<ColumnCase> {};

// The column counts the bytes of 32 and more since the last 13.
TEST_P(ColumnCounting, Counts) {
    const ColumnCase& c = GetParam();
    EXPECT_EQ(file_open_write(files, path("column.txt")).error, 0);
    EXPECT_EQ(file_write(files, {{c.before}, {"", Separator::zone}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("column.txt"), c.before + std::string(c.blanks, ' '));
}

// In "xyz\r\nab" the 13 sets the column back to 0, the 10 adds nothing and the two letters make 2,
// hence 12 blanks. Byte FF has to count as 255; compared as a signed char it would be below 32 and
// be missed. The s suffix keeps the NUL in its text.
INSTANTIATE_TEST_SUITE_P(
    , ColumnCounting,
    testing::Values(ColumnCase{"LineFeedLeavesTheColumn", "abc\n", 11},
                    ColumnCase{"CarriageReturnResetsIt", "abc\r", 14},
                    ColumnCase{"BytesAfterACarriageReturnCount", "abc\rde", 12},
                    ColumnCase{"ByteFFCounts", "\xFF\xFF\xFF", 11},
                    ColumnCase{"TabAndEscapeDoNotCount", "a\tb\x1b", 12},
                    ColumnCase{"NulDoesNotCount", "ab\0"s, 12},
                    ColumnCase{"LineEndOfAnEarlierItemCounts", "xyz\r\nab", 12}),
    [](const testing::TestParamInfo<ColumnCase>& info) { return info.param.name; });

// The column runs across items: three prefix bytes and seven of text make 10, so the advance adds
// 4 blanks. The next statement then goes on at column 14.
TEST_F(ChannelWrite, PrefixAndTaskTextWithZoneAdvance) {
    EXPECT_EQ(file_open_write(files, path("line.txt")).error, 0);
    const std::string prefix = "\xFF\xFF\xFF";
    EXPECT_EQ(file_write(files, {{prefix}, {" 2 x  6", Separator::zone}}).error, 0);
    EXPECT_EQ(file_write(files, {{"  3.46 s", Separator::line_end}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("line.txt"), prefix + " 2 x  6" + "    " + "  3.46 s\r\n");
}

// The column lives in the channel, not in one write call. Five and two bytes give 7, so 7 blanks
// follow; after the line end the column is 0 again and the same advance gives 14.
TEST_F(ChannelWrite, OpenLineGoesOnInTheNextStatementColumnToo) {
    EXPECT_EQ(file_open_write(files, path("line.txt")).error, 0);
    EXPECT_EQ(file_write(files, {{"abcde"}}).error, 0);
    EXPECT_EQ(file_write(files, {{"fg"}}).error, 0);
    EXPECT_EQ(file_write(files, {{"", Separator::zone}, {"|", Separator::line_end}}).error, 0);
    EXPECT_EQ(file_write(files, {{"", Separator::zone}, {"|"}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("line.txt"),
              "abcdefg"s + std::string(7, ' ') + "|\r\n" + std::string(14, ' ') + "|");
}

TEST_F(ChannelWrite, EmptyTextWithLineEndWritesExactly13And10) {
    EXPECT_EQ(file_open_write(files, path("empty.txt")).error, 0);
    EXPECT_EQ(file_write(files, {{"", Separator::line_end}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("empty.txt"), "\r\n");
}

// The channel neither wraps nor splits a long line: the only line end in the file is the one asked
// for.
TEST_F(ChannelWrite, ALineOf300BytesStaysOneLine) {
    EXPECT_EQ(file_open_write(files, path("long.txt")).error, 0);
    const std::string line(300, 'L');
    EXPECT_EQ(file_write(files, {{line, Separator::line_end}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("long.txt"), line + "\r\n");
}

// Covers the control bytes too: a lone 10 or 13 inside a text is not turned into a line end, and a
// NUL does not end the text.
TEST_F(ChannelWrite, BytesPassUnchanged) {
    std::string all;
    // The counter is an int because an eight-bit one would never reach 256.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(file_open_write(files, path("bytes.txt")).error, 0);
    EXPECT_EQ(file_write(files, {{all}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("bytes.txt"), all);
}

// The second text is shorter than the first, so bytes left in the buffer or in the file from the
// first round would be seen.
TEST_F(ChannelWrite, CloseAllFreesTheChannelForAnotherOpen) {
    EXPECT_EQ(file_open_write(files, path("a.txt")).error, 0);
    EXPECT_EQ(file_write(files, {{"first"}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(file_open_write(files, path("a.txt")).error, 0);
    EXPECT_EQ(file_write(files, {{"2nd"}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("a.txt"), "2nd");
}

TEST_F(ChannelWrite, NameWithoutDirectoryIsInTheCurrentDirectory) {
    // Changing the directory affects the whole process, so it is done in a child and the other
    // tests keep theirs.
    const int result = run_in_child([&] {
        // A result of its own, so that a failed change of directory is not taken for an error
        // number of the channel.
        if (::chdir(dir_.c_str()) != 0) return 200;
        FaultFileLayer child_layer;
        FileChannel child_files{child_layer};
        if (const int error = file_open_write(child_files, "ZOLM.TXT").error) return error;
        if (const int error = file_write(child_files, {{"here"}}).error) return error;
        return file_close_all(child_files).error;
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(contents("ZOLM.TXT"), "here");
}

TEST_F(ChannelWrite, DroppingTheChannelReleasesTheFileWithoutWritingOut) {
    put("a.txt", "old");
    {
        // The inner block ends the channel's life with the file still open. Its 13 bytes are less
        // than a block, so they are still in the buffer and are simply lost.
        FileChannel dropped{layer};
        EXPECT_EQ(file_open_write(dropped, path("a.txt")).error, 0);
        EXPECT_EQ(file_write(dropped, {{"never written"}}).error, 0);
    }
    // The destructor closes the new file once and removes it; the old file is left as it was.
    EXPECT_EQ(layer.count(FileCall::close), 1);
    EXPECT_EQ(layer.count(FileCall::write), 0);
    EXPECT_EQ(contents("a.txt"), "old");
    EXPECT_EQ(entries(), std::set<std::string>{"a.txt"});
}

TEST_F(ChannelWrite, DiscardingKeepsTheOldFileAndFreesTheChannel) {
    put("a.txt", "old");
    EXPECT_EQ(file_open_write(files, path("a.txt")).error, 0);
    // More than three blocks, so part of the text is already in the new file when it is discarded.
    // Discarding has to remove that file as well as empty the buffer.
    EXPECT_EQ(file_write(files, {{std::string(2000, 'n')}}).error, 0);
    file_discard_all(files);
    EXPECT_EQ(contents("a.txt"), "old");
    EXPECT_EQ(entries(), std::set<std::string>{"a.txt"});
    // Opening again succeeds only if the discard has let go of the earlier file.
    EXPECT_EQ(file_open_write(files, path("a.txt")).error, 0);
}

TEST_F(ChannelWrite, ALinkIsReplacedItselfAndItsTargetIsNeverWritten) {
    put("target.txt", "not ours");
    std::filesystem::create_symlink(path("target.txt"), path("link.txt"));
    // A link to nothing: the name is taken although a check that follows links reports no file.
    // Writing through it would create nowhere.txt.
    std::filesystem::create_symlink(path("nowhere.txt"), path("dangling.txt"));
    for (const char* name : {"link.txt", "dangling.txt"}) {
        EXPECT_EQ(file_open_write(files, path(name)).error, 0);
        EXPECT_EQ(file_write(files, {{"results"}}).error, 0);
        EXPECT_EQ(file_close_all(files).error, 0);
        EXPECT_FALSE(std::filesystem::is_symlink(path(name))) << name;
        EXPECT_EQ(contents(name), "results") << name;
    }
    EXPECT_EQ(contents("target.txt"), "not ours");
    EXPECT_FALSE(std::filesystem::exists(path("nowhere.txt")));
}

TEST_F(ChannelWrite, TheNewFileKeepsThePermissionsOfTheOldOne) {
    put("old.txt", "old");
    ::chmod(path("old.txt").c_str(), 0640);
    // A mask of 077 would take the group's read bit from 0640, so the old file's mode survives
    // only if it is set explicitly. The mask belongs to the whole process and is put back before
    // the checks; EXPECT rather than ASSERT in between makes sure that line is reached.
    const mode_t old_mask = ::umask(077);
    EXPECT_EQ(file_open_write(files, path("old.txt")).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(file_open_write(files, path("new.txt")).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    ::umask(old_mask);
    EXPECT_EQ(std::filesystem::status(path("old.txt")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(std::filesystem::status(path("new.txt")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "a new file: 0666 less the umask";
}

// The new file is created by the running user, so without handing it over a save by a privileged
// user would change the owner.
TEST_F(ChannelWrite, TheNewFileKeepsTheOwnerOfTheOldOneWhereThatMayBeGiven) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged user may give a file away";
    put("old.txt", "old");
    ASSERT_EQ(::chown(path("old.txt").c_str(), 65534, 65534), 0);
    EXPECT_EQ(file_open_write(files, path("old.txt")).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    struct stat info {};
    ASSERT_EQ(::stat(path("old.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

// Each channel fills a new file of its own. Both texts are longer than a block, so blocks of both
// are out before either closes, and a shared file would show a mix of 1s and 2s.
TEST_F(ChannelWrite, TwoWritersAtTheSameTimeNeverMix) {
    put("ZOLM.TXT", "old");
    FaultFileLayer other_layer;
    FileChannel other{other_layer};
    EXPECT_EQ(file_open_write(files, path("ZOLM.TXT")).error, 0);
    EXPECT_EQ(file_open_write(other, path("ZOLM.TXT")).error, 0);
    const std::string first(1500, '1');
    const std::string second(700, '2');
    EXPECT_EQ(file_write(files, {{first}}).error, 0);
    EXPECT_EQ(file_write(other, {{second}}).error, 0);
    EXPECT_EQ(file_close_all(other).error, 0);
    EXPECT_EQ(contents("ZOLM.TXT"), second);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("ZOLM.TXT"), first) << "the last one closed wins, whole";
    EXPECT_EQ(entries(), std::set<std::string>{"ZOLM.TXT"});
}

TEST_F(ChannelWrite, AKilledWriterLeavesTheOldFile) {
    put("ZOLM.TXT", "old");
    // The child sends one byte through this pipe when its writes are done, so the kill cannot come
    // too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Output still buffered at the fork would be copied into the child and could appear twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FileChannel child{posix_file_layer()};
        // 5000 bytes fill several blocks, so the new file already holds part of the text when the
        // child is killed.
        if (file_open_write(child, path("ZOLM.TXT")).error != 0 ||
            file_write(child, {{std::string(5000, 'n')}}).error != 0)
            std::_Exit(1);
        [[maybe_unused]] const ssize_t told = ::write(ready[1], "w", 1);
        // The child must not return into the test framework, nor destroy the channel, which would
        // remove the new file. The loop is there because pause returns after a handled signal.
        for (;;) ::pause();
    }
    char byte = 0;
    // Waits until the child has written. SIGKILL then runs no destructors, so the unfinished new
    // file stays in the folder.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(contents("ZOLM.TXT"), "old");
    EXPECT_EQ(file_open_write(files, path("ZOLM.TXT")).error, 0);
    EXPECT_EQ(file_write(files, {{"next"}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("ZOLM.TXT"), "next") << "a left-over new file is no obstacle";
}

// Hidden files a killed program left: this machine's go at the next save
// once untouched for a day, those of an older version (no machine named)
// after a week, another machine's never, whatever its clock says; and only
// regular files under our names.
TEST_F(ChannelWrite, HiddenFilesAKilledProgramLeftGoAtTheNextSave) {
    constexpr long kDay = 24L * 60 * 60;
    // The hidden name is built from the target's name, the machine's tag, the process number and a
    // running number. 4711 stands in for the process number.
    const std::string ours = ".ZOLM.TXT." + file_host_tag() + "-4711-";
    // Another machine's tag: should this machine's own happen to be the first constant, the second
    // one is taken, so the two never agree.
    const std::string theirs = std::string(".ZOLM.TXT.") +
                               (file_host_tag() == "0badc0de" ? "0badc0df" : "0badc0de") + "-4711-";
    struct Case {
        std::string name;
        // Seconds since the file was last touched.
        long age;
        bool goes;
    };
    // The ages lie on either side of the limits: 2 days is over the day for this machine's files
    // but under the week for names without a tag, and 8 days is over both. The later names are old
    // enough but badly formed, or belong to another target, so they stay.
    const Case cases[] = {
        {ours + "0", 2 * kDay, true},
        {ours + "1", 60, false},  // a save going on
        {theirs + "0", 30 * kDay, false},
        {theirs + "1", 2 * kDay, false},  // another machine's, its clock behind
        {".ZOLM.TXT.4711-0", 8 * kDay, true},
        {".ZOLM.TXT.4711-1", 2 * kDay, false},  // an older version's, maybe on another machine
        {".ZOLM.TXT.4711-x", 8 * kDay, false},
        {".ZOLM.TXT.4711", 8 * kDay, false},
        {ours + "x", 8 * kDay, false},
        {".ZOLM.TXT." + file_host_tag() + "4711-0", 8 * kDay, false},
        {".OTHER.TXT.4711-0", 8 * kDay, false},
    };
    put("ZOLM.TXT", "old");
    // Has to run after the file is made, since writing sets its time to now. Links are not
    // followed, so ageing one changes the link itself and not ZOLM.TXT.
    const auto aged = [&](const std::string& name, long age) {
        const timespec times[2] = {{::time(nullptr) - age, 0}, {::time(nullptr) - age, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    std::set<std::string> kept = {"ZOLM.TXT"};
    for (const Case& c : cases) {
        put(c.name, "left over");
        aged(c.name, c.age);
        if (!c.goes) kept.insert(c.name);
    }
    // A directory and a link with well-formed names, old enough to go: only their type keeps them.
    // The link leads to a regular file, so a check that followed it would wrongly remove it.
    std::filesystem::create_directory(path(ours + "2"));
    aged(ours + "2", 8 * kDay);
    std::filesystem::create_symlink("ZOLM.TXT", path(ours + "3"));
    aged(ours + "3", 8 * kDay);
    kept.insert({ours + "2", ours + "3"});
    EXPECT_EQ(file_open_write(files, path("ZOLM.TXT")).error, 0);
    // Checks that a real save uses the name form the cases above rely on, with this process's
    // number after the tag. The running number is left open.
    EXPECT_TRUE(layer.made.starts_with(
        path(".ZOLM.TXT." + file_host_tag() + "-" + std::to_string(::getpid()) + "-")))
        << layer.made;
    EXPECT_EQ(file_write(files, {{"new"}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("ZOLM.TXT"), "new");
    EXPECT_EQ(entries(), kept);
}

}  // namespace
}  // namespace zolm::test
