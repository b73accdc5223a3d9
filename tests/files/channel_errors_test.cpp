// Error numbers of the text file channel: misuse of channel numbers and
// directions, and platform failures that only an injected fault produces
// (device errors, short writes, failing cuts and closes).
#include <functional>
#include <string>

#include "file_test_support.hpp"

namespace zolm::test {
namespace {

using Paths = std::function<std::string(const std::string&)>;
using Step = std::function<void(FileChannels&, const Paths&)>;

class ChannelErrors : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        put("in.txt", "eins\r\nzwei\r\n");
        put("old.txt", std::string(1000, 'o'));
    }

    Paths paths() const {
        return [this](const std::string& name) { return path(name); };
    }

    ScriptedLayer layer;
    FileChannels files{layer};
};

struct MisuseCase {
    const char* name;
    Step setup;
    Step operation;
    int error;  // 0: the operation is allowed
};

class ChannelMisuse : public ChannelErrors, public testing::WithParamInterface<MisuseCase> {};

TEST_P(ChannelMisuse, RaisesItsError) {
    const MisuseCase& c = GetParam();
    const Paths p = paths();
    c.setup(files, p);
    EXPECT_EQ(raised_by([&] { c.operation(files, p); }), c.error);
}

// Bind `name` on channel n for reading or writing.
Step open_read(const char* name, int n) {
    return [=](FileChannels& f, const Paths& p) { file_open_read(f, p(name), n); };
}
Step open_write(const char* name, int n) {
    return [=](FileChannels& f, const Paths& p) { file_open_write(f, p(name), n); };
}
Step write_on(int n) {
    return [=](FileChannels& f, const Paths&) { file_write(f, n, {{"x"}}); };
}
Step read_item_on(int n) {
    return [=](FileChannels& f, const Paths&) { file_read_item(f, n); };
}
Step eof_on(int n) {
    return [=](FileChannels& f, const Paths&) { file_eof(f, n); };
}
const Step nothing = [](FileChannels&, const Paths&) {};

INSTANTIATE_TEST_SUITE_P(
    , ChannelMisuse,
    testing::Values(
        MisuseCase{"WriteOnUnboundChannel", nothing, write_on(1), 52},
        MisuseCase{"ReadItemOnUnboundChannel", nothing, read_item_on(1), 52},
        MisuseCase{"EofOnUnboundChannel", nothing, eof_on(1), 52},
        MisuseCase{"WriteOnChannel0", nothing, write_on(0), 52},
        MisuseCase{"WriteOnChannel256", nothing, write_on(256), 52},
        MisuseCase{"ReadItemOnChannelMinus1", nothing, read_item_on(-1), 52},
        MisuseCase{"EofOnChannel300", nothing, eof_on(300), 52},
        MisuseCase{"OpenWriteOnChannel0", nothing, open_write("a.txt", 0), 52},
        MisuseCase{"OpenReadOnChannel256", nothing, open_read("in.txt", 256), 52},
        MisuseCase{"OpenWriteOnChannel255", nothing, open_write("a.txt", 255), 0},
        MisuseCase{"WriteOnReadingChannel", open_read("in.txt", 1), write_on(1), 54},
        MisuseCase{"EofOnWritingChannel", open_write("a.txt", 1), eof_on(1), 54},
        MisuseCase{"ReadItemOnWritingChannel", open_write("a.txt", 1), read_item_on(1), 62},
        MisuseCase{"OpenWriteOnBoundChannel", open_write("a.txt", 1), open_write("b.txt", 1), 55},
        MisuseCase{"OpenReadOnBoundChannel", open_read("in.txt", 1), open_read("old.txt", 1), 55},
        MisuseCase{"OpenWriteOfAWritingChannelsFile", open_write("a.txt", 1),
                   open_write("a.txt", 2), 55},
        MisuseCase{"OpenWriteOfAReadingChannelsFile", open_read("in.txt", 1),
                   open_write("in.txt", 2), 55},
        MisuseCase{"OpenReadOfABoundChannelsFile", open_write("in.txt", 1), open_read("in.txt", 2),
                   0},
        MisuseCase{"ReadItemOnReadingChannel", open_read("in.txt", 7), read_item_on(7), 0}),
    [](const testing::TestParamInfo<MisuseCase>& info) { return info.param.name; });

TEST_F(ChannelErrors, RefusedOpenLeavesTheBoundChannelAsItWas) {
    file_open_read(files, path("in.txt"), 1);
    EXPECT_EQ(raised_by([&] { file_open_write(files, path("old.txt"), 1); }), 55);
    EXPECT_EQ(file_read_item(files, 1), "eins");
    EXPECT_EQ(contents("old.txt"), std::string(1000, 'o'));
}

TEST_F(ChannelErrors, NamesAreComparedAsGiven) {
    file_open_write(files, path("a.txt"), 1);
    const std::string same_file = (dir_ / "." / "a.txt").string();
    EXPECT_EQ(raised_by([&] { file_open_write(files, same_file, 2); }), 0);
}

TEST_F(ChannelErrors, FailedOpenBindsNothing) {
    layer.fail_next[FileCall::open_read] = EIO;
    EXPECT_EQ(raised_by([&] { file_open_read(files, path("in.txt"), 1); }), 57);
    EXPECT_EQ(raised_by([&] { file_eof(files, 1); }), 52);
    file_open_read(files, path("in.txt"), 1);
    EXPECT_EQ(file_read_item(files, 1), "eins");
}

struct FaultCase {
    const char* name;
    FileCall call;
    int platform_error;
    int error;
};

// Bind channel 1 for the call under test and drive the channel until the
// platform call happens.
void drive_to(FileCall call, FileChannels& files, const Paths& p) {
    switch (call) {
    case FileCall::open_read: file_open_read(files, p("in.txt"), 1); break;
    case FileCall::inspect: file_open_write(files, p("old.txt"), 1); break;
    case FileCall::create_new: file_open_write(files, p("new.txt"), 1); break;
    case FileCall::read:
        file_open_read(files, p("in.txt"), 1);
        file_eof(files, 1);
        break;
    case FileCall::write:
    case FileCall::sync:
    case FileCall::close:
    case FileCall::replace:
    case FileCall::remove:
        file_open_write(files, p("old.txt"), 1);
        file_write(files, 1, {{"abc"}});
        file_close_all(files);
        break;
    }
}

class PlatformFault : public ChannelErrors, public testing::WithParamInterface<FaultCase> {};

TEST_P(PlatformFault, MapsOntoItsError) {
    const FaultCase& c = GetParam();
    layer.fail_next[c.call] = c.platform_error;
    EXPECT_EQ(raised_by([&] { drive_to(c.call, files, paths()); }), c.error);
}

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

TEST_F(ChannelErrors, ShortWriteRaises61AndTheOldFileStays) {
    layer.write_limit = 100;
    file_open_write(files, path("old.txt"), 1);
    file_write(files, 1, {{std::string(512, 'a')}});
    EXPECT_EQ(raised_by([&] { file_write(files, 1, {{"b"}}); }), 61);
    EXPECT_EQ(raised_by([&] { file_close_all(files); }), 0) << "reported once";
    EXPECT_EQ(contents("old.txt"), std::string(1000, 'o'));
    EXPECT_EQ(entries(), (std::set<std::string>{"in.txt", "old.txt"}));
}

TEST_F(ChannelErrors, AfterAFailedWriteOutNothingMoreGoesOutAndTheOldFileStays) {
    file_open_write(files, path("old.txt"), 1);
    file_write(files, 1, {{std::string(512, 'a')}});
    layer.fail_next[FileCall::write] = EROFS;
    EXPECT_EQ(raised_by([&] { file_write(files, 1, {{"b"}}); }), 70);
    EXPECT_EQ(raised_by([&] { file_write(files, 1, {{std::string(1000, 'c')}}); }), 0);
    EXPECT_EQ(raised_by([&] { file_close_all(files); }), 0) << "reported once";
    EXPECT_EQ(layer.count(FileCall::write), 1);
    EXPECT_EQ(layer.count(FileCall::replace), 0);
    EXPECT_EQ(contents("old.txt"), std::string(1000, 'o'));
    EXPECT_EQ(entries(), (std::set<std::string>{"in.txt", "old.txt"}));
    file_open_write(files, path("old.txt"), 1);
    file_write(files, 1, {{"new"}});
    file_close_all(files);
    EXPECT_EQ(contents("old.txt"), "new");
}

class FailedClose : public ChannelErrors, public testing::WithParamInterface<FaultCase> {};

TEST_P(FailedClose, LeavesTheOldFileAndFreesTheChannel) {
    const FaultCase& c = GetParam();
    file_open_write(files, path("old.txt"), 1);
    file_write(files, 1, {{std::string(600, 'n')}});
    layer.fail_next[c.call] = c.platform_error;
    EXPECT_EQ(raised_by([&] { file_close_all(files); }), c.error);
    EXPECT_EQ(contents("old.txt"), std::string(1000, 'o'));
    EXPECT_EQ(entries(), (std::set<std::string>{"in.txt", "old.txt"})) << "the new file is gone";
    EXPECT_EQ(raised_by([&] { file_open_write(files, path("old.txt"), 1); }), 0)
        << "the channel is free";
    file_write(files, 1, {{"next"}});
    file_close_all(files);
    EXPECT_EQ(contents("old.txt"), "next");
}

INSTANTIATE_TEST_SUITE_P(
    Stages, FailedClose,
    testing::Values(FaultCase{"LastWriteOutMediumFull", FileCall::write, ENOSPC, 61},
                    FaultCase{"LastWriteOutReadOnlyMedium", FileCall::write, EROFS, 70},
                    FaultCase{"SyncDeviceError", FileCall::sync, EIO, 57},
                    FaultCase{"SyncMediumFull", FileCall::sync, ENOSPC, 61},
                    FaultCase{"CloseReadOnlyMedium", FileCall::close, EROFS, 70},
                    FaultCase{"ReplaceRefused", FileCall::replace, EACCES, 75}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(ChannelErrors, FailedCloseFreesThatChannelAndLeavesTheLaterOnesBound) {
    file_open_write(files, path("a.txt"), 1);
    file_open_write(files, path("b.txt"), 2);
    file_open_read(files, path("in.txt"), 3);
    file_write(files, 1, {{"lost"}});
    file_write(files, 2, {{"kept"}});
    layer.fail_next[FileCall::write] = ENOSPC;
    EXPECT_EQ(raised_by([&] { file_close_all(files); }), 61);
    EXPECT_FALSE(std::filesystem::exists(path("a.txt")));
    EXPECT_EQ(raised_by([&] { file_open_write(files, path("c.txt"), 2); }), 55);
    EXPECT_EQ(file_read_item(files, 3), "eins");
    EXPECT_EQ(raised_by([&] { file_open_write(files, path("c.txt"), 1); }), 0);

    file_close_all(files);
    EXPECT_EQ(contents("b.txt"), "kept");
    EXPECT_EQ(contents("c.txt"), "");
}

TEST_F(ChannelErrors, SignalDuringAWriteOutLeavesTheOldFile) {
    {
        FileChannels dropped{layer};
        file_open_write(dropped, path("old.txt"), 1);
        file_write(dropped, 1, {{std::string(512, 'n')}});
        layer.write_signal = 2;
        EXPECT_THROW(file_write(dropped, 1, {{"n"}}), Signalled);
    }
    EXPECT_EQ(contents("old.txt"), std::string(1000, 'o'));
    EXPECT_EQ(entries(), (std::set<std::string>{"in.txt", "old.txt"}));
}

TEST_F(ChannelErrors, FailedReadCanBeRetried) {
    file_open_read(files, path("in.txt"), 1);
    layer.fail_next[FileCall::read] = EIO;
    EXPECT_EQ(raised_by([&] { file_read_item(files, 1); }), 57);
    EXPECT_EQ(file_read_item(files, 1), "eins");
}

}  // namespace
}  // namespace zolm::test
