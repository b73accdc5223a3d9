// The text file channel: numbered channels 1 to 255 that bind a file for
// sequential writing (line by line, with print zones of 14 columns) or
// reading (item by item), each through a 512-byte buffer of its own.
//
// No operation returns a failure: every failure raises a numbered Error
// (see console/error.hpp) and the operation stops where it stands.
#pragma once

#include <array>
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

struct Channel;  // one bound channel; files/channel.cpp

struct FileChannels {
    explicit FileChannels(FileLayer& layer);
    ~FileChannels();
    FileChannels(const FileChannels&) = delete;
    FileChannels& operator=(const FileChannels&) = delete;

    FileLayer& layer;
    std::array<std::unique_ptr<Channel>, 256> channels;  // 1 to 255 used
};

// Bind channel n to `name` for writing. The bytes go into a new file that
// takes the place of `name` only at the close; `name` must be a regular
// file, a link (which is replaced itself, never written through) or missing.
void file_open_write(FileChannels& f, std::string_view name, int n);

// Bind channel n to the existing file `name` for reading.
void file_open_read(FileChannels& f, std::string_view name, int n);

// One write statement on channel n.
void file_write(FileChannels& f, int n, std::initializer_list<WriteItem> items);

// Read one item (always a text) from channel n.
std::string file_read_item(FileChannels& f, int n);

// Read one item from channel n, keeping only the first `max_bytes` bytes of
// its value; the rest of the item is read past all the same.
std::string file_read_item(FileChannels& f, int n, std::size_t max_bytes);

// True when no further byte can be read from channel n.
bool file_eof(FileChannels& f, int n);

// Write out and close every bound channel; each is freed, also when its
// close fails.
void file_close_all(FileChannels& f);

// Close every bound channel without writing out: a written file keeps its
// old content.
void file_discard_all(FileChannels& f) noexcept;

}  // namespace zolm
