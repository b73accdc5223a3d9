// Feeds arbitrary bytes to the text file channel as the content of a file
// in memory. Two channels read it side by side to its end, one item after
// another, the second keeping at most a few bytes of each item (their
// number taken from the first byte). Beyond not crashing, it checks that
// both see the same items and ends, that the kept bytes are the start of
// the whole item, that every item consumes input and every read a block,
// that only error 62 is raised, and that writing the bytes back stores
// them unchanged.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "files/channel.hpp"
#include "files/file_layer.hpp"
#include "platform/error.hpp"

namespace {

// A file layer over one file in memory for reading and one for writing.
struct MemoryLayer final : zolm::FileLayer {
    explicit MemoryLayer(std::string_view input) : content(input) {}

    std::string_view content;
    std::map<zolm::FileHandle, std::size_t> offsets;  // of the reading handles
    std::string written;
    zolm::FileHandle next_handle = 1;
    std::size_t reads = 0;

    int inspect(const std::string&, zolm::FileFacts& facts) override {
        facts = zolm::FileFacts{};
        return 0;
    }
    int create_new(const std::string&, const zolm::FileFacts&, zolm::FileHandle& file,
                   std::string& made) override {
        file = 0;
        made = "new";
        written.clear();
        return 0;
    }
    int open_read(const std::string&, zolm::FileHandle& file) override {
        file = next_handle++;
        offsets[file] = 0;
        return 0;
    }
    int write(zolm::FileHandle, const char* data, std::size_t size, std::size_t& stored) override {
        written.append(data, size);
        stored = size;
        return 0;
    }
    int read(zolm::FileHandle file, char* data, std::size_t size, std::size_t& got) override {
        ++reads;
        std::size_t& offset = offsets.at(file);
        got = std::min(size, content.size() - offset);
        std::memcpy(data, content.data() + offset, got);
        offset += got;
        return 0;
    }
    int sync(zolm::FileHandle) override { return 0; }
    int close(zolm::FileHandle) override { return 0; }
    int replace(const std::string&, const std::string&) override { return 0; }
    int remove(const std::string&) override { return 0; }
};

// The error number `read` raises, or 0; the item goes to `item`.
template <typename Read>
int read_into(std::string& item, Read read) {
    try {
        item = read();
    } catch (const zolm::Error& e) {
        return e.number;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cap = size == 0 ? 0 : data[0] % 40;
    MemoryLayer layer(bytes);
    zolm::FileChannel whole_reader(layer);
    zolm::FileChannel capped_reader(layer);
    zolm::file_open_read(whole_reader, "input");
    zolm::file_open_read(capped_reader, "input");

    std::size_t items = 0;
    for (;;) {
        const bool end = zolm::file_eof(whole_reader);
        if (end != zolm::file_eof(capped_reader)) std::abort();
        if (end) break;
        if (++items > size) std::abort();
        std::string whole;
        std::string kept;
        const int error = read_into(whole, [&] { return zolm::file_read_item(whole_reader); });
        if (read_into(kept, [&] { return zolm::file_read_item(capped_reader, cap); }) != error) {
            std::abort();
        }
        if (error != 0) {
            if (error != 62 || !zolm::file_eof(whole_reader)) std::abort();
            continue;
        }
        if (whole.size() > size || kept != whole.substr(0, cap)) std::abort();
    }
    if (layer.reads > 2 * (size / 512 + 2)) std::abort();
    zolm::file_close_all(whole_reader);
    zolm::file_close_all(capped_reader);

    zolm::file_open_write(whole_reader, "output");
    zolm::file_write(whole_reader, {{bytes}});
    zolm::file_close_all(whole_reader);
    if (layer.written != bytes) std::abort();
    return 0;
}
