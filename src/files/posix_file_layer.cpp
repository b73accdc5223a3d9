// The file layer over POSIX calls. Handles are file descriptors opened
// with O_CLOEXEC; calls interrupted by a signal are repeated, and a write
// that the system takes only in part is continued until it is complete or
// fails, so the stored count is what really reached the file.
#include "files/file_layer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace zolm {

namespace {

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

// Open `name` with `flags`, repeating an interrupted call; 0 or errno.
int posix_open(const std::string& name, int flags, FileHandle& file) {
    if (posix_name_unusable(name)) return ENOENT;
    for (;;) {
        const int fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            file = fd;
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno == ENOENT && posix_directory_missing(name)) return ENOTDIR;
        return errno;
    }
}

struct PosixFileLayer final : FileLayer {
    int open_write(const std::string& name, FileHandle& file) override {
        return posix_open(name, O_WRONLY, file);
    }

    int create(const std::string& name) override {
        FileHandle file = -1;
        if (const int error = posix_open(name, O_WRONLY | O_CREAT, file)) return error;
        return close(file);
    }

    // A directory opens for reading on this system; it is refused here, at
    // the open, rather than at the first read.
    int open_read(const std::string& name, FileHandle& file) override {
        FileHandle fd = -1;
        if (const int error = posix_open(name, O_RDONLY, fd)) return error;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(fd);
            return EISDIR;
        }
        file = fd;
        return 0;
    }

    int truncate(FileHandle file) override {
        while (::ftruncate(file, 0) != 0) {
            if (errno != EINTR) return errno;
        }
        if (::lseek(file, 0, SEEK_SET) < 0) return errno;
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

    // An interrupted close has still released the descriptor on this
    // system, so it is not repeated.
    int close(FileHandle file) override {
        if (::close(file) != 0 && errno != EINTR) return errno;
        return 0;
    }
};

}  // namespace

FileLayer& posix_file_layer() {
    static PosixFileLayer layer;
    return layer;
}

}  // namespace zolm
