// The file layer over POSIX calls. Handles are file descriptors opened
// with O_CLOEXEC; calls interrupted by a signal are repeated, and a write
// that the system takes only in part is continued until it is complete or
// fails, so the stored count is what really reached the file.
//
// No call here can wait on a file: a name is looked at before it is opened,
// reading opens with O_NONBLOCK and refuses what is not a regular file, and
// the file being written is always a new one that this layer created.
#include "files/file_layer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace zolm {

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

// The hidden name of attempt `attempt` beside `target`: a dot, the target's
// own name, this process and the attempt.
std::string posix_hidden_name(const std::string& target, int attempt) {
    const auto slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%ld-%d", static_cast<long>(::getpid()), attempt);
    return directory + "." + base + suffix;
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
        const mode_t mode = copy ? static_cast<mode_t>(replaced.mode) : 0666;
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
                return posix_failure(name, errno);
            }
            if (copy) {
                // The umask must not narrow what a teacher set. An owner that
                // cannot be given stays ours; the group may still be given.
                const auto owner = static_cast<uid_t>(replaced.owner);
                const auto group = static_cast<gid_t>(replaced.group);
                if ((owner != ::geteuid() || group != ::getegid()) &&
                    ::fchown(fd, owner, group) != 0) {
                    [[maybe_unused]] const int ignored =
                        ::fchown(fd, static_cast<uid_t>(-1), group);
                }
                ::fchmod(fd, mode);
            }
            file = fd;
            made = name;
            return 0;
        }
        return EEXIST;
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

    // A medium that cannot sync (EINVAL) has nothing more to bring out.
    int sync(FileHandle file) override {
        while (::fsync(file) != 0) {
            if (errno == EINVAL) return 0;
            if (errno != EINTR) return errno;
        }
        return 0;
    }

    // An interrupted close has still released the descriptor on this
    // system, so it is not repeated.
    int close(FileHandle file) override {
        if (::close(file) != 0 && errno != EINTR) return errno;
        return 0;
    }

    int replace(const std::string& from, const std::string& to) override {
        if (posix_name_unusable(to)) return ENOENT;
        if (::rename(from.c_str(), to.c_str()) != 0) return posix_failure(to, errno);
        return 0;
    }

    int remove(const std::string& name) override {
        if (::unlink(name.c_str()) != 0) return errno;
        return 0;
    }
};

}  // namespace

FileLayer& posix_file_layer() {
    static PosixFileLayer layer;
    return layer;
}

}  // namespace zolm
