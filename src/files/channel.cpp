// The text file channel over the file layer.
//
// - `bound` is empty while the channel is free.
// - Writing: the bytes go into a new file beside the named one (`made`),
//   or, where the layer could make none, into the named file in place;
//   buffer[0, fill) waits for the next write-out; column counts the bytes
//   of value 32 or more since the last byte 13. Close all syncs the new file
//   and puts it in place of the named one; until then, and for good when
//   anything fails, the named file keeps its old content. Once a write-out
//   has failed (`failed`) the new file is incomplete: nothing more goes out,
//   and close all removes it without raising that failure a second time.
// - Writing in place: the old bytes are read first (`old`, while they fit
//   in kHeldMost), and the new ones are held (`held`) and go out in one
//   write at the close, while they fit; until then the file is untouched.
//   A save that fails once anything may have gone out writes the old bytes
//   back from the start, cuts the file to them and syncs it, so that only
//   a kill or a power loss in the middle leaves the file part new, part old.
// - Reading: buffer[position, fill) is unread. Once more data is clear no
//   byte is handed out again. A byte just handed out is still in the buffer,
//   so it can always be stepped back.
// - The platform is called once per block (512 bytes); every other step
//   touches only the buffer.
// - A failure is returned as its error number; a failed platform read
//   leaves the buffer as it was, so the read can be tried again.
#include "files/channel.hpp"

#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "files/file_layer.hpp"
#include "platform/interrupt.hpp"

namespace zolm {

struct BoundFile {
    enum class Direction { writing, reading };

    Direction direction = Direction::writing;
    std::string name;
    FileHandle file = -1;
    std::array<char, 512> buffer{};
    std::size_t fill = 0;
    std::size_t position = 0;
    std::size_t column = 0;
    std::string made;     // writing: the new file
    bool failed = false;  // writing: a write-out failed, the new file is incomplete
    FileFacts facts;      // writing: the named file as it was
    std::string old;      // writing in place: the file's bytes before, when `old_kept`
    bool old_kept = false;
    std::string held;      // writing in place: new bytes not yet gone out
    bool touched = false;  // writing in place: bytes have gone out to the file
    bool more_data = false;
    int read_error = 0;  // reading: the failure of the last refill, not yet returned
};

namespace {

constexpr std::size_t zone_width = 14;

// The most of a file written in place that is held for one write, and the
// most of its old bytes kept to be written back (a results file is about
// 1.5 KB).
constexpr std::size_t kHeldMost = std::size_t{1} << 20;

// The file steps whose platform failures are told apart.
enum class FileStep { open_read, open_write, create, write_out, read };

// Error numbers of one platform failure, by step. A failed sync, close or
// replace counts as a write-out.
struct ErrorRow {
    int platform;
    int open_read;
    int open_write;
    int create;
    int write_out;
    int read;
};

constexpr ErrorRow error_default{0, 53, 67, 67, 75, 75};

// clang-format off
constexpr ErrorRow error_table[] = {
    //  platform      open_read open_write create write_out read
    {ENOENT,          53,       76,        76,    75,       75},
    {ENOTDIR,         76,       76,        76,    75,       75},
    {ENAMETOOLONG,    76,       76,        76,    75,       75},
    {ELOOP,           76,       76,        76,    75,       75},
    {EACCES,          75,       75,        75,    75,       75},
    {EPERM,           75,       75,        75,    75,       75},
    {EISDIR,          75,       75,        75,    75,       75},
    // At the create: every hidden name beside the file is another's file.
    {EEXIST,          53,       75,        75,    75,       75},
    {EROFS,           53,       70,        70,    70,       75},
    {EAGAIN,          70,       70,        70,    70,       70},
    {EWOULDBLOCK,     70,       70,        70,    70,       70},
    {ETXTBSY,         70,       70,        70,    70,       70},
    {EIO,             57,       57,        57,    57,       57},
    {ENXIO,           68,       68,        68,    68,       68},
    {ENODEV,          68,       68,        68,    68,       68},
#ifdef ENOMEDIUM
    {ENOMEDIUM,       71,       71,        71,    71,       71},
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE,     72,       72,        72,    72,       72},
#endif
    {EMFILE,          53,       67,        67,    75,       75},
    {ENFILE,          53,       67,        67,    75,       75},
    {ENOSPC,          53,       67,        67,    61,       75},
    {EDQUOT,          53,       67,        67,    61,       75},
    {EFBIG,           53,       67,        67,    61,       75},
};
// clang-format on

// The error number for a platform failure at `step`.
int channel_error_number(FileStep step, int platform_error) {
    const ErrorRow* row = &error_default;
    for (const ErrorRow& candidate : error_table) {
        if (candidate.platform == platform_error) {
            row = &candidate;
            break;
        }
    }
    switch (step) {
    case FileStep::open_read: return row->open_read;
    case FileStep::open_write: return row->open_write;
    case FileStep::create: return row->create;
    case FileStep::write_out: return row->write_out;
    case FileStep::read: return row->read;
    }
    return error_default.write_out;
}

// The error number for a platform failure at `step`, or 0.
int channel_check(FileStep step, int platform_error) {
    return platform_error == 0 ? 0 : channel_error_number(step, platform_error);
}

// The error number for a platform failure at a write-out, or 0.
int channel_write_out_number(int platform_error) {
    return platform_error == 0 ? 0 : channel_error_number(FileStep::write_out, platform_error);
}

// True when the layer gave the named file itself to be written in place,
// where no new file could be made beside it: it is neither replaced nor
// removed.
bool channel_in_place(const BoundFile& ch) { return ch.made == ch.name; }

// Hand `bytes` to the platform in one write. Answers the error number, or 0.
int channel_write_out(FileLayer& layer, BoundFile& ch, std::string_view bytes) {
    std::size_t stored = 0;
    ch.touched = true;
    const int error = layer.write(ch.file, bytes.data(), bytes.size(), stored);
    if (error == 0 && stored == bytes.size()) return 0;
    ch.failed = true;
    return error != 0 ? channel_write_out_number(error) : 61;
}

// Hand the buffer to the platform in one write, or, writing in place, add
// it to what is held while that fits; the fill is cleared before, so a
// failed write-out drops its bytes. Answers the error number, or 0.
int channel_push(FileLayer& layer, BoundFile& ch) {
    const std::size_t noted = ch.fill;
    ch.fill = 0;
    if (noted == 0 || ch.failed) return 0;
    const std::string_view bytes(ch.buffer.data(), noted);
    if (!channel_in_place(ch)) return channel_write_out(layer, ch, bytes);
    ch.held.append(bytes);
    if (ch.held.size() <= kHeldMost) return 0;
    const int number = channel_write_out(layer, ch, ch.held);
    ch.held.clear();
    return number;
}

// The bytes of the regular file `name` into `bytes`; false when they cannot
// be read, or are more than `most`.
bool channel_read_whole(FileLayer& layer, const std::string& name, std::size_t most,
                        std::string& bytes) {
    bytes.clear();
    FileHandle file = -1;
    if (layer.open_read(name, file) != 0) return false;
    std::array<char, 4096> block{};
    bool whole = false;
    for (;;) {
        std::size_t got = 0;
        if (layer.read(file, block.data(), block.size(), got) != 0) break;
        if (got == 0) {
            whole = true;
            break;
        }
        bytes.append(block.data(), got);
        if (bytes.size() > most) break;
    }
    layer.close(file);
    if (!whole) bytes.clear();
    return whole;
}

// Write the old bytes of a file written in place back, whose save failed:
// the file opened anew, from its start, cut to them and synced (or, where
// a new file can be made beside it now, a new file with them put in its
// place). A failure here leaves the file as the save's failure left it.
void channel_restore(FileLayer& layer, const BoundFile& ch) {
    if (!ch.old_kept) return;
    FileHandle file = -1;
    std::string made;
    if (layer.create_new(ch.name, ch.facts, file, made) != 0) return;
    std::size_t stored = 0;
    bool done = layer.write(file, ch.old.data(), ch.old.size(), stored) == 0 &&
                stored == ch.old.size() && layer.sync(file) == 0;
    done = layer.close(file) == 0 && done;
    if (made == ch.name) return;
    if (!done || layer.replace(made, ch.name) != 0) layer.remove(made);
}

// The last write-out, the sync and the close of a writing channel's new
// file, then the file in place of the named one. On any failure, and when
// an earlier write-out failed, the new file is removed instead, or a file
// written in place gets its old bytes back. Answers the error number of a
// failure not returned before, or 0.
int channel_finish(FileLayer& layer, BoundFile& ch) {
    int number = channel_push(layer, ch);
    if (number == 0 && !ch.failed && !ch.held.empty())
        number = channel_write_out(layer, ch, ch.held);
    if (number == 0 && !ch.failed) number = channel_write_out_number(layer.sync(ch.file));
    const int closed = layer.close(ch.file);
    if (number == 0 && !ch.failed) number = channel_write_out_number(closed);
    if (channel_in_place(ch)) {
        // The sync may have cut the file already, even when it failed.
        if (number != 0 || ch.failed) channel_restore(layer, ch);
        return number;
    }
    if (number == 0 && !ch.failed)
        number = channel_write_out_number(layer.replace(ch.made, ch.name));
    if (number != 0 || ch.failed) layer.remove(ch.made);
    return number;
}

// Close the channel's file without writing out; a new file goes, and a
// file written in place that bytes went out to gets its old ones back.
void channel_discard(FileLayer& layer, BoundFile& ch) {
    layer.close(ch.file);
    if (ch.direction != BoundFile::Direction::writing) return;
    if (!channel_in_place(ch)) {
        layer.remove(ch.made);
    } else if (ch.touched) {
        channel_restore(layer, ch);
    }
}

// Append one byte to the line being written; answers the error number of
// a failed write-out, or 0, and the byte is not put then.
int channel_put_byte(FileLayer& layer, BoundFile& ch, unsigned char byte) {
    if (ch.fill == ch.buffer.size()) {
        if (const int number = channel_push(layer, ch)) return number;
    }
    ch.buffer[ch.fill++] = static_cast<char>(byte);
    if (byte == 13) {
        ch.column = 0;
    } else if (byte >= 32) {
        ++ch.column;
    }
    return 0;
}

// Refill the read buffer from the file; false when the file has no more,
// or when the read failed (`read_error`, the buffer left as it was).
// An ending signal noted stops a long read here, once per block, with
// kFileEndingSignal as its failure.
[[gnu::noinline]] bool channel_refill(FileLayer& layer, BoundFile& ch) {
    if (interrupt_pending() != 0) {
        ch.read_error = kFileEndingSignal;
        return false;
    }
    std::size_t got = 0;
    ch.read_error =
        channel_check(FileStep::read, layer.read(ch.file, ch.buffer.data(), ch.buffer.size(), got));
    if (ch.read_error != 0) return false;
    ch.fill = got < ch.buffer.size() ? got : ch.buffer.size();
    ch.position = 0;
    if (ch.fill == 0) ch.more_data = false;
    return ch.fill != 0;
}

// Take the next byte into `byte`; false at the end of the file, which a
// byte 26 marks as well (that byte stays unread), and after a failed read.
inline bool channel_get_byte(FileLayer& layer, BoundFile& ch, unsigned char& byte) {
    if (!ch.more_data) return false;
    if (ch.position == ch.fill && !channel_refill(layer, ch)) return false;
    byte = static_cast<unsigned char>(ch.buffer[ch.position++]);
    if (byte == 26) {
        --ch.position;
        ch.more_data = false;
        return false;
    }
    return true;
}

// Put the byte just taken back, to be read again.
void channel_unget_byte(BoundFile& ch) { --ch.position; }

// Consume the next byte if it is `wanted`.
void channel_skip_byte(FileLayer& layer, BoundFile& ch, unsigned char wanted) {
    unsigned char byte = 0;
    if (channel_get_byte(layer, ch, byte) && byte != wanted) channel_unget_byte(ch);
}

// An item's value as it is collected: leading 32, 9 and 10 dropped, at most
// `cap` bytes kept. Blanks are kept as they come; `end` marks where the
// value ends when its trailing blanks go.
struct ItemValue {
    std::string text;
    std::size_t cap;
    bool drop_trailing_blanks;
    bool started = false;
    std::size_t end = 0;
};

// Add one collected byte to the value.
inline void item_add(ItemValue& value, unsigned char byte) {
    if (!value.started) {
        if (byte == 32 || byte == 9 || byte == 10) return;
        value.started = true;
    }
    if (value.text.size() < value.cap) value.text.push_back(static_cast<char>(byte));
    if (byte != 32) value.end = value.text.size();
}

// Add a run of ordinary bytes (no 0, 10, 13, 26 or 44) of a started value.
void item_add_run(ItemValue& value, const char* bytes, std::size_t size) {
    const std::size_t before = value.text.size();
    const std::size_t room = value.cap - before;
    value.text.append(bytes, size < room ? size : room);
    for (std::size_t i = size; i > 0; --i) {
        if (bytes[i - 1] != ' ') {
            value.end = before + i < value.cap ? before + i : value.cap;
            break;
        }
    }
}

// The length of the run of ordinary bytes at the read position.
std::size_t channel_plain_run(const BoundFile& ch) {
    std::size_t run = ch.position;
    while (run < ch.fill) {
        const auto b = static_cast<unsigned char>(ch.buffer[run]);
        if (b == 0 || b == 10 || b == 13 || b == 26 || b == 44) break;
        ++run;
    }
    return run - ch.position;
}

// The finished value: trailing blanks dropped where they go.
std::string item_finish(ItemValue& value) {
    if (value.drop_trailing_blanks) value.text.resize(value.end);
    return std::move(value.text);
}

// Collect a quoted item, its opening quote already taken.
std::string item_read_quoted(FileLayer& layer, BoundFile& ch, std::size_t cap) {
    ItemValue value{{}, cap, false};
    unsigned char byte = 0;
    bool closed = false;
    while (channel_get_byte(layer, ch, byte)) {
        if (byte == 34) {
            closed = true;
            break;
        }
        if (byte != 0) item_add(value, byte);
    }
    if (closed) {
        while (channel_get_byte(layer, ch, byte)) {
            if (byte == 32) continue;
            if (byte == 13) {
                channel_skip_byte(layer, ch, 10);
            } else if (byte != 44) {
                channel_unget_byte(ch);
            }
            break;
        }
    }
    return item_finish(value);
}

// Collect an unquoted item from its first byte on. A 13 ends the line only
// when no 10 comes right before it: a 10 goes, with the 10s and the one 13
// that follow it.
std::string item_read_plain(FileLayer& layer, BoundFile& ch, unsigned char first, std::size_t cap) {
    ItemValue value{{}, cap, true};
    unsigned char byte = first;
    bool have = true;
    while (have) {
        if (byte == 44) break;
        if (byte == 13) {
            channel_skip_byte(layer, ch, 10);
            break;
        }
        if (byte == 10) {
            do {
                have = channel_get_byte(layer, ch, byte);
            } while (have && byte == 10);
            if (have && byte == 13) have = channel_get_byte(layer, ch, byte);
            continue;
        }
        if (byte != 0) item_add(value, byte);
        if (value.started) {
            // Ordinary bytes go straight from the buffer to the value.
            const std::size_t run = channel_plain_run(ch);
            item_add_run(value, ch.buffer.data() + ch.position, run);
            ch.position += run;
        }
        have = channel_get_byte(layer, ch, byte);
    }
    return item_finish(value);
}

// The failure of the last read, which is returned once; 0 when none.
int channel_read_failure(BoundFile& ch) { return std::exchange(ch.read_error, 0); }

// Read one item, keeping at most `cap` bytes of its value; none at the end.
FileResult<std::optional<std::string>> item_read(FileChannel& f, std::size_t cap) {
    if (!f.bound) return FileStatus{52};
    BoundFile& ch = *f.bound;
    if (ch.direction == BoundFile::Direction::writing) return FileStatus{62};
    unsigned char byte = 0;
    do {
        if (!channel_get_byte(f.layer, ch, byte)) {
            if (const int number = channel_read_failure(ch)) return FileStatus{number};
            return std::optional<std::string>();
        }
    } while (byte == 32);
    std::string item =
        byte == 34 ? item_read_quoted(f.layer, ch, cap) : item_read_plain(f.layer, ch, byte, cap);
    if (const int number = channel_read_failure(ch)) return FileStatus{number};
    return std::optional<std::string>(std::move(item));
}

}  // namespace

FileChannel::FileChannel(FileLayer& file_layer) : layer(file_layer) {}

FileChannel::~FileChannel() { file_discard_all(*this); }

FileStatus file_open_write(FileChannel& f, std::string_view name) {
    if (f.bound) return {55};
    auto ch = std::make_unique<BoundFile>();
    ch->direction = BoundFile::Direction::writing;
    ch->name = std::string(name);
    // Only a regular file, or a link that is replaced itself, gives way to
    // the new file.
    FileFacts old;
    int number = channel_check(FileStep::open_write, f.layer.inspect(ch->name, old));
    if (number == 0 && old.kind == FileKind::directory)
        number = channel_check(FileStep::open_write, EISDIR);
    if (number == 0 && old.kind == FileKind::other)
        number = channel_check(FileStep::open_write, EPERM);
    if (number == 0)
        number =
            channel_check(FileStep::create, f.layer.create_new(ch->name, old, ch->file, ch->made));
    if (number != 0) return {number};
    ch->facts = old;
    // Written in place, the file is not replaced whole: its old bytes are
    // kept to be written back if the save fails. A file that cannot be read
    // is saved all the same.
    if (channel_in_place(*ch))
        ch->old_kept = channel_read_whole(f.layer, ch->name, kHeldMost, ch->old);
    f.bound = std::move(ch);
    return {};
}

FileStatus file_open_read(FileChannel& f, std::string_view name) {
    if (f.bound) return {55};
    auto ch = std::make_unique<BoundFile>();
    ch->direction = BoundFile::Direction::reading;
    ch->name = std::string(name);
    const int number = channel_check(FileStep::open_read, f.layer.open_read(ch->name, ch->file));
    if (number != 0) return {number};
    ch->more_data = true;
    f.bound = std::move(ch);
    return {};
}

FileStatus file_write(FileChannel& f, std::span<const WriteItem> items) {
    if (!f.bound) return {52};
    BoundFile& ch = *f.bound;
    if (ch.direction == BoundFile::Direction::reading) return {54};
    for (const WriteItem& item : items) {
        for (const char byte : item.text) {
            if (const int number = channel_put_byte(f.layer, ch, static_cast<unsigned char>(byte)))
                return {number};
        }
        switch (item.separator) {
        case Separator::none: break;
        case Separator::zone:
            for (std::size_t blanks = zone_width - ch.column % zone_width; blanks > 0; --blanks) {
                if (const int number = channel_put_byte(f.layer, ch, 32)) return {number};
            }
            break;
        case Separator::line_end:
            if (const int number = channel_put_byte(f.layer, ch, 13)) return {number};
            if (const int number = channel_put_byte(f.layer, ch, 10)) return {number};
            break;
        }
    }
    return {};
}

FileResult<std::optional<std::string>> file_read_item(FileChannel& f) {
    return item_read(f, std::numeric_limits<std::size_t>::max());
}

FileResult<std::optional<std::string>> file_read_item(FileChannel& f, std::size_t max_bytes) {
    return item_read(f, max_bytes);
}

// The channel is freed before the failure is returned: the platform has
// released the file, and a new file that was written is gone.
FileStatus file_close_all(FileChannel& f) {
    if (!f.bound) return {};
    const std::unique_ptr<BoundFile> ch = std::move(f.bound);
    const int number = ch->direction == BoundFile::Direction::writing
                           ? channel_finish(f.layer, *ch)
                           : channel_write_out_number(f.layer.close(ch->file));
    return {number};
}

void file_discard_all(FileChannel& f) noexcept {
    if (!f.bound) return;
    const std::unique_ptr<BoundFile> ch = std::move(f.bound);
    channel_discard(f.layer, *ch);
}

}  // namespace zolm
