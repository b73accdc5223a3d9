// Real platform faults and the error numbers they become: names that hit
// a directory or miss one, read-only and full media (tmpfs mounts in a
// private mount namespace of a forked child) and the open-file limit.
// These faults stop a privileged user too.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "files/channel.hpp"
#include "files/file_layer.hpp"
#include "harness/file_test.hpp"
#include "harness/private_medium.hpp"

namespace zolm::test {
namespace {

using Paths = std::function<std::string(const std::string&)>;
// An operation answers the error number of the first step that failed, or 0.
using Operation = std::function<int(FileChannel&, const Paths&)>;

// Write `bytes` as the file `full_name` without the channel.
bool write_plain(const std::string& full_name, const std::string& bytes) {
    // Opening with trunc empties a file that already exists, so afterwards it holds exactly these
    // bytes and no rest of a longer one.
    std::ofstream out(full_name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush comes before the stream is tested, so a write that the medium refuses is answered
    // with false instead of going unnoticed in the destructor.
    return static_cast<bool>(out.flush());
}

class PlatformFaults : public FileTest {
protected:
    // The returned function keeps a pointer to the fixture, so it must not be used after the test
    // object is gone. A forked child may call it, since it has its own copy of the fixture.
    Paths paths() const {
        return [this](const std::string& name) { return path(name); };
    }
};

// One operation on a prepared directory. The preparation runs before the channel exists, and
// `error` is the number the operation must answer. `name` becomes part of the test name, so it
// must be unique and consist of letters and digits.
struct PathCase {
    const char* name;
    std::function<void(const Paths&)> prepare;
    Operation operation;
    int error;
};

class PathFaults : public PlatformFaults, public testing::WithParamInterface<PathCase> {};

TEST_P(PathFaults, ReturnTheirError) {
    const PathCase& c = GetParam();
    const Paths p = paths();
    c.prepare(p);
    // The real platform layer is used here, so the error numbers start from what the kernel
    // answers and not from injected faults.
    FileChannel files{posix_file_layer()};
    EXPECT_EQ(c.operation(files, p), c.error);
    EXPECT_EQ(file_read_item(files).error, 52) << "a failed open binds nothing";
}

const auto no_preparation = [](const Paths&) {};
const auto directory_named_like_the_file = [](const Paths& p) {
    std::filesystem::create_directory(p("ZOLM.TXT"));
};
// With this file in place, "file.txt/ZOLM.TXT" has a directory part that exists but is no
// directory.
const auto plain_file = [](const Paths& p) { write_plain(p("file.txt"), "eins\r\n"); };
// A blocking open of a FIFO waits for the other end, so a channel that opened it that way would
// hang here instead of failing. ASSERT_EQ needs a lambda that returns void, and on failure it
// leaves only this lambda: the test body still runs the operation.
const auto fifo_named_like_the_file = [](const Paths& p) {
    ASSERT_EQ(::mkfifo(p("ZOLM.TXT").c_str(), 0666), 0);
};
// A link named like the file to a device that never ends or never answers.
const auto link_to = [](const char* device) {
    return [=](const Paths& p) { std::filesystem::create_symlink(device, p("ZOLM.TXT")); };
};

// The lambda copies the pointer and not the text, so `name` must outlive the registered cases.
// String literals do.
Operation open_write(const char* name) {
    return [=](FileChannel& f, const Paths& p) { return file_open_write(f, p(name)).error; };
}
Operation open_read(const char* name) {
    return [=](FileChannel& f, const Paths& p) { return file_open_read(f, p(name)).error; };
}

// The number depends on which part of the name is at fault. A last part that is there but is no
// regular file gives 75, a directory part that is missing or is a file gives 76, and only a
// missing file in an existing directory gives 53.
INSTANTIATE_TEST_SUITE_P(
    , PathFaults,
    testing::Values(
        PathCase{"DirectoryOpenedForWriting", directory_named_like_the_file, open_write("ZOLM.TXT"),
                 75},
        PathCase{"DirectoryOpenedForReading", directory_named_like_the_file, open_read("ZOLM.TXT"),
                 75},
        PathCase{"MissingDirectoryForWriting", no_preparation, open_write("nowhere/ZOLM.TXT"), 76},
        PathCase{"MissingDirectoryForReading", no_preparation, open_read("nowhere/ZOLM.TXT"), 76},
        PathCase{"FileAsDirectoryForWriting", plain_file, open_write("file.txt/ZOLM.TXT"), 76},
        PathCase{"FileAsDirectoryForReading", plain_file, open_read("file.txt/ZOLM.TXT"), 76},
        PathCase{"MissingFileForReading", no_preparation, open_read("ZOLM.TXT"), 53},
        PathCase{"FifoOpenedForWriting", fifo_named_like_the_file, open_write("ZOLM.TXT"), 75},
        PathCase{"FifoOpenedForReading", fifo_named_like_the_file, open_read("ZOLM.TXT"), 75},
        PathCase{"LinkToAnEndlessDeviceForReading", link_to("/dev/zero"), open_read("ZOLM.TXT"),
                 75},
        PathCase{"LinkToATerminalForReading", link_to("/dev/tty"), open_read("ZOLM.TXT"), 75},
        PathCase{"LinkToADirectoryForReading", link_to("/"), open_read("ZOLM.TXT"), 75}),
    [](const testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST_F(PlatformFaults, ALinkToADeviceIsReplacedNotWrittenThrough) {
    const Paths p = paths();
    std::filesystem::create_symlink("/dev/zero", p("ZOLM.TXT"));
    FileChannel files{posix_file_layer()};
    EXPECT_EQ(file_open_write(files, p("ZOLM.TXT")).error, 0);
    EXPECT_EQ(file_write(files, {{"eins", Separator::line_end}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    // Writing to /dev/zero succeeds and discards the bytes, so the three zeros above would also
    // appear if the channel wrote through the link. Only this check and the next tell the
    // difference.
    EXPECT_FALSE(std::filesystem::is_symlink(p("ZOLM.TXT")));
    EXPECT_EQ(contents("ZOLM.TXT"), "eins\r\n");
}

// On POSIX, putting another file in place of an old one needs write permission for the directory
// and not for the old file. With the directory open to everyone, the refusal must therefore come
// from the mode of the file itself.
TEST_F(PlatformFaults, AReadOnlyFileIsRefusedWith75AndKept) {
    const Paths p = paths();
    ASSERT_TRUE(write_plain(p("ZOLM.TXT"), "alt\r\n"));
    ::chmod(p("ZOLM.TXT").c_str(), 0444);
    ::chmod(dir_.c_str(), 0777);  // only the file itself refuses
    // The child gives up its user id for good, so this cannot happen in the test process, which
    // still has its own files to check afterwards.
    const int result = run_in_child([&] {
        // Without the right to override file permissions, as a pupil runs it.
        if (::geteuid() == 0 && ::setuid(65534) != 0) return setup_failed;
        FileChannel files{posix_file_layer()};
        return file_open_write(files, p("ZOLM.TXT")).error;
    });
    EXPECT_EQ(result, 75);
    EXPECT_EQ(contents("ZOLM.TXT"), "alt\r\n");
}

TEST_F(PlatformFaults, MissingDirectoryIsNotCreated) {
    FileChannel files{posix_file_layer()};
    EXPECT_EQ(file_open_write(files, path("nowhere/ZOLM.TXT")).error, 76);
    EXPECT_FALSE(std::filesystem::exists(path("nowhere")));
}

// The open must run in this process and not in a child, because the process id is part of the
// hidden names and a child would find its own names free.
TEST_F(PlatformFaults, EveryHiddenNameTakenIsAnAccessErrorAndTouchesNoFile) {
    const Paths p = paths();
    ASSERT_TRUE(write_plain(p("ZOLM.TXT"), "alt\r\n"));
    // Files of another program under every hidden name this process would try.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The names end in -0 to -99 and must match the channel's own pattern and its number of
        // tries. If one name it tries were left free, the open would succeed instead of answering
        // 75.
        const std::string name = ".ZOLM.TXT." + file_host_tag() + "-" + std::to_string(::getpid()) +
                                 "-" + std::to_string(attempt);
        ASSERT_TRUE(write_plain(p(name), "fremd"));
    }
    FileChannel files{posix_file_layer()};
    EXPECT_EQ(file_open_write(files, p("ZOLM.TXT")).error, 75);
    EXPECT_EQ(contents("ZOLM.TXT"), "alt\r\n");
    // The 100 hidden files and ZOLM.TXT make 101, so the failed open has neither added nor removed
    // a file.
    EXPECT_EQ(entries().size(), 101u);
    EXPECT_EQ(contents(".ZOLM.TXT." + file_host_tag() + "-" + std::to_string(::getpid()) + "-99"),
              "fremd");
}

struct MediumCase {
    const char* name;
    const char* options;                        // of the tmpfs
    std::function<bool(const Paths&)> prepare;  // before the medium is made read-only
    bool read_only;
    Operation operation;
    int error;
};

class MediumFaults : public PlatformFaults, public testing::WithParamInterface<MediumCase> {};

TEST_P(MediumFaults, ReturnTheirError) {
    const MediumCase& c = GetParam();
    const Paths p = paths();
    // The lambda refers to `c` and `p`, which live until the end of this test body and so outlast
    // the run on the medium.
    const PrivateMedium medium{c.options, [&] { return c.prepare(p); }, c.read_only};
    // The operation runs in a forked child and only its number comes back. An expectation that
    // failed in there would be recorded in the child's memory and lost, so the checks stand below,
    // in the parent.
    const int result = run_on_private_medium(dir_.string(), medium, [&] {
        FileChannel files{posix_file_layer()};
        return c.operation(files, p);
    });
    // A system that refuses the private mount says nothing about the channel, so the test is
    // skipped. A medium that could not be prepared is a failure.
    if (private_mount_refused(result)) GTEST_SKIP() << "no private mount";
    ASSERT_NE(result, setup_failed) << "could not set up the medium";
    EXPECT_EQ(result, c.error);
}

const auto empty_medium = [](const Paths&) { return true; };
const auto old_results_file = [](const Paths& p) {
    // The blank after the last \xFF also ends the escape. Without it the "a" of "alt" would be
    // read as another hex digit.
    return write_plain(p("ZOLM.TXT"), "\xFF\xFF\xFF alt\r\n");
};

// Write `size` bytes to a new file, in statements of 100 bytes.
Operation write_bytes(std::size_t size, bool close) {
    return [=](FileChannel& f, const Paths& p) {
        if (const int error = file_open_write(f, p("ZOLM.TXT")).error) return error;
        const std::string piece(100, 'x');
        for (std::size_t written = 0; written < size; written += piece.size()) {
            // The last piece is cut to what is left: for 4196 bytes, 41 pieces of 100 make 4100
            // and the last one has 96.
            const std::string_view part = std::string_view(piece).substr(0, size - written);
            if (const int error = file_write(f, {{part}}).error) return error;
        }
        // Without the close the answer here is 0, so a case that passes false and expects an error
        // can get it only from the open or a write statement.
        return close ? file_close_all(f).error : 0;
    };
}

// Read the old results file back; error 99 if it reads otherwise.
const Operation read_old_results = [](FileChannel& f, const Paths& p) {
    if (const int error = file_open_read(f, p("ZOLM.TXT")).error) return error;
    const auto item = file_read_item(f);
    if (const int error = item.error) return error;
    // The second read must find the end: no error and no item. An empty text would still count as
    // an item and lead to 99.
    const auto end = file_read_item(f);
    if (const int error = end.error) return error;
    if (item.value() != "\xFF\xFF\xFF alt" || end.value()) return 99;
    return file_close_all(f).error;
};

// The sizes are chosen around the limit: 4096 bytes fill the 4k medium exactly and 4196 are 100
// too many. With nr_inodes=2 the root directory takes one inode and the old file the other, so
// there is room for bytes but none for a second file.
INSTANTIATE_TEST_SUITE_P(
    , MediumFaults,
    testing::Values(MediumCase{"CreatingOnAReadOnlyMedium", "size=64k", empty_medium, true,
                               open_write("ZOLM.TXT"), 70},
                    MediumCase{"ReplacingOnAReadOnlyMedium", "size=64k", old_results_file, true,
                               open_write("ZOLM.TXT"), 70},
                    MediumCase{"ReadingFromAReadOnlyMedium", "size=64k", old_results_file, true,
                               read_old_results, 0},
                    MediumCase{"FullMediumAtAWriteOut", "size=8k", empty_medium, false,
                               write_bytes(20000, false), 61},
                    MediumCase{"FullMediumAtTheClose", "size=4k", empty_medium, false,
                               write_bytes(4196, true), 61},
                    MediumCase{"MediumThatJustFits", "size=4k", empty_medium, false,
                               write_bytes(4096, true), 0},
                    MediumCase{"FullDirectory", "size=64k,nr_inodes=2", old_results_file, false,
                               open_write("second.txt"), 67}),
    [](const testing::TestParamInfo<MediumCase>& info) { return info.param.name; });

TEST_F(PlatformFaults, FullMediumKeepsTheOldFileAndIsReportedOnce) {
    const Paths p = paths();
    const std::string dir = dir_.string();
    const PrivateMedium medium{"size=4k",
                               [&] { return write_plain(p("ZOLM.TXT"), "\xFF\xFF\xFF alt\r\n"); }};
    const int result = run_on_private_medium(dir, medium, [&] {
        FileChannel files{posix_file_layer()};
        // The results 199 to 203 name the step that went wrong, so the parent's message shows it.
        // The read at the end may add 99 or an error number of the channel.
        if (file_open_write(files, p("ZOLM.TXT")).error != 0) return 199;
        const std::string block(512, 'x');
        int error = 0;
        int blocks = 0;
        // The bound of 100 blocks, 51200 bytes, ends the loop even if the full medium is never
        // reported. The error is then still 0 and the result is 200.
        while (error == 0 && blocks < 100) {
            error = file_write(files, {{block}}).error;
            ++blocks;
        }
        if (error != 61) return 200;
        // The failure was handed out once by the loop, so this write and the close after it must
        // both answer 0.
        if (file_write(files, {{block}}).error != 0) return 201;
        if (file_close_all(files).error != 0) return 202;
        // A directory iterator also lists hidden names, so a count of 1 means that no temporary
        // file stayed beside the old one.
        if (std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()) != 1)
            return 203;  // the new file is gone
        return read_old_results(files, p);
    });
    if (private_mount_refused(result)) GTEST_SKIP() << "no private mount";
    EXPECT_EQ(result, 0);
}

struct LimitCase {
    const char* name;
    Operation operation;
    int error;
};

class OpenFileLimit : public PlatformFaults, public testing::WithParamInterface<LimitCase> {};

TEST_P(OpenFileLimit, ReturnsItsError) {
    const LimitCase& c = GetParam();
    const Paths p = paths();
    ASSERT_TRUE(write_plain(p("old.txt"), "eins\r\n"));
    const int result = run_in_child([&] {
        // dup returns the lowest free descriptor, so every number below it is taken. If it is 3, a
        // limit of 3 leaves no number for another open, while descriptors that are already open
        // keep working.
        const int lowest_free = ::dup(0);
        if (lowest_free < 0) return setup_failed;
        ::close(lowest_free);
        const rlimit limit{static_cast<rlim_t>(lowest_free), static_cast<rlim_t>(lowest_free)};
        // The hard limit is lowered too, and an unprivileged process cannot raise it again. This
        // is why it is done in a child.
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return setup_failed;
        FileChannel files{posix_file_layer()};
        return c.operation(files, p);
    });
    ASSERT_NE(result, setup_failed);
    EXPECT_EQ(result, c.error);
    EXPECT_FALSE(std::filesystem::exists(p("new.txt")));
}

// With no descriptor left, both ways of writing give 67, but reading gives 53, the same number as
// for a missing file, although old.txt is there.
INSTANTIATE_TEST_SUITE_P(
    , OpenFileLimit,
    testing::Values(LimitCase{"OpenExistingForWriting", open_write("old.txt"), 67},
                    LimitCase{"CreateForWriting", open_write("new.txt"), 67},
                    LimitCase{"OpenForReading", open_read("old.txt"), 53}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zolm::test
