// The text file channel: one channel that binds one file for sequential
// writing (line by line, with print zones of 14 columns) or reading (item
// by item), through a 512-byte buffer of its own. The channel is free or
// bound; an open binds it, close all frees it.
//
// Every operation returns what happened (files/file_result.hpp): 0 or the
// error number of the failure, at which the operation stopped where it
// stood; what was done before stays done. The end of the file is a value.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/file_result.hpp"

namespace zolm {

struct FileLayer;  // files/file_layer.hpp

// What follows an item of a write statement.
enum class Separator { none, zone, line_end };

struct WriteItem {
    std::string_view text;  // code page 437 bytes
    Separator separator = Separator::none;
};

struct BoundFile;  // the file of a bound channel; files/channel.cpp

struct FileChannel {
    explicit FileChannel(FileLayer& layer);
    ~FileChannel();
    FileChannel(const FileChannel&) = delete;
    FileChannel& operator=(const FileChannel&) = delete;

    FileLayer& layer;
    std::unique_ptr<BoundFile> bound;  // empty while the channel is free
};

// Bind the channel to `name` for writing. The bytes go into a new file
// that takes the place of `name` only at the close; `name` must be a
// regular file, a link (which is replaced itself, never written through)
// or missing. Returns 55 when the channel is bound; 70 when the medium is
// write-protected or the file locked; 75 when the file may not be written
// or is no regular file; 76 when its folder is missing; 67 when no file can
// be made; 57, 68, 71, 72 for a fault of the device or medium.
FileStatus file_open_write(FileChannel& f, std::string_view name);

// Bind the channel to the existing file `name` for reading. Returns 55 when
// the channel is bound; 53 when the file is missing (or cannot be opened
// for a reason none of the others names); 70 when it is locked; 75 when it
// may not be read or is no regular file; 76 when its folder is missing; 57,
// 68, 71, 72 for a fault of the device or medium.
FileStatus file_open_read(FileChannel& f, std::string_view name);

// One write statement. Returns 52 when the channel is free, 54 when it
// reads; at a write-out, 61 when the medium stored only part of the block,
// 70 when it is write-protected, 75 when the write was refused, 57, 68, 71,
// 72 for a fault. After a failed write-out nothing more goes out and the
// close keeps the old file.
FileStatus file_write(FileChannel& f, std::span<const WriteItem> items);
inline FileStatus file_write(FileChannel& f, std::initializer_list<WriteItem> items) {
    return file_write(f, std::span<const WriteItem>(items.begin(), items.size()));
}

// Read one item (always a text); no value at the end of the file, also
// when only blanks are left before it. Returns 52 when the channel is free,
// 62 when it writes, 70 when the file is locked, 75 when the read was
// refused, 57, 68, 71, 72 for a fault, and kFileEndingSignal when an ending
// signal was noted (the read stops at the next block); a failed read can
// be tried again.
FileResult<std::optional<std::string>> file_read_item(FileChannel& f);

// Read one item, keeping only the first `max_bytes` bytes of its value;
// the rest of the item is read past all the same.
FileResult<std::optional<std::string>> file_read_item(FileChannel& f, std::size_t max_bytes);

// Write out and close the bound file; the channel is freed, also when the
// close fails. Returns the write-out's failures as file_write (unless an
// earlier write-out has already returned one), and those of bringing the
// file to the medium and putting it in place of the old one: 61, 70, 75,
// 57, 68, 71, 72.
FileStatus file_close_all(FileChannel& f);

// Close the bound file without writing out: a written file keeps its old
// content.
void file_discard_all(FileChannel& f) noexcept;

}  // namespace zolm
