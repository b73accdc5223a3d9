// The console: the grid together with the platform that shows it and
// brings the keys and the clock, and the random generator that the drill
// reseeds from that clock. Drawing is the grid's (grid/screen.hpp); this
// is what waits and reads the time.
#pragma once

#include "grid/screen.hpp"
#include "platform/platform.hpp"
#include "text/random.hpp"

namespace zolm {

struct Console {
    explicit Console(Platform& p) : platform(p) {}
    Platform& platform;
    Screen screen;
    Random random;
};

// Wait for the next key, or the end of the program; the end at once while
// the screen holds an error.
[[nodiscard]] KeyEvent console_key(Console& c);

// Wait for a key typed from now on, or the end; keys typed earlier stay
// queued.
[[nodiscard]] KeyEvent console_new_key(Console& c);

// Clock reading: seconds since midnight, single precision.
float console_clock(Console& c);

}  // namespace zolm
