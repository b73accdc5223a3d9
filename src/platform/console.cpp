#include "platform/console.hpp"

#include "text/clock.hpp"

namespace zolm {

// A screen that holds an error is not shown: the program ends at once.
KeyEvent console_key(Console& c) {
    if (c.screen.error != 0) return event_end(kEndForError);
    return c.platform.wait_key(c.screen);
}

KeyEvent console_new_key(Console& c) {
    if (c.screen.error != 0) return event_end(kEndForError);
    return c.platform.wait_new_key(c.screen);
}

float console_clock(Console& c) { return clock_seconds(c.platform.local_time()); }

}  // namespace zolm
