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
    int inspect_errno = 0, create_errno = 0, open_read_errno = 0, write_errno = 0, read_errno = 0,
        sync_errno = 0, close_errno = 0, replace_errno = 0;
    int writes = 0, reads = 0, replaces = 0;

    int inspect(const std::string& name, FileFacts& facts) override {
        const int rc = real.inspect(name, facts);
        return inspect_errno ? inspect_errno : rc;
    }
    int create_new(const std::string& target, const FileFacts& replaced, FileHandle& file,
                   std::string& made) override {
        return create_errno ? create_errno : real.create_new(target, replaced, file, made);
    }
    int open_read(const std::string& name, FileHandle& file) override {
        return open_read_errno ? open_read_errno : real.open_read(name, file);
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
    int sync(FileHandle file) override { return sync_errno ? sync_errno : real.sync(file); }
    int close(FileHandle file) override {
        const int rc = real.close(file);
        return close_errno ? close_errno : rc;
    }
    int replace(const std::string& from, const std::string& to) override {
        ++replaces;
        return replace_errno ? replace_errno : real.replace(from, to);
    }
    int remove(const std::string& name) override { return real.remove(name); }
};

}  // namespace zolm::test
