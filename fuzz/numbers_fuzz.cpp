// Feeds arbitrary bytes to number formatting: the first byte gives the
// length of a picture taken from the bytes that follow, and the next four
// bytes are the value printed with it, as a finite single-precision value
// (what the program prints) and as a whole number. Beyond not crashing, it
// checks that a field is never narrower than its picture, and that the
// plain form reads back to the number it shows.
#include "text/numbers.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (size == 0) return 0;

    const std::size_t picture_size = std::min<std::size_t>(data[0], size - 1);
    const std::string_view picture = bytes.substr(1, picture_size);
    const std::string_view rest = bytes.substr(1 + picture_size);
    float value = 0.0f;
    std::memcpy(&value, rest.data(), std::min<std::size_t>(rest.size(), sizeof value));

    if (std::isfinite(value)) {
        const std::string field = zolm::number_picture(picture, value);
        if (field.size() < picture.size()) std::abort();
    }

    std::int32_t whole = 0;
    std::memcpy(&whole, rest.data(), std::min<std::size_t>(rest.size(), sizeof whole));
    const std::string plain = zolm::number_plain(whole);
    const std::string text = zolm::number_to_text(whole);
    if (text != (whole < 0 ? "-" : " ") + plain) std::abort();
    if (zolm::number_print_text(whole) != text + ' ') std::abort();
    if (std::strtoll(text.c_str(), nullptr, 10) != whole) std::abort();
    return 0;
}
