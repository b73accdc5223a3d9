// The file layer: the few platform file operations the text file channel
// is built on. Each operation answers 0 when it succeeded, or the platform's
// errno value that tells why it failed; the channel alone decides which
// error number a failure becomes, since that depends on the operation.
//
// Beyond the plain errno values, an open reports ENOTDIR also when the
// name's directory part does not exist, so that a missing file (ENOENT) is
// never confused with a missing directory.
#pragma once

#include <cstddef>
#include <string>

namespace zolm {

// The layer's handle of an open file.
using FileHandle = int;

struct FileLayer {
    virtual ~FileLayer() = default;

    // Open the existing file `name` for writing only, its content unchanged.
    virtual int open_write(const std::string& name, FileHandle& file) = 0;

    // Create `name` as an empty file and close it again.
    virtual int create(const std::string& name) = 0;

    // Open the existing file `name` for reading only.
    virtual int open_read(const std::string& name, FileHandle& file) = 0;

    // Cut the file to length 0 and go to position 0.
    virtual int truncate(FileHandle file) = 0;

    // Write `size` bytes; `stored` is how many reached the file, also on failure.
    virtual int write(FileHandle file, const char* data, std::size_t size, std::size_t& stored) = 0;

    // Read up to `size` bytes; `got` is 0 at the end of the file.
    virtual int read(FileHandle file, char* data, std::size_t size, std::size_t& got) = 0;

    // Close the file; the handle is gone afterwards even when this fails.
    virtual int close(FileHandle file) = 0;
};

// The layer over the POSIX file calls.
FileLayer& posix_file_layer();

}  // namespace zolm
