// Number formatting: how the program's numbers become text on the screen
// and in the results file (plain form, pictures, number to text).
//
// A picture works on the single-precision value's 16-significant-digit
// decimal form,
// rounded half away from zero from the exact stored value, so 2.675 (stored
// as 2.67499995...) shows as 2.67 and 2.625 as 2.63.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zolm {

// The digits of a whole number, without its sign: "42", "0", "3" for -3.
// The program prints only whole numbers in this form (a right answer, an
// error number); numbers with places go through a picture.
std::string number_plain(int value);

// What printing a whole number writes: sign character (blank or "-"), the
// plain text and one blank: " 42 ", "-3 ".
std::string number_print_text(int value);

// Number to text: the sign character followed by the plain text: " 42".
std::string number_to_text(int value);

// The characters that printing the finite `value` with `picture` produces:
// the literals before the digit field, the field, the literals after it. A
// value wider than the field gets a leading "%" and all its integer digits.
// Every value the program prints is finite: counts, times capped at 99 s,
// clock differences and averages over at least one solved task.
std::string number_picture(std::string_view picture, float value);

}  // namespace zolm
