// Clock reading, date text and time text, computed from the local time.
#pragma once

#include <string>

namespace zolm {

// The local time of day and date, to the hundredth of a second.
struct LocalTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// Seconds since midnight, to the hundredth, as a single-precision number.
float clock_seconds(const LocalTime& t);

// "DD.MM.YYYY", as the results file shows the date.
std::string date_dotted_text(const LocalTime& t);

// "HH:MM:SS", rounded to the nearest second without wrapping (24:00:00 in
// the last half second of the day).
std::string time_text(const LocalTime& t);

}  // namespace zolm
