// Saving where access rights matter: a folder the pupil may not write
// (the file is written in place), the rights the new file takes over from
// the old one (group bits, ACLs). The pupil is an unprivileged user in a
// forked child.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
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

constexpr unsigned kPupil = 1000;
constexpr unsigned kPupils = 1000;  // the pupil's own group
constexpr unsigned kTeacher = 2000;
constexpr unsigned kTeachers = 3000;

// Save `text` as `name` through the channel; the error number of the
// first step that failed, or 0.
int save(FileLayer& layer, const std::string& name, const std::string& text) {
    FileChannel files{layer};
    if (const int error = file_open_write(files, name).error) return error;
    if (const int error = file_write(files, {{text}}).error) return error;
    return file_close_all(files).error;
}

// The facts of `name`, a link not followed.
struct stat facts_of(const std::string& name) {
    struct stat info {};
    ::lstat(name.c_str(), &info);
    return info;
}

class ChannelRights : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "only a privileged user can play the pupil";
    }

    // Put `bytes` as `name`, owned by the teacher with `mode`.
    void put_owned(const std::string& name, const std::string& bytes, mode_t mode) const {
        put(name, bytes);
        ASSERT_EQ(::chown(path(name).c_str(), kTeacher, kTeachers), 0);
        ASSERT_EQ(::chmod(path(name).c_str(), mode), 0);
    }

    // The pupil saves `text` as ZOLM.TXT; the error number, or a status of
    // the child.
    int pupil_saves(const std::string& text, const std::vector<unsigned>& groups = {}) const {
        const std::string name = path("ZOLM.TXT");
        return run_as_user(kPupil, kPupils, groups,
                           [&] { return save(posix_file_layer(), name, text); });
    }
};

struct LockedCase {
    const char* name;
    std::function<void()> prepare;
    std::string text;
    int error;
    std::string after;  // ZOLM.TXT afterwards
};

TEST_F(ChannelRights, AFolderClosedToThePupilIsSavedInPlaceWhereTheFileMayBeWritten) {
    const std::string old(1000, 'o');
    const std::string longer(2000, 'n');
    const auto writable = [&] { put_owned("ZOLM.TXT", old, 0666); };
    const LockedCase cases[] = {
        {"shorter new content", writable, "neu\r\n", 0, "neu\r\n"},
        {"longer new content", writable, longer, 0, longer},
        {"nothing written", writable, "", 0, ""},
        {"a file the pupil may not write", [&] { put_owned("ZOLM.TXT", old, 0644); }, "neu", 75,
         old},
        {"no file yet", [] {}, "neu", 75, ""},
        {"a link to a file the pupil may write",
         [&] {
             put_owned("target", old, 0666);
             std::filesystem::create_symlink(path("target"), path("ZOLM.TXT"));
         },
         "neu", 75, old},
    };
    for (const LockedCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& entry : entries()) std::filesystem::remove(path(entry));
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);  // root's, closed to the pupil
        c.prepare();
        const std::set<std::string> before = entries();
        const struct stat old_facts = facts_of(path("ZOLM.TXT"));
        EXPECT_EQ(pupil_saves(c.text), c.error);
        EXPECT_EQ(contents("ZOLM.TXT"), c.after);
        EXPECT_EQ(entries(), before);
        const struct stat facts = facts_of(path("ZOLM.TXT"));
        EXPECT_EQ(facts.st_ino, old_facts.st_ino);
        EXPECT_EQ(facts.st_mode, old_facts.st_mode);
        EXPECT_EQ(facts.st_uid, old_facts.st_uid);
        if (std::filesystem::exists(path("target"))) {
            EXPECT_EQ(contents("target"), old);
        }
    }
}

TEST_F(ChannelRights, AFailedSaveInPlaceNeverRemovesTheFile) {
    put_owned("ZOLM.TXT", "alt\r\n", 0666);
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string name = path("ZOLM.TXT");
    const int result = run_as_user(kPupil, kPupils, {}, [&] {
        FaultFileLayer failing;
        failing.fail_next[FileCall::write] = EIO;
        if (save(failing, name, std::string(600, 'n')) != 57) return 1;
        FaultFileLayer layer;
        FileChannel files{layer};
        if (file_open_write(files, name).error != 0 || file_write(files, {{"neu"}}).error != 0)
            return 3;
        file_discard_all(files);
        return layer.count(FileCall::remove) == 0 ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(name));
    EXPECT_EQ(contents("ZOLM.TXT"), "alt\r\n") << "nothing got out";
}

// A save in place that fails part way: the old bytes go back, whatever
// step failed, and the file is as long as before. The steps, as the file
// layer sees them: the old file read (open_read 1, read, close 1), the new
// bytes in one write (write 1), cut and synced (sync 1), closed (close 2);
// writing back: opened anew (create_new 2), write 2, sync 2, close 3.
struct InPlaceFault {
    const char* name;
    std::function<void(FaultFileLayer&)> inject;
    int result;         // the save's error number, or -1 for a kill
    std::string after;  // ZOLM.TXT afterwards
};

std::string repeated(const std::string& unit, std::size_t size) {
    std::string text;
    while (text.size() < size) text += unit;
    text.resize(size);
    return text;
}

TEST_F(ChannelRights, ASaveInPlaceThatFailsPartWayWritesTheOldBytesBack) {
    const std::string old = repeated("alt\r\n", 2095);
    const std::string text = repeated("neu\r\n", 605);
    const std::string mixed = text + old.substr(text.size());
    const auto at = [](FileCall call, long long number, int error) {
        return [=](FaultFileLayer& l) { l.fail_at[{call, number}] = error; };
    };
    const auto killed = [](FileCall call, long long number) {
        return [=](FaultFileLayer& l) { l.kill_at = std::pair{call, number}; };
    };
    const InPlaceFault cases[] = {
        {"the write fails", at(FileCall::write, 1, EIO), 57, old},
        {"the medium is full in the middle of the write",
         [](FaultFileLayer& l) { l.full_after = 300; }, 61, old},
        {"the sync fails", at(FileCall::sync, 1, EIO), 57, old},
        {"the close fails", at(FileCall::close, 2, EIO), 57, old},
        {"the old bytes cannot be read: saved all the same", at(FileCall::open_read, 1, EACCES), 0,
         text},
        {"the old bytes cannot be read, nor be written back",
         [](FaultFileLayer& l) {
             l.fail_at[{FileCall::read, 1}] = EIO;
             l.full_after = 300;
         },
         61, text.substr(0, 300) + old.substr(300)},
        {"writing back fails too: what the first failure left",
         [](FaultFileLayer& l) {
             l.fail_at[{FileCall::sync, 1}] = EIO;
             l.fail_at[{FileCall::write, 2}] = EIO;
         },
         57, mixed},
        {"killed before the write: nothing went out", killed(FileCall::write, 1), -1, old},
        {"killed between the write and the cut: the one mixed file", killed(FileCall::sync, 1), -1,
         mixed},
        {"killed after the sync: the new file", killed(FileCall::close, 2), -1, text},
        {"killed while writing back",
         [](FaultFileLayer& l) {
             l.fail_at[{FileCall::sync, 1}] = EIO;
             l.kill_at = std::pair{FileCall::write, 2};
         },
         -1, mixed},
        {"killed before the old bytes are synced: they are back",
         [](FaultFileLayer& l) {
             l.fail_at[{FileCall::sync, 1}] = EIO;
             l.kill_at = std::pair{FileCall::sync, 2};
         },
         -1, old},
    };
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);  // root's, closed to the pupil
    const std::string name = path("ZOLM.TXT");
    for (const InPlaceFault& c : cases) {
        SCOPED_TRACE(c.name);
        put_owned("ZOLM.TXT", old, 0666);
        const struct stat before = facts_of(name);
        const int result = run_as_user(kPupil, kPupils, {}, [&] {
            FaultFileLayer layer;
            c.inject(layer);
            return save(layer, name, text);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(contents("ZOLM.TXT"), c.after);
        EXPECT_EQ(entries(), std::set<std::string>{"ZOLM.TXT"});
        EXPECT_EQ(facts_of(name).st_ino, before.st_ino) << "written in place";
    }
}

// The new bytes of a save in place go out in one write at the close, so
// that a failure before it leaves the file untouched.
TEST_F(ChannelRights, ASaveInPlaceWritesItsBytesInOneWrite) {
    constexpr std::size_t kBytes = std::size_t{30} * 62;  // thirty lines of 60 and CR LF
    put_owned("ZOLM.TXT", std::string(1000, 'o'), 0666);
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string name = path("ZOLM.TXT");
    const int result = run_as_user(kPupil, kPupils, {}, [&] {
        FaultFileLayer layer;
        FileChannel files{layer};
        if (file_open_write(files, name).error != 0) return 1;
        for (int line = 0; line < 30; ++line) {
            if (file_write(files, {{std::string(60, 'n'), Separator::line_end}}).error != 0)
                return 2;
        }
        if (layer.count(FileCall::write) != 0) return 3;  // nothing out before the close
        if (file_close_all(files).error != 0) return 4;
        return layer.write_sizes == std::vector<std::size_t>{kBytes} ? 0 : 5;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(contents("ZOLM.TXT"), repeated(std::string(60, 'n') + "\r\n", kBytes));
}

struct GroupCase {
    const char* name;
    std::vector<unsigned> groups;  // the pupil's further groups
    unsigned group;                // of the new file
    mode_t mode;                   // of the new file
};

TEST_F(ChannelRights, TheGroupBitsNeverOpenTheFileToTheWrongGroup) {
    const GroupCase cases[] = {
        // The pupil may not give the teachers' group: the file stays in the
        // pupil's group, which gets what the others had, no more.
        {"group that cannot be given", {}, kPupils, 0622},
        {"group the pupil belongs to", {kTeachers}, kTeachers, 0662},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& entry : entries()) std::filesystem::remove(path(entry));
        ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
        put_owned("ZOLM.TXT", "alt", 0662);  // the others may only write
        EXPECT_EQ(pupil_saves("neu", c.groups), 0);
        const struct stat facts = facts_of(path("ZOLM.TXT"));
        EXPECT_EQ(contents("ZOLM.TXT"), "neu");
        EXPECT_EQ(facts.st_uid, kPupil) << "an owner that cannot be given stays the pupil";
        EXPECT_EQ(facts.st_gid, c.group);
        EXPECT_EQ(facts.st_mode & 07777, c.mode);
    }
}

// An access ACL in the form the system keeps it: version 2, then entries
// of a tag, the permissions and a user or group number.
std::string acl_bytes(const std::vector<std::array<std::uint32_t, 3>>& entries) {
    std::string bytes;
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const auto put16 = [&](std::uint32_t v) {
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>((v >> 8) & 0xff);
    };
    put32(2);
    for (const auto& [tag, perm, id] : entries) {
        put16(tag);
        put16(perm);
        put32(id);
    }
    return bytes;
}

constexpr std::uint32_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20, kNoId = 0xffffffff;

// The access ACL of `name`, or "" when it has none.
std::string acl_of(const std::string& name) {
    char bytes[512];
    const ssize_t size = ::getxattr(name.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
    return size < 0 ? "" : std::string(bytes, static_cast<std::size_t>(size));
}

TEST_F(ChannelRights, ANewFileKeepsTheOldOnesAccessAcl) {
    // rw for the owner, rw for the teacher by name, r for the group and the others.
    const std::string acl = acl_bytes({{kUserObj, 6, kNoId},
                                       {kUser, 6, kTeacher},
                                       {kGroupObj, 4, kNoId},
                                       {kMask, 6, kNoId},
                                       {kOther, 4, kNoId}});
    const std::string folder_default = acl_bytes({{kUserObj, 6, kNoId},
                                                  {kUser, 6, kTeacher},
                                                  {kGroupObj, 0, kNoId},
                                                  {kMask, 6, kNoId},
                                                  {kOther, 0, kNoId}});
    const std::string dir = dir_.string();
    const std::string name = path("ZOLM.TXT");
    const int result = run_on_private_medium(dir, {}, [&] {
        std::ofstream(name) << "alt";
        if (::setxattr(name.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
            return errno == EOPNOTSUPP ? 200 : setup_failed;
        if (save(posix_file_layer(), name, "neu") != 0) return 1;
        if (acl_of(name) != acl) return 2;
        if ((facts_of(name).st_mode & 0777) != 0664) return 3;
        // A folder's default ACL gives a new file no rights the old one lacked.
        if (::setxattr(dir.c_str(), "system.posix_acl_default", folder_default.data(),
                       folder_default.size(), 0) != 0 ||
            ::removexattr(name.c_str(), "system.posix_acl_access") != 0 ||
            ::chmod(name.c_str(), 0600) != 0)
            return setup_failed;
        if (save(posix_file_layer(), name, "neu") != 0) return 4;
        if (!acl_of(name).empty()) return 5;
        if ((facts_of(name).st_mode & 0777) != 0600) return 6;
        return 0;
    });
    if (private_mount_refused(result)) GTEST_SKIP() << "no private mount";
    if (result == 200) GTEST_SKIP() << "no ACLs on this system's tmpfs";
    ASSERT_NE(result, setup_failed);
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace zolm::test
