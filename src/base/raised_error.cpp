/*
 * Throws the number by value, wrapped in an Error for handlers to catch.
 */
#include "base/raised_error.hpp"

namespace zolm {

void raise_error(int number) { throw Error{number}; }

}  // namespace zolm
