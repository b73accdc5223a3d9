// Feeds arbitrary bytes to the text file channel as the content of a file
// in memory. Two channels read it side by side to its end, one item after
// another, the second keeping at most a few bytes of each item (their
// number taken from the first byte). Beyond not crashing, it checks that
// both see the same items and ends, that the kept bytes are the start of
// the whole item, that every item consumes input and every read a block,
// that only error 62 is raised, and that writing the bytes back stores
// them unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/channel.hpp"
#include "harness/fault_file_layer.hpp"
#include "platform/error.hpp"

namespace {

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
    using namespace zolm;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cap = size == 0 ? 0 : data[0] % 40;
    test::MemoryFiles memory;
    memory.put("input", std::string(bytes));
    test::FaultFileLayer layer(memory);
    FileChannel whole_reader(layer);
    FileChannel capped_reader(layer);
    file_open_read(whole_reader, "input");
    file_open_read(capped_reader, "input");

    std::size_t items = 0;
    for (;;) {
        const bool end = file_eof(whole_reader);
        if (end != file_eof(capped_reader)) std::abort();
        if (end) break;
        if (++items > size) std::abort();
        std::string whole;
        std::string kept;
        const int error = read_into(whole, [&] { return file_read_item(whole_reader); });
        if (read_into(kept, [&] { return file_read_item(capped_reader, cap); }) != error) {
            std::abort();
        }
        if (error != 0) {
            if (error != 62 || !file_eof(whole_reader)) std::abort();
            continue;
        }
        if (whole.size() > size || kept != whole.substr(0, cap)) std::abort();
    }
    if (layer.count(test::FileCall::read) > static_cast<long long>(2 * (size / 512 + 2))) {
        std::abort();
    }
    file_close_all(whole_reader);
    file_close_all(capped_reader);

    file_open_write(whole_reader, "output");
    file_write(whole_reader, {{bytes}});
    file_close_all(whole_reader);
    if (memory.bytes("output") != bytes) std::abort();
    return 0;
}
