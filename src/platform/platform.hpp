// The platform: the program's one way to the terminal, the keyboard, the
// clock and the calendar. The terminal backend implements it for a real
// terminal; tests implement it with a script of keys and clock steps.
#pragma once

#include <string>

#include "grid/screen.hpp"
#include "platform/key.hpp"
#include "text/clock.hpp"

namespace zolm {

struct Platform {
    virtual ~Platform() = default;

    // Show `screen` and block until the next key arrives, or an ending
    // signal: then the end event, at once, at this and every later wait.
    // Keys typed earlier are returned first, in typing order.
    virtual KeyEvent wait_key(const Screen& screen) = 0;

    // As wait_key, but for a key typed after this call; keys typed before
    // it stay queued, in typing order, for the next waits.
    virtual KeyEvent wait_new_key(const Screen& screen) = 0;

    // The local date and time of day now.
    virtual LocalTime local_time() = 0;
};

}  // namespace zolm
