// Feeds arbitrary bytes to number formatting: the first byte gives the
// length of a picture taken from the bytes that follow, and the next four
// bytes are the value printed with it. Beyond not crashing, it checks that
// a finite value's field is never narrower than its picture, and that the
// plain form reads back to the value it shows.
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

    const std::string field = zolm::number_picture(picture, value);
    if (std::isfinite(value) && field.size() < picture.size()) std::abort();
    const std::string plain = zolm::number_plain(value);
    const std::string text = zolm::number_to_text(value);
    if (text != (value < 0.0f ? "-" : " ") + plain) std::abort();
    if (zolm::number_print_text(value) != text + ' ') std::abort();

    if (std::isfinite(value)) {
        // Seven significant digits are within 5e-7 of the value, and reading
        // them back adds at most half a step of single precision.
        const float back = std::strtof(plain.c_str(), nullptr);
        const float magnitude = std::fabs(value);
        if (std::fabs(back - magnitude) > 1e-6f * magnitude + 1e-45f) std::abort();
    }
    return 0;
}
