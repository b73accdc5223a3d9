/*
 * Turns a LocalTime into a number of seconds or into text; each function reads only its argument.
 */
#include "text/clock.hpp"

#include <cstdio>

namespace zolm {

float clock_seconds(const LocalTime& t) {
    const double s = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
    return static_cast<float>(s);
}

std::string date_dotted_text(const LocalTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", t.day % 100, t.month % 100, t.year % 10000);
    return buf;
}

std::string time_text(const LocalTime& t) {
    // Rounding comes before the split into fields so that it carries: 09:59:59 with 50 hundredths
    // gives 10:00:00.
    int seconds = t.hour * 3600 + t.minute * 60 + t.second + (t.hundredths >= 50 ? 1 : 0);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", (seconds / 3600) % 100, (seconds / 60) % 60,
                  seconds % 60);
    return buf;
}

}  // namespace zolm
