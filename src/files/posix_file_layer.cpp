// The file layer over POSIX calls. Handles are file descriptors opened
// with O_CLOEXEC; calls interrupted by a signal are repeated, and a write
// that the system takes only in part is continued until it is complete or
// fails, so the stored count is what really reached the file.
//
// No call here can wait on a file: a name is looked at before it is opened,
// reading opens with O_NONBLOCK and refuses what is not a regular file, and
// the file being written is a new one that this layer created, or the old
// regular file itself, opened with O_NOFOLLOW and O_NONBLOCK.
//
// A new file takes over the old one's access rights: permission bits,
// owner and group where they may be given, and its access ACL. The group
// bits never open the file to a group that could not reach it before.
//
// Where the folder lets no new file be made (an administrator's share)
// but the old file may be written, the old file is written in place: from
// its start, cut to what was written at the sync. That save is not in one
// step; it is the only way to save there at all, and the channel keeps the
// old bytes to write them back should it fail.
//
// An append reads the file's first line and last byte through the very
// descriptor it appends with, so the file checked is the file written. A
// missing file is written whole into a hidden file beside it, which takes
// the name only while no file has it (a rename that replaces nothing, or a
// second name); where the medium knows neither, the file is created
// exclusively.
#include "files/file_layer.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string_view>
#include <vector>

namespace zolm {

// FNV-1a over the machine's name: short, and only letters and digits.
const std::string& file_host_tag() {
    static const std::string tag = [] {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
        std::uint32_t hash = 2166136261u;
        for (const char* c = host; *c != '\0'; ++c) {
            hash ^= static_cast<unsigned char>(*c);
            hash *= 16777619u;
        }
        char text[9];
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
        return std::string(text);
    }();
    return tag;
}

namespace {

// Attempts at a hidden name for a new file before giving up.
constexpr int kNameAttempts = 100;

// True when `name` cannot be handed to the system as a path.
bool posix_name_unusable(const std::string& name) { return name.find('\0') != std::string::npos; }

// True when the directory part of `name` does not exist as a directory.
bool posix_directory_missing(const std::string& name) {
    const auto slash = name.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string directory = slash == 0 ? std::string("/") : name.substr(0, slash);
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
    return !S_ISDIR(info.st_mode);
}

// The errno of a failed call on `name`, a missing directory told apart.
int posix_failure(const std::string& name, int error) {
    if (error == ENOENT && posix_directory_missing(name)) return ENOTDIR;
    return error;
}

// Why a file of `mode` cannot be read as a text file, or 0.
int posix_unreadable_kind(mode_t mode) {
    if (S_ISDIR(mode)) return EISDIR;
    if (!S_ISREG(mode)) return EPERM;
    return 0;
}

// Why a file of `mode` cannot be appended to, or 0.
int posix_unwritable_kind(mode_t mode) {
    if (S_ISLNK(mode)) return ELOOP;
    if (S_ISDIR(mode)) return EISDIR;
    if (!S_ISREG(mode)) return ENXIO;
    return 0;
}

// The hidden name of attempt `attempt` beside `target`: a dot, the target's
// own name, this machine's tag, this process and the attempt.
std::string posix_hidden_name(const std::string& target, int attempt) {
    const auto slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%ld-%d", static_cast<long>(::getpid()), attempt);
    return directory + "." + base + "." + file_host_tag() + suffix;
}

// Seconds after which a hidden file of this machine is taken as left by a
// killed program; one of an older version, which names no machine, must be
// older still, since it may be another machine's under another clock.
constexpr time_t kLeftOverAge = time_t{24} * 60 * 60;
constexpr time_t kUntaggedLeftOverAge = 7 * kLeftOverAge;

// True when `part` is one or more decimal digits.
bool posix_digits(std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whose hidden name `tail` (what follows the target's name and its dot) is.
enum class LeftOver { none, this_machine, untagged };
LeftOver posix_left_over(std::string_view tail) {
    const auto dash = tail.rfind('-');
    if (dash == std::string_view::npos || !posix_digits(tail.substr(dash + 1)))
        return LeftOver::none;
    const std::string_view front = tail.substr(0, dash);  // [tag '-'] process
    const auto tag_end = front.find('-');
    if (tag_end == std::string_view::npos)
        return posix_digits(front) ? LeftOver::untagged : LeftOver::none;
    if (front.substr(0, tag_end) != file_host_tag() || !posix_digits(front.substr(tag_end + 1)))
        return LeftOver::none;
    return LeftOver::this_machine;
}

// Remove the hidden files beside `target` that a killed program left: our
// names, regular files, this machine's untouched for a day, those of an
// older version for a week; another machine's are never touched, since its
// clock may be another. What cannot go stays.
void posix_remove_left_overs(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string prefix =
        "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
    DIR* const folder = ::opendir(directory.c_str());
    if (folder == nullptr) return;
    const time_t now = ::time(nullptr);
    const int fd = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        const LeftOver whose = posix_left_over(name.substr(prefix.size()));
        if (whose == LeftOver::none) continue;
        const time_t age = whose == LeftOver::this_machine ? kLeftOverAge : kUntaggedLeftOverAge;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_mtime < now - age) ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(folder);
}

// Open `name` with `flags`, never through a link, never waiting on it and
// never as a controlling terminal; an interrupted call is repeated. The
// descriptor, or -1 with errno set.
int posix_open(const std::string& name, int flags, mode_t mode = 0666) {
    for (;;) {
        const int fd =
            ::open(name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// Write all of `bytes` to `fd`, continuing a write the system takes only
// in part; `stored` counts what reached the file. A write that takes
// nothing and gives no reason ends it without a failure.
int posix_write_all(int fd, std::string_view bytes, std::size_t& stored) {
    stored = 0;
    while (stored < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + stored, bytes.size() - stored);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        stored += static_cast<std::size_t>(n);
    }
    return 0;
}

// Write `bytes` into the new file `name`, created here: 0 or the errno,
// EEXIST when a file has the name. `whole` tells whether every byte got
// there; a file that did not get them all is removed.
int posix_write_new(const std::string& name, std::string_view bytes, bool& whole) {
    whole = false;
    const int fd = posix_open(name, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) return errno;
    std::size_t stored = 0;
    const int error = posix_write_all(fd, bytes, stored);
    ::close(fd);
    whole = error == 0 && stored == bytes.size();
    if (!whole) ::unlink(name.c_str());
    return error;
}

// Give the file `hidden` the name `name` unless a file has that name: 0,
// or the errno (EEXIST when a file has it). Where the system cannot rename
// without replacing, a second name is made and the first dropped. The
// name `hidden` is gone afterwards, whatever the outcome.
int posix_link_new(const std::string& hidden, const std::string& name) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EEXIST) {
        ::unlink(hidden.c_str());
        return EEXIST;
    }
#endif
    const int error = ::link(hidden.c_str(), name.c_str()) == 0 ? 0 : errno;
    ::unlink(hidden.c_str());
    return error;
}

// Create the missing file `name` as `bytes`, whole: 0 or the errno.
// `stored` is the size of the file made, 0 when none was; `exists` is set
// when another file took the name first.
int posix_create_whole(const std::string& name, std::string_view bytes, std::size_t& stored,
                       bool& exists) {
    stored = 0;
    exists = false;
    std::string hidden;
    for (int attempt = 0; hidden.empty(); ++attempt) {
        if (attempt == kNameAttempts) return EEXIST;
        const std::string candidate = posix_hidden_name(name, attempt);
        bool whole = false;
        const int error = posix_write_new(candidate, bytes, whole);
        if (error == EEXIST) continue;
        if (error != 0) return posix_failure(candidate, error);
        if (!whole) return 0;
        hidden = candidate;
    }
    const int error = posix_link_new(hidden, name);
    if (error == 0 || error == EEXIST) {
        exists = error == EEXIST;
        stored = exists ? 0 : bytes.size();
        return 0;
    }
    // Neither way is known here (a medium without second names, a file
    // system in memory): the file is created exclusively instead.
    bool whole = false;
    const int created = posix_write_new(name, bytes, whole);
    exists = created == EEXIST;
    if (exists) return 0;
    if (whole) stored = bytes.size();
    return posix_failure(name, created);
}

// True when `head`, the first bytes of a file, begin with the line `header`.
bool posix_starts_with_line(std::string_view head, std::string_view header) {
    if (head.substr(0, header.size()) != header) return false;
    const std::string_view end = head.substr(header.size());
    return end.substr(0, 1) == "\n" || end.substr(0, 2) == "\r\n";
}

// Give the new file `fd` the access ACL of the file `name`, or none when
// that has none; a medium without ACLs has nothing to give.
void posix_copy_acl(const std::string& name, int fd) {
#if defined(__linux__)
    constexpr const char* kAcl = "system.posix_acl_access";
    std::vector<char> acl(256);
    ssize_t size = -1;
    for (;;) {
        size = ::lgetxattr(name.c_str(), kAcl, acl.data(), acl.size());
        if (size >= 0 || errno != ERANGE) break;
        const ssize_t needed = ::lgetxattr(name.c_str(), kAcl, nullptr, 0);
        if (needed <= 0) break;
        acl.resize(static_cast<std::size_t>(needed));
    }
    if (size >= 0) {
        ::fsetxattr(fd, kAcl, acl.data(), static_cast<std::size_t>(size), 0);
    } else if (errno == ENODATA) {
        ::fremovexattr(fd, kAcl);  // one the folder's default ACL gave
    }
#else
    static_cast<void>(name);
    static_cast<void>(fd);
#endif
}

// Give the new file `fd` the owner, group, ACL and permission bits of the
// regular file `name` as `replaced` describes it. An owner that cannot be
// given stays ours; the group may still be given. A group that stays ours
// gets no more than the others had.
void posix_copy_rights(const std::string& name, const FileFacts& replaced, int fd) {
    const auto owner = static_cast<uid_t>(replaced.owner);
    const auto group = static_cast<gid_t>(replaced.group);
    if ((owner != ::geteuid() || group != ::getegid()) && ::fchown(fd, owner, group) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), group);
    }
    auto mode = static_cast<mode_t>(replaced.mode);
    struct stat made {};
    if (::fstat(fd, &made) != 0 || made.st_gid != group)
        mode = (mode & ~static_cast<mode_t>(070)) | (mode & (mode << 3) & 070);
    posix_copy_acl(name, fd);
    // The umask must not narrow what a teacher set.
    ::fchmod(fd, mode);
}

struct PosixFileLayer final : FileLayer {
    int inspect(const std::string& name, FileFacts& facts) override {
        facts = FileFacts{};
        if (posix_name_unusable(name)) return ENOENT;
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) {
            const int error = posix_failure(name, errno);
            return error == ENOENT ? 0 : error;
        }
        if (S_ISLNK(info.st_mode)) {
            facts.kind = FileKind::link;
        } else if (S_ISDIR(info.st_mode)) {
            facts.kind = FileKind::directory;
        } else if (S_ISREG(info.st_mode)) {
            facts.kind = FileKind::regular;
            facts.mode = info.st_mode & 0777;
            facts.owner = info.st_uid;
            facts.group = info.st_gid;
            if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) return errno;
        } else {
            facts.kind = FileKind::other;
        }
        return 0;
    }

    int create_new(const std::string& target, const FileFacts& replaced, FileHandle& file,
                   std::string& made) override {
        if (posix_name_unusable(target)) return ENOENT;
        const bool copy = replaced.kind == FileKind::regular;
        // A copy is ours alone until its rights are given: no one else can
        // open it meanwhile and keep the descriptor.
        const mode_t mode = copy ? 0600 : 0666;
        posix_remove_left_overs(target);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string name = posix_hidden_name(target, attempt);
            const int fd =
                ::open(name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
            if (fd < 0) {
                if (errno == EINTR) {
                    --attempt;
                    continue;
                }
                if (errno == EEXIST) continue;
                const int error = errno;
                // A folder closed to us, holding a file we may write.
                if (copy && (error == EACCES || error == EPERM)) {
                    const int in_place_error = open_in_place(target, file);
                    if (in_place_error == 0) made = target;
                    if (in_place_error != ENOENT) return in_place_error;
                }
                return posix_failure(name, error);
            }
            if (copy) posix_copy_rights(target, replaced, fd);
            file = fd;
            made = name;
            return 0;
        }
        return EEXIST;
    }

    // The old regular file `target`, opened for writing in place.
    int open_in_place(const std::string& target, FileHandle& file) {
        int fd = -1;
        do {
            fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return errno;
        struct stat info {};
        int error = 0;
        if (::fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && ::fcntl(fd, F_SETFL, 0) != 0))
            error = errno;
        else if (!S_ISREG(info.st_mode))
            error = S_ISDIR(info.st_mode) ? EISDIR : EPERM;
        if (error != 0) {
            ::close(fd);
            return error;
        }
        in_place_.push_back(fd);
        file = fd;
        return 0;
    }

    // True when `file` is an old file written in place.
    bool in_place(FileHandle file) const {
        return std::find(in_place_.begin(), in_place_.end(), file) != in_place_.end();
    }

    // The name is looked at first, so that a device is never opened; the
    // open itself cannot wait (a FIFO), and what it opened is looked at
    // again in case the name changed in between.
    int open_read(const std::string& name, FileHandle& file) override {
        if (posix_name_unusable(name)) return ENOENT;
        struct stat info {};
        if (::stat(name.c_str(), &info) != 0) return posix_failure(name, errno);
        if (const int error = posix_unreadable_kind(info.st_mode)) return error;
        int fd = -1;
        do {
            fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return posix_failure(name, errno);
        int error = 0;
        if (::fstat(fd, &info) != 0) {
            error = errno;
        } else {
            error = posix_unreadable_kind(info.st_mode);
        }
        if (error == 0 && ::fcntl(fd, F_SETFL, 0) != 0) error = errno;
        if (error != 0) {
            ::close(fd);
            return error;
        }
        file = fd;
        return 0;
    }

    int write(FileHandle file, const char* data, std::size_t size, std::size_t& stored) override {
        stored = 0;
        while (stored < size) {
            const ssize_t n = ::write(file, data + stored, size - stored);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return 0;  // nothing taken and no reason given
            stored += static_cast<std::size_t>(n);
        }
        return 0;
    }

    int read(FileHandle file, char* data, std::size_t size, std::size_t& got) override {
        got = 0;
        for (;;) {
            const ssize_t n = ::read(file, data, size);
            if (n >= 0) {
                got = static_cast<std::size_t>(n);
                return 0;
            }
            if (errno != EINTR) return errno;
        }
    }

    // A medium that cannot tell holes from data (EINVAL) has none; past the
    // last byte written (ENXIO) the rest of the file is a hole.
    int skip_hole(FileHandle file, unsigned long long& skipped) override {
        skipped = 0;
#ifdef SEEK_DATA
        const off_t at = ::lseek(file, 0, SEEK_CUR);
        if (at < 0) return errno;
        off_t data = ::lseek(file, at, SEEK_DATA);
        if (data < 0) {
            if (errno == EINVAL) return 0;
            if (errno != ENXIO) return errno;
            data = ::lseek(file, 0, SEEK_END);
            if (data < 0) return errno;
        }
        if (data < at) {
            // The file was cut meanwhile: nothing to pass over.
            return ::lseek(file, at, SEEK_SET) < 0 ? errno : 0;
        }
        skipped = static_cast<unsigned long long>(data - at);
#else
        static_cast<void>(file);
#endif
        return 0;
    }

    // A medium that cannot sync (EINVAL) has nothing more to bring out. A
    // file written in place is cut to what was written first.
    int sync(FileHandle file) override {
        if (in_place(file)) {
            const off_t end = ::lseek(file, 0, SEEK_CUR);
            if (end < 0) return errno;
            while (::ftruncate(file, end) != 0) {
                if (errno != EINTR) return errno;
            }
        }
        while (::fsync(file) != 0) {
            if (errno == EINVAL) return 0;
            if (errno != EINTR) return errno;
        }
        return 0;
    }

    // An interrupted close has still released the descriptor on this
    // system, so it is not repeated.
    int close(FileHandle file) override {
        in_place_.erase(std::remove(in_place_.begin(), in_place_.end(), file), in_place_.end());
        if (::close(file) != 0 && errno != EINTR) return errno;
        return 0;
    }

    // A file written in place is in its place already.
    int replace(const std::string& from, const std::string& to) override {
        if (posix_name_unusable(to)) return ENOENT;
        if (from == to) return 0;
        if (::rename(from.c_str(), to.c_str()) != 0) return posix_failure(to, errno);
        return 0;
    }

    int remove(const std::string& name) override {
        if (::unlink(name.c_str()) != 0) return errno;
        return 0;
    }

    int append(const std::string& name, std::string_view header, std::string_view line,
               std::string& written, std::size_t& stored) override {
        written.clear();
        stored = 0;
        if (posix_name_unusable(name)) return ENOENT;
        // What a killed first answer left goes once a program run, not at
        // every answer.
        if (swept_.insert(name).second) posix_remove_left_overs(name);
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) {
            if (errno != ENOENT) return posix_failure(name, errno);
            written = std::string(header) + "\n" + std::string(line);
            bool exists = false;
            const int error = posix_create_whole(name, written, stored, exists);
            if (!exists) return error;
            written.clear();
        } else if (const int error = posix_unwritable_kind(info.st_mode)) {
            return error;
        }
        const int fd = posix_open(name, O_RDWR | O_APPEND);
        if (fd < 0) return posix_failure(name, errno);
        const int error = append_checked(fd, header, line, written, stored);
        ::close(fd);
        return error;
    }

    int locate(const std::string& name, bool follow, FilePlace& place) override {
        place = FilePlace{};
        if (posix_name_unusable(name)) return ENOENT;
        struct stat info {};
        if ((follow ? ::stat(name.c_str(), &info) : ::lstat(name.c_str(), &info)) != 0)
            return errno;
        place.kind = S_ISLNK(info.st_mode)   ? FileKind::link
                     : S_ISDIR(info.st_mode) ? FileKind::directory
                     : S_ISREG(info.st_mode) ? FileKind::regular
                                             : FileKind::other;
        place.device = static_cast<unsigned long long>(info.st_dev);
        place.node = static_cast<unsigned long long>(info.st_ino);
        return 0;
    }

    int list(const std::string& folder, std::vector<std::string>& names) override {
        names.clear();
        if (posix_name_unusable(folder)) return ENOENT;
        DIR* const dir = ::opendir(folder.c_str());
        if (dir == nullptr) return errno;
        int error = 0;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (entry == nullptr) {
                error = errno;
                break;
            }
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        ::closedir(dir);
        return error;
    }

    int resolve(const std::string& folder, std::string& full) override {
        full.clear();
        if (posix_name_unusable(folder)) return ENOENT;
        char* const real = ::realpath(folder.c_str(), nullptr);
        if (real == nullptr) return errno;
        full = real;
        std::free(real);
        return 0;
    }

private:
    // Append `line` to the open file `fd` once its first line is `header`.
    static int append_checked(int fd, std::string_view header, std::string_view line,
                              std::string& written, std::size_t& stored) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) return errno;
        if (const int error = posix_unwritable_kind(info.st_mode)) return error;
        if (info.st_size == 0) {
            written = std::string(header) + "\n" + std::string(line);
        } else {
            std::string head(header.size() + 2, '\0');
            const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
            if (got < 0) return errno;
            head.resize(static_cast<std::size_t>(got));
            if (!posix_starts_with_line(head, header)) return EILSEQ;
            char last = '\n';
            if (::pread(fd, &last, 1, info.st_size - 1) != 1) return errno;
            // A last line cut short (an editor, a full disk) is ended first.
            written = (last == '\n' ? "" : "\n") + std::string(line);
        }
        return posix_write_all(fd, written, stored);
    }

    std::vector<FileHandle> in_place_;  // open old files written in place
    std::set<std::string> swept_;       // files appended to whose left-overs are gone
};

}  // namespace

FileLayer& posix_file_layer() {
    static PosixFileLayer layer;
    return layer;
}

}  // namespace zolm
