// The text file channel: one channel that binds one file for sequential
// writing (line by line, with print zones of 14 columns) or reading (item
// by item), through a 512-byte buffer of its own. The channel is free or
// bound; an open binds it, close all frees it.
//
// No operation returns a failure: every failure raises a numbered Error
// (see platform/error.hpp) and the operation stops where it stands.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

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

// Bind the channel to `name` for writing; error 55 when it is bound. The
// bytes go into a new file that takes the place of `name` only at the
// close; `name` must be a regular file, a link (which is replaced itself,
// never written through) or missing.
void file_open_write(FileChannel& f, std::string_view name);

// Bind the channel to the existing file `name` for reading; error 55 when
// it is bound.
void file_open_read(FileChannel& f, std::string_view name);

// One write statement; error 52 when the channel is free, 54 when it reads.
void file_write(FileChannel& f, std::initializer_list<WriteItem> items);

// Read one item (always a text); error 52 when the channel is free, 62
// when it writes or the file has ended.
std::string file_read_item(FileChannel& f);

// Read one item, keeping only the first `max_bytes` bytes of its value;
// the rest of the item is read past all the same.
std::string file_read_item(FileChannel& f, std::size_t max_bytes);

// True when no further byte can be read; error 52 when the channel is
// free, 54 when it writes.
bool file_eof(FileChannel& f);

// Write out and close the bound file; the channel is freed, also when the
// close fails.
void file_close_all(FileChannel& f);

// Close the bound file without writing out: a written file keeps its old
// content.
void file_discard_all(FileChannel& f) noexcept;

}  // namespace zolm
