// The one test double of the file layer: it passes every call on to an
// inner layer (the POSIX layer, or files kept in memory), counts the calls
// by kind, and makes the calls a test names fail with the errno it names,
// once or every time. Only for faults that no real file system here can
// produce on demand, and for counting what the channel asks of the platform.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/file_layer.hpp"

namespace zolm::test {

// The calls of the file layer, by kind.
enum class FileCall {
    inspect,
    create_new,
    open_read,
    write,
    read,
    skip_hole,
    sync,
    close,
    replace,
    remove,
    append,
    locate,
    list,
    resolve
};

// Files kept in memory, by name: for the fuzz targets, and for read-only
// files made up as they are read, so that files of any size cost nothing.
struct MemoryFiles final : FileLayer {
    // Put `bytes` as the regular file `name`.
    void put(const std::string& name, std::string bytes);
    // Put a read-only file of `size` bytes whose byte at offset i is
    // `byte_at(i)`; from `hole` up to `hole_end` it is a hole, as a sparse
    // file has one: 0 bytes that skip_hole passes over.
    void generate(const std::string& name, std::size_t size,
                  std::function<char(std::size_t)> byte_at, std::size_t hole = 0,
                  std::size_t hole_end = 0);
    // The bytes of the file `name`; "" when there is none.
    std::string bytes(const std::string& name) const;

    int inspect(const std::string& name, FileFacts& facts) override;
    int create_new(const std::string& target, const FileFacts& replaced, FileHandle& file,
                   std::string& made) override;
    int open_read(const std::string& name, FileHandle& file) override;
    int write(FileHandle file, const char* data, std::size_t size, std::size_t& stored) override;
    int read(FileHandle file, char* data, std::size_t size, std::size_t& got) override;
    int skip_hole(FileHandle file, unsigned long long& skipped) override;
    int sync(FileHandle file) override;
    int close(FileHandle file) override;
    int replace(const std::string& from, const std::string& to) override;
    int remove(const std::string& name) override;
    int append(const std::string& name, std::string_view header, std::string_view line,
               std::string& written, std::size_t& stored) override;
    // A name with files below it ("NAME/...") is a folder; there are no links.
    int locate(const std::string& name, bool follow, FilePlace& place) override;
    int list(const std::string& folder, std::vector<std::string>& names) override;
    int resolve(const std::string& folder, std::string& full) override;

private:
    struct File {
        std::string bytes;
        std::size_t size = 0;                      // of a made-up file
        std::function<char(std::size_t)> byte_at;  // set for a made-up file
        std::size_t hole = 0;                      // of a made-up file: [hole, hole_end)
        std::size_t hole_end = 0;
    };
    struct OpenFile {
        std::string name;
        std::size_t offset = 0;
    };
    std::map<std::string, File> files_;
    std::map<FileHandle, OpenFile> open_;
    FileHandle next_handle_ = 3;
};

// What a write throws when told to, as any exception from below would.
struct FaultThrown {};

struct FaultFileLayer final : FileLayer {
    explicit FaultFileLayer(FileLayer& inner_layer = posix_file_layer()) : inner(inner_layer) {}

    FileLayer& inner;
    std::map<FileCall, int> fail_next;   // errno for the next call of that kind
    std::map<FileCall, int> fail_every;  // errno for every call of that kind
    // errno for the call of that kind with that number, counted from 1
    std::map<std::pair<FileCall, long long>, int> fail_at;
    // The process kills itself with SIGKILL at the call of that kind with
    // that number, before it is made: a program killed there (in a child).
    std::optional<std::pair<FileCall, long long>> kill_at;
    // The next write stores at most this many bytes and then fails with
    // ENOSPC, as a medium that fills up in the middle of it.
    std::optional<std::size_t> full_after;
    std::optional<std::size_t> write_limit;  // a write or an append stores at most this many bytes
    bool write_throws = false;               // the next write throws FaultThrown
    int read_signal = 0;  // when not 0: the next read notes it first, as a signal arriving would
    std::string made;     // the last new file created
    std::vector<std::size_t> write_sizes;
    long long bytes_written = 0;  // handed to writes, stored or not

    // How often a call of that kind was made.
    long long count(FileCall call) const { return calls_[static_cast<std::size_t>(call)]; }

    int inspect(const std::string& name, FileFacts& facts) override;
    int create_new(const std::string& target, const FileFacts& replaced, FileHandle& file,
                   std::string& new_name) override;
    int open_read(const std::string& name, FileHandle& file) override;
    int write(FileHandle file, const char* data, std::size_t size, std::size_t& stored) override;
    int read(FileHandle file, char* data, std::size_t size, std::size_t& got) override;
    int skip_hole(FileHandle file, unsigned long long& skipped) override;
    int sync(FileHandle file) override;
    int close(FileHandle file) override;
    int replace(const std::string& from, const std::string& to) override;
    int remove(const std::string& name) override;
    // An append of a line longer than `write_limit` stores the line only
    // up to it and says no more, as a medium that takes part of a write
    // without a reason.
    int append(const std::string& name, std::string_view header, std::string_view line,
               std::string& written, std::size_t& stored) override;
    int locate(const std::string& name, bool follow, FilePlace& place) override;
    int list(const std::string& folder, std::vector<std::string>& names) override;
    int resolve(const std::string& folder, std::string& full) override;

private:
    // Count the call; the injected errno for it, or 0.
    int fault_enter(FileCall call);

    std::array<long long, 14> calls_{};
};

}  // namespace zolm::test
