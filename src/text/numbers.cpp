// Number formatting works on a value's digit form: the magnitude as a string
// of significant decimal digits D and an exponent e, value = D x 10^e. D never
// has leading or trailing zeros, except that zero is D = "0", e = 0. The form
// is taken from the exact stored value rounded to 16 significant digits, and
// the rounding to a picture's places rounds that digit string half away
// from zero. Whole numbers in the plain form need none of it.
//
// No conversion here depends on the C locale: digits come from std::to_chars
// and text is read with std::from_chars, so a decimal comma in the user's
// locale cannot leak into the screen or the results file. A standard library
// without the floating-point form of std::to_chars (the WebAssembly build's)
// uses snprintf, which is exact too and sees only the "C" locale there.
#include "text/numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace zolm {

namespace {

struct DigitForm {
    std::string digits = "0";
    long long exponent = 0;
};

// `value` in scientific form with `precision` digits after the point, in
// `buf` of `size` bytes; the length of the text.
std::size_t digits_scientific(double value, int precision, char* buf, std::size_t size) {
#if defined(__cpp_lib_to_chars)
    return static_cast<std::size_t>(
        std::to_chars(buf, buf + size, value, std::chars_format::scientific, precision).ptr - buf);
#else
    return static_cast<std::size_t>(std::snprintf(buf, size, "%.*e", precision, value));
#endif
}

// Whether the form stands for zero.
bool digits_zero(const DigitForm& f) { return f.digits == "0"; }

// Drop trailing zeros, raising the exponent by their number.
void digits_trim(DigitForm& f) {
    while (f.digits.size() > 1 && f.digits.back() == '0') {
        f.digits.pop_back();
        ++f.exponent;
    }
    if (f.digits == "0") f.exponent = 0;
}

// Round to m significant digits, half away from zero.
void digits_round(DigitForm& f, long long m) {
    if (digits_zero(f) || m < 0 || static_cast<long long>(f.digits.size()) <= m) return;
    const std::size_t keep = static_cast<std::size_t>(m);
    const bool up = f.digits[keep] >= '5';
    f.exponent += static_cast<long long>(f.digits.size() - keep);
    f.digits.resize(keep);
    if (up) {
        std::size_t i = f.digits.size();
        while (i > 0 && f.digits[i - 1] == '9') f.digits[--i] = '0';
        if (i == 0)
            f.digits.insert(f.digits.begin(), '1');
        else
            ++f.digits[i - 1];
    }
    if (f.digits.empty()) {
        f = DigitForm{};
        return;
    }
    digits_trim(f);
}

// The 16-significant-digit form of a finite value's magnitude.
DigitForm digits_of(float value) {
    DigitForm f;
    if (value == 0.0f) return f;
    // A float's exact decimal expansion has at most 112 significant digits,
    // so 120 digits after the point are all exact and the rest are zeros.
    constexpr int kPrecision = 120;
    char buf[kPrecision + 16];
    const std::string_view text(
        buf, digits_scientific(std::fabs(static_cast<double>(value)), kPrecision, buf, sizeof buf));
    const std::size_t e_pos = text.find('e');
    f.digits.assign(1, text[0]);
    f.digits.append(text.substr(2, e_pos - 2));
    const std::string_view exp_text = text.substr(e_pos + 1);
    int exp10 = 0;
    std::from_chars(exp_text.data() + (exp_text[0] == '+' ? 1 : 0),
                    exp_text.data() + exp_text.size(), exp10);
    f.exponent = exp10 - kPrecision;
    digits_trim(f);
    digits_round(f, 16);
    return f;
}

// Number of digits before the point; zero or less for values below 1.
long long digits_integer_count(const DigitForm& f) {
    if (digits_zero(f)) return 0;
    return static_cast<long long>(f.digits.size()) + f.exponent;
}

// The integer digits, with zeros appended where D ends before the point.
std::string digits_integer_text(const DigitForm& f) {
    const long long count = digits_integer_count(f);
    if (count <= 0) return {};
    const std::size_t n = static_cast<std::size_t>(count);
    std::string text = f.digits.substr(0, n);
    text.append(n - text.size(), '0');
    return text;
}

// The first k digits after the point, filled up with zeros.
std::string digits_fraction_text(const DigitForm& f, std::size_t k) {
    std::string text(k, '0');
    if (digits_zero(f)) return text;
    const long long integer_count = digits_integer_count(f);
    const long long size = static_cast<long long>(f.digits.size());
    for (std::size_t j = 0; j < k; ++j) {
        const long long i = integer_count + static_cast<long long>(j);
        if (i >= size) break;
        if (i >= 0) text[j] = f.digits[static_cast<std::size_t>(i)];
    }
    return text;
}

}  // namespace

std::string number_plain(int value) {
    return std::to_string(std::llabs(static_cast<long long>(value)));
}

std::string number_print_text(int value) { return number_to_text(value) + ' '; }

std::string number_to_text(int value) { return (value < 0 ? '-' : ' ') + number_plain(value); }

std::string number_picture(std::string_view picture, float value) {
    // The field starts at the first "#", or at a point right before it.
    std::size_t start = picture.find('#');
    if (start == std::string_view::npos) return std::string(picture);
    if (start > 0 && picture[start - 1] == '.') --start;
    std::size_t pos = start;
    std::size_t a = 0;
    while (pos < picture.size() && picture[pos] == '#') {
        ++a;
        ++pos;
    }
    std::size_t k = 0;
    bool point = false;
    if (pos + 1 < picture.size() && picture[pos] == '.' && picture[pos + 1] == '#') {
        point = true;
        ++pos;
        while (pos < picture.size() && picture[pos] == '#') {
            ++k;
            ++pos;
        }
    }

    std::string out(picture.substr(0, start));
    const bool negative = value < 0.0f;

    DigitForm f = digits_of(value);
    const long long places = digits_integer_count(f) + static_cast<long long>(k);
    if (places >= 0) digits_round(f, places);
    const std::string integer = digits_integer_text(f);
    const std::size_t needed = integer.size() + (negative ? 1 : 0);
    if (needed <= a) {
        std::size_t spare = a - needed;
        const bool zero_before_point = integer.empty() && spare > 0;
        if (zero_before_point) --spare;
        out.append(spare, ' ');
        if (negative) out += '-';
        out += zero_before_point ? "0" : integer;
    } else {
        // However far the value overflows the field, it is shown whole after
        // the "%" mark; the text behind the field moves right by as much.
        out += '%';
        if (negative) out += '-';
        out += integer;
    }
    if (point) {
        out += '.';
        out += digits_fraction_text(f, k);
    }
    out += picture.substr(pos);
    return out;
}

}  // namespace zolm
