// Clock reading, date text and time text, computed from the local time.
#pragma once

#include <string>

#include "platform/platform.hpp"

namespace zolm {

// Seconds since midnight, to the hundredth, as a single-precision number.
float clock_seconds(const LocalTime& t);

// "DD.MM.YYYY", as the results file shows the date.
std::string date_dotted_text(const LocalTime& t);

// "HH:MM:SS", rounded to the nearest second without wrapping (24:00:00 in
// the last half second of the day).
std::string time_text(const LocalTime& t);

}  // namespace zolm
