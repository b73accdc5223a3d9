// Error numbers of the text file channel: misuse of a free or bound
// channel and of the wrong direction, and platform failures that only an
// injected fault produces (device errors, short writes, failing cuts and
// closes).
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "files/channel.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/file_test.hpp"
#include "platform/interrupt.hpp"

namespace zolm::test {
namespace {

using Paths = std::function<std::string(const std::string&)>;
// A step answers the error number of what it did, or 0.
using Step = std::function<int(FileChannel&, const Paths&)>;

// Fixture for the tests of a channel on top of a layer that can be told to fail. Each test starts
// with a two-line file to read and a 1000-byte file to overwrite, so a changed, shortened or lost
// old file shows up when its contents are compared.
class ChannelErrors : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        put("in.txt", "eins\r\nzwei\r\n");
        // The filler matches nothing the tests write, so finding exactly 1000 of these bytes
        // afterwards proves that the old file was not touched, not even in part.
        put("old.txt", std::string(1000, 'o'));
    }

    // Lets the free step functions below reach the fixture's folder. The function captures `this`,
    // so it must not be kept beyond the running test.
    Paths paths() const {
        return [this](const std::string& name) { return path(name); };
    }

    // Declared before the channel because members are built in this order and destroyed in
    // reverse: the channel works through this layer, which has to outlive it.
    FaultFileLayer layer;
    FileChannel files{layer};
};

struct MisuseCase {
    const char* name;
    // Brings the channel into the state to be misused. It has to answer 0 itself, otherwise the
    // error checked afterwards says nothing about the operation.
    Step setup;
    Step operation;
    int error;  // 0: the operation is allowed
};

class ChannelMisuse : public ChannelErrors, public testing::WithParamInterface<MisuseCase> {};

TEST_P(ChannelMisuse, ReturnsItsError) {
    const MisuseCase& c = GetParam();
    const Paths p = paths();
    EXPECT_EQ(c.setup(files, p), 0);
    EXPECT_EQ(c.operation(files, p), c.error);
}

// Bind `name` for reading or writing.
Step open_read(const char* name) {
    // The step keeps only the pointer to the name, so pass string literals. The full path is
    // formed when the step runs, since the case tables are built without a fixture and its folder.
    return [=](FileChannel& f, const Paths& p) { return file_open_read(f, p(name)).error; };
}
Step open_write(const char* name) {
    return [=](FileChannel& f, const Paths& p) { return file_open_write(f, p(name)).error; };
}
const Step write_one = [](FileChannel& f, const Paths&) { return file_write(f, {{"x"}}).error; };
const Step read_item = [](FileChannel& f, const Paths&) { return file_read_item(f).error; };
const Step nothing = [](FileChannel&, const Paths&) { return 0; };

// The wrong direction has no single number: writing on a reading channel gives 54, reading on a
// writing one 62. A channel already bound gives 55 for a second open in either direction, whether
// the name is the same or another. The last row is the control, showing that the same read step
// succeeds on a properly opened channel. The names become part of the test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    , ChannelMisuse,
    testing::Values(
        MisuseCase{"WriteOnUnboundChannel", nothing, write_one, 52},
        MisuseCase{"ReadItemOnUnboundChannel", nothing, read_item, 52},
        MisuseCase{"WriteOnReadingChannel", open_read("in.txt"), write_one, 54},
        MisuseCase{"ReadItemOnWritingChannel", open_write("a.txt"), read_item, 62},
        MisuseCase{"OpenWriteOnBoundChannel", open_write("a.txt"), open_write("b.txt"), 55},
        MisuseCase{"OpenReadOnBoundChannel", open_read("in.txt"), open_read("old.txt"), 55},
        MisuseCase{"OpenWriteOfTheBoundFileAgain", open_write("a.txt"), open_write("a.txt"), 55},
        MisuseCase{"OpenWriteOfTheFileBeingRead", open_read("in.txt"), open_write("in.txt"), 55},
        MisuseCase{"OpenReadOfTheFileBeingWritten", open_write("in.txt"), open_read("in.txt"), 55},
        MisuseCase{"ReadItemOnReadingChannel", open_read("in.txt"), read_item, 0}),
    [](const testing::TestParamInfo<MisuseCase>& info) { return info.param.name; });

TEST_F(ChannelErrors, RefusedOpenLeavesTheBoundChannelAsItWas) {
    EXPECT_EQ(file_open_read(files, path("in.txt")).error, 0);
    EXPECT_EQ(file_open_write(files, path("old.txt")).error, 55);
    // Getting the first line shows that the refused open neither unbound the channel nor moved its
    // reading position.
    EXPECT_EQ(item_text(file_read_item(files)), "eins");
    EXPECT_EQ(contents("old.txt"), std::string(1000, 'o'));
}

TEST_F(ChannelErrors, FailedOpenBindsNothing) {
    // The fault is used up by one call, which is why the same open succeeds further down without
    // anything being reset.
    layer.fail_next[FileCall::open_read] = EIO;
    EXPECT_EQ(file_open_read(files, path("in.txt")).error, 57);
    // 52 is the number for an unbound channel. Had the failed open left a binding behind, the read
    // would not give 52 and the open after it would give 55.
    EXPECT_EQ(file_read_item(files).error, 52);
    EXPECT_EQ(file_open_read(files, path("in.txt")).error, 0);
    EXPECT_EQ(item_text(file_read_item(files)), "eins");
}

struct FaultCase {
    const char* name;
    // Used twice: it selects the platform call that fails and, in drive_to, the path that leads to
    // that call.
    FileCall call;
    int platform_error;
    // The number the channel has to report; 0 means that the failure must not reach the caller.
    int error;
};

// Bind the channel for the call under test and drive the channel until the
// platform call happens; the error number of the first step that failed,
// or 0.
int drive_to(FileCall call, FileChannel& files, const Paths& p) {
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a new platform call is added.
    switch (call) {
    case FileCall::open_read: return file_open_read(files, p("in.txt")).error;
    case FileCall::inspect: return file_open_write(files, p("old.txt")).error;
    case FileCall::create_new: return file_open_write(files, p("new.txt")).error;
    case FileCall::read:
        if (const int error = file_open_read(files, p("in.txt")).error) return error;
        return file_read_item(files).error;
    case FileCall::write:
    case FileCall::sync:
    case FileCall::close:
    case FileCall::replace:
    case FileCall::remove:
        if (const int error = file_open_write(files, p("old.txt")).error) return error;
        // Three bytes are too few to go out at once: the channel holds back at least 512. A write
        // fault therefore shows up in the closing step, which returns its number.
        if (const int error = file_write(files, {{"abc"}}).error) return error;
        return file_close_all(files).error;
    case FileCall::append:     // the channel never appends
    case FileCall::skip_hole:  // nor passes over holes
    case FileCall::locate:     // nor walks folders
    case FileCall::list:
    case FileCall::resolve: return 0;
    }
    return 0;
}

class PlatformFault : public ChannelErrors, public testing::WithParamInterface<FaultCase> {};

TEST_P(PlatformFault, MapsOntoItsError) {
    const FaultCase& c = GetParam();
    // Set before the channel is used at all, so the first call of this kind fails, in whichever
    // step it comes.
    layer.fail_next[c.call] = c.platform_error;
    EXPECT_EQ(drive_to(c.call, files, paths()), c.error);
}

// The same platform error can map to different numbers depending on the stage. ENOMEM is 53 when
// opening for reading but 67 when opening for writing, and EDQUOT is 67 on creating but 61 on
// syncing. A change to one stage's mapping must leave the others alone. ENOMEDIUM and EMEDIUMTYPE
// are Linux error numbers.
INSTANTIATE_TEST_SUITE_P(
    , PlatformFault,
    testing::Values(FaultCase{"OpenReadDeviceError", FileCall::open_read, EIO, 57},
                    FaultCase{"OpenReadLock", FileCall::open_read, EAGAIN, 70},
                    FaultCase{"OpenReadNoDevice", FileCall::open_read, ENXIO, 68},
                    FaultCase{"OpenReadNoMedium", FileCall::open_read, ENOMEDIUM, 71},
                    FaultCase{"OpenReadUnknownMedium", FileCall::open_read, EMEDIUMTYPE, 72},
                    FaultCase{"OpenReadOtherReason", FileCall::open_read, ENOMEM, 53},
                    FaultCase{"OpenWriteDeviceError", FileCall::inspect, EIO, 57},
                    FaultCase{"OpenWriteBusyProgramFile", FileCall::inspect, ETXTBSY, 70},
                    FaultCase{"OpenWriteNoDevice", FileCall::inspect, ENODEV, 68},
                    FaultCase{"OpenWriteOtherReason", FileCall::inspect, ENOMEM, 67},
                    FaultCase{"CreateDeviceError", FileCall::create_new, EIO, 57},
                    FaultCase{"CreateQuotaExhausted", FileCall::create_new, EDQUOT, 67},
                    FaultCase{"CreateAccessRefused", FileCall::create_new, EACCES, 75},
                    FaultCase{"CreateReadOnlyMedium", FileCall::create_new, EROFS, 70},
                    FaultCase{"ReadDeviceError", FileCall::read, EIO, 57},
                    FaultCase{"ReadLock", FileCall::read, EAGAIN, 70},
                    FaultCase{"ReadOtherReason", FileCall::read, EINVAL, 75},
                    FaultCase{"SyncDeviceError", FileCall::sync, EIO, 57},
                    FaultCase{"SyncMediumFull", FileCall::sync, ENOSPC, 61},
                    FaultCase{"SyncQuotaExhausted", FileCall::sync, EDQUOT, 61},
                    FaultCase{"SyncReadOnlyMedium", FileCall::sync, EROFS, 70},
                    FaultCase{"WriteDeviceError", FileCall::write, EIO, 57},
                    FaultCase{"WriteMediumFull", FileCall::write, ENOSPC, 61},
                    FaultCase{"WriteFileTooBig", FileCall::write, EFBIG, 61},
                    FaultCase{"WriteLock", FileCall::write, EAGAIN, 70},
                    FaultCase{"WriteReadOnlyMedium", FileCall::write, EROFS, 70},
                    FaultCase{"WriteOtherReason", FileCall::write, EPERM, 75},
                    FaultCase{"CloseDeviceError", FileCall::close, EIO, 57},
                    FaultCase{"CloseMediumFull", FileCall::close, ENOSPC, 61},
                    FaultCase{"ReplaceRefused", FileCall::replace, EACCES, 75},
                    FaultCase{"ReplaceInAStickyDirectory", FileCall::replace, EPERM, 75},
                    FaultCase{"ReplaceReadOnlyMedium", FileCall::replace, EROFS, 70},
                    FaultCase{"ReplaceDeviceError", FileCall::replace, EIO, 57},
                    FaultCase{"ReplaceMediumFull", FileCall::replace, ENOSPC, 61},
                    FaultCase{"FailedRemoveIsNoError", FileCall::remove, EIO, 0}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(ChannelErrors, ShortWriteReturns61AndTheOldFileStays) {
    layer.write_limit = 100;
    EXPECT_EQ(file_open_write(files, path("old.txt")).error, 0);
    // 512 bytes are still held back, so this succeeds despite the limit. The next byte forces them
    // out, the layer takes only 100 of the 512, and the write of "b" reports the shortfall.
    EXPECT_EQ(file_write(files, {{std::string(512, 'a')}}).error, 0);
    EXPECT_EQ(file_write(files, {{"b"}}).error, 61);
    // A close that returns 0 does not prove that the file was saved. The caller has to remember an
    // error from an earlier write.
    EXPECT_EQ(file_close_all(files).error, 0) << "reported once";
    EXPECT_EQ(contents("old.txt"), std::string(1000, 'o'));
    EXPECT_EQ(entries(), (std::set<std::string>{"in.txt", "old.txt"}));
}

TEST_F(ChannelErrors, AfterAFailedWriteOutNothingMoreGoesOutAndTheOldFileStays) {
    EXPECT_EQ(file_open_write(files, path("old.txt")).error, 0);
    EXPECT_EQ(file_write(files, {{std::string(512, 'a')}}).error, 0);
    layer.fail_next[FileCall::write] = EROFS;
    EXPECT_EQ(file_write(files, {{"b"}}).error, 70);
    // Accepted without an error but dropped: 1000 bytes would otherwise force another write out,
    // and the count below stays at 1, the failed attempt itself.
    EXPECT_EQ(file_write(files, {{std::string(1000, 'c')}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0) << "reported once";
    EXPECT_EQ(layer.count(FileCall::write), 1);
    EXPECT_EQ(layer.count(FileCall::replace), 0);
    EXPECT_EQ(contents("old.txt"), std::string(1000, 'o'));
    EXPECT_EQ(entries(), (std::set<std::string>{"in.txt", "old.txt"}));
    // The failure belongs to the one file only. After the close the same channel can write the
    // same file again, and this time it replaces the old one.
    EXPECT_EQ(file_open_write(files, path("old.txt")).error, 0);
    EXPECT_EQ(file_write(files, {{"new"}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("old.txt"), "new");
}

class FailedClose : public ChannelErrors, public testing::WithParamInterface<FaultCase> {};

TEST_P(FailedClose, LeavesTheOldFileAndFreesTheChannel) {
    const FaultCase& c = GetParam();
    EXPECT_EQ(file_open_write(files, path("old.txt")).error, 0);
    // More than the 512 bytes held back, so part of the data goes out before the fault is set and
    // the remainder is left for the close. That is how a write fault can still strike there.
    EXPECT_EQ(file_write(files, {{std::string(600, 'n')}}).error, 0);
    layer.fail_next[c.call] = c.platform_error;
    EXPECT_EQ(file_close_all(files).error, c.error);
    EXPECT_EQ(contents("old.txt"), std::string(1000, 'o'));
    EXPECT_EQ(entries(), (std::set<std::string>{"in.txt", "old.txt"})) << "the new file is gone";
    EXPECT_EQ(file_open_write(files, path("old.txt")).error, 0) << "the channel is free";
    EXPECT_EQ(file_write(files, {{"next"}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);
    EXPECT_EQ(contents("old.txt"), "next");
}

// Whichever closing stage fails, the outcome has to be the same: the old file whole, no leftover
// file beside it, and a channel ready for use.
INSTANTIATE_TEST_SUITE_P(
    Stages, FailedClose,
    testing::Values(FaultCase{"LastWriteOutMediumFull", FileCall::write, ENOSPC, 61},
                    FaultCase{"LastWriteOutReadOnlyMedium", FileCall::write, EROFS, 70},
                    FaultCase{"SyncDeviceError", FileCall::sync, EIO, 57},
                    FaultCase{"SyncMediumFull", FileCall::sync, ENOSPC, 61},
                    FaultCase{"CloseReadOnlyMedium", FileCall::close, EROFS, 70},
                    FaultCase{"ReplaceRefused", FileCall::replace, EACCES, 75}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(ChannelErrors, AnExceptionThroughAWriteOutLeavesTheOldFile) {
    {
        // A channel of its own, so that leaving the block destroys it before the folder is
        // checked. The fixture's channel would live until the test is over. No close is called, so
        // the new file has to be removed by the destructor.
        FileChannel dropped{layer};
        EXPECT_EQ(file_open_write(dropped, path("old.txt")).error, 0);
        EXPECT_EQ(file_write(dropped, {{std::string(512, 'n')}}).error, 0);
        // Set only after the 512 bytes are accepted; the next byte triggers the write that throws.
        layer.write_throws = true;
        EXPECT_THROW((void)file_write(dropped, {{"n"}}), FaultThrown);
    }
    EXPECT_EQ(contents("old.txt"), std::string(1000, 'o'));
    EXPECT_EQ(entries(), (std::set<std::string>{"in.txt", "old.txt"}));
}

TEST_F(ChannelErrors, FailedReadCanBeRetried) {
    EXPECT_EQ(file_open_read(files, path("in.txt")).error, 0);
    layer.fail_next[FileCall::read] = EIO;
    EXPECT_EQ(file_read_item(files).error, 57);
    // The failed read keeps the channel bound and loses no data: the retry gives "eins", not
    // "zwei" and not error 52.
    EXPECT_EQ(item_text(file_read_item(files)), "eins");
}

}  // namespace
}  // namespace zolm::test
