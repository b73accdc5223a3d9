// Feeds arbitrary bytes to the text file channel as the content of a file
// in memory. Two channels read it side by side to its end, one item after
// another, the second keeping at most a few bytes of each item (their
// number taken from the first byte). Beyond not crashing, it checks that
// both see the same items and ends, that the kept bytes are the start of
// the whole item, that every item consumes input and every read a block,
// that no read fails (blanks alone before the end give no item, and the
// file has ended after them), and that writing the bytes back stores them
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/channel.hpp"
#include "harness/fault_file_layer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zolm;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cap = size == 0 ? 0 : data[0] % 40;
    test::MemoryFiles memory;
    memory.put("input", std::string(bytes));
    test::FaultFileLayer layer(memory);
    FileChannel whole_reader(layer);
    FileChannel capped_reader(layer);
    if (!file_open_read(whole_reader, "input").ok()) std::abort();
    if (!file_open_read(capped_reader, "input").ok()) std::abort();

    std::size_t items = 0;
    for (;;) {
        if (++items > size + 1) std::abort();
        const auto whole = file_read_item(whole_reader);
        const auto kept = file_read_item(capped_reader, cap);
        if (!whole.ok() || !kept.ok()) std::abort();
        if (whole.value().has_value() != kept.value().has_value()) std::abort();
        if (!whole.value()) {
            // The end stays the end.
            const auto again = file_read_item(whole_reader);
            if (!again.ok() || again.value()) std::abort();
            break;
        }
        if (whole.value()->size() > size || *kept.value() != whole.value()->substr(0, cap))
            std::abort();
    }
    if (layer.count(test::FileCall::read) > static_cast<long long>(2 * (size / 512 + 2))) {
        std::abort();
    }
    if (!file_close_all(whole_reader).ok() || !file_close_all(capped_reader).ok()) std::abort();

    if (!file_open_write(whole_reader, "output").ok()) std::abort();
    if (!file_write(whole_reader, {{bytes}}).ok()) std::abort();
    if (!file_close_all(whole_reader).ok()) std::abort();
    if (memory.bytes("output") != bytes) std::abort();
    return 0;
}
