// Number formatting: how single-precision values become text on the screen
// and in the results file (plain form, pictures, number to text).
//
// Every conversion works on the value's 16-significant-digit decimal form,
// rounded half away from zero from the exact stored value, so 2.675 (stored
// as 2.67499995...) shows as 2.67 and 2.625 as 2.63.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zolm {

// The plain text of a value, without the sign character: "42", ".5",
// "1.5E-07", "0".
std::string number_plain(float value);

// What printing a number writes: sign character (blank or "-"), the plain
// text and one blank: " 42 ", "-3.5 ".
std::string number_print_text(float value);

// Number to text: the sign character followed by the plain text: " 42".
std::string number_to_text(float value);

// The characters that printing `value` with `picture` produces: the literals
// before the digit field, the field, the literals after it. A value wider
// than the field gets a leading "%" and all its integer digits.
std::string number_picture(std::string_view picture, float value);

}  // namespace zolm
