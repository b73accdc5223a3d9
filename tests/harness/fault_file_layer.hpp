// A file layer that passes every call on to the POSIX layer, counts the
// calls, and fails the ones a test names with the errno it names. Only for
// faults that no real file system here can produce on demand.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

#include "files/file_layer.hpp"

namespace zolm::test {

struct FaultFileLayer : FileLayer {
    FileLayer& real = posix_file_layer();
    int open_write_errno = 0, create_errno = 0, open_read_errno = 0, truncate_errno = 0,
        write_errno = 0, read_errno = 0, close_errno = 0;
    int writes = 0, truncates = 0, reads = 0;

    int open_write(const std::string& name, FileHandle& file) override {
        return open_write_errno ? open_write_errno : real.open_write(name, file);
    }
    int create(const std::string& name) override {
        return create_errno ? create_errno : real.create(name);
    }
    int open_read(const std::string& name, FileHandle& file) override {
        return open_read_errno ? open_read_errno : real.open_read(name, file);
    }
    int truncate(FileHandle file) override {
        ++truncates;
        return truncate_errno ? truncate_errno : real.truncate(file);
    }
    int write(FileHandle file, const char* data, std::size_t size, std::size_t& stored) override {
        ++writes;
        if (write_errno) {
            stored = 0;
            return write_errno;
        }
        return real.write(file, data, size, stored);
    }
    int read(FileHandle file, char* data, std::size_t size, std::size_t& got) override {
        ++reads;
        if (read_errno) {
            got = 0;
            return read_errno;
        }
        return real.read(file, data, size, got);
    }
    int close(FileHandle file) override {
        const int rc = real.close(file);
        return close_errno ? close_errno : rc;
    }
};

}  // namespace zolm::test
