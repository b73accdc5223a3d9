// Feeds arbitrary terminal input to the key decoder. Beyond not crashing,
// it checks that every answer takes between one byte and the whole buffer
// or waits for more, that it waits only while more bytes may come, that a
// key is a character other than NUL or code 0 and a scan code, and
// that the keys do not depend on how the bytes are split into reads: the
// input's first byte gives the read size for a second pass over the rest.
#include "terminal/keys.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Decode `bytes` arriving `chunk` bytes at a time; the keys they give.
std::vector<zolm::Key> fuzz_decode(std::string_view bytes, std::size_t chunk) {
    std::vector<zolm::Key> keys;
    std::string buffer;
    auto take = [&](bool more_coming) {
        while (!buffer.empty()) {
            const zolm::KeyDecoded d = zolm::keys_decode(buffer, more_coming);
            if (d.status == zolm::KeyStatus::need_more) {
                if (!more_coming || d.used != 0 || buffer.size() >= 32) std::abort();
                return;
            }
            if (d.used == 0 || d.used > buffer.size()) std::abort();
            if (d.status == zolm::KeyStatus::key) {
                const zolm::Key k = d.key;
                const bool single = k.ch != '\0' && k.scan == '\0';
                const bool extended = k.ch == '\0' && k.scan != '\0';
                if (!single && !extended) std::abort();
                keys.push_back(k);
            } else if (d.key != zolm::Key{}) {
                std::abort();
            }
            buffer.erase(0, d.used);
        }
    };
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        buffer.append(bytes.substr(at, chunk));
        take(true);
    }
    take(false);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t chunk = data[0] % 16 + 1;
    const std::vector<zolm::Key> whole = fuzz_decode(bytes, bytes.size() + 1);
    if (fuzz_decode(bytes, chunk) != whole) std::abort();
    if (fuzz_decode(bytes, 1) != whole) std::abort();
    return 0;
}
