// A key as the keyboard delivers it: the character of a key that has a
// character code ("0" to "9", letters, Backspace 8, Enter 13, ESC 27), or
// for a cursor or function key the character 0 and the key's scan code
// (Arrow Up is 0 and 72). Keys compare as these two values; no key that a
// screen waits for is an extended key but Arrow Up.
//
// A key wait brings a key event: a key, or the end of the program. Every
// loop that waits looks at the event and, at the end, leaves at once with
// what comes next, up to control, which saves what there is to save.
#pragma once

namespace zolm {

struct Key {
    char ch = 0;    // the character; 0 for an extended key
    char scan = 0;  // the scan code of an extended key; 0 otherwise
    bool operator==(const Key&) const = default;
};

// The key of character `c`.
constexpr Key key_char(char c) { return {c, 0}; }

// The extended key with scan code `scan`.
constexpr Key key_extended(char scan) { return {0, scan}; }

inline constexpr Key kKeyBackspace = key_char(8);
inline constexpr Key kKeyEnter = key_char(13);
inline constexpr Key kKeyEsc = key_char(27);
inline constexpr Key kKeyUp = key_extended(72);

// True for a digit key from `low` to '9'.
constexpr bool key_is_digit(Key k, char low) { return k.scan == 0 && k.ch >= low && k.ch <= '9'; }

// What a key wait brings: a key, or the news that the program must end now
// (an ending signal arrived: Ctrl+C, the terminal gone, told to stop; or
// the grid noted an error). Once the end has come, every later wait brings
// it again.
struct KeyEvent {
    Key key{};       // the key typed, when `signal` is 0
    int signal = 0;  // the ending signal, or kEndForError; not 0 when the program must end
    bool operator==(const KeyEvent&) const = default;
};

// The end event's `signal` when no signal ends the program but an error
// that the grid noted (grid/screen.hpp); control ends it with that error.
inline constexpr int kEndForError = -1;

// The event of key `k` typed.
constexpr KeyEvent event_key(Key k) { return {k, 0}; }

// The event of the ending signal `signal`.
constexpr KeyEvent event_end(int signal) { return {{}, signal}; }

// True when the event says that the program must end.
constexpr bool event_ends(const KeyEvent& e) { return e.signal != 0; }

// True when the event is key `k`.
constexpr bool event_is(const KeyEvent& e, Key k) { return !event_ends(e) && e.key == k; }

// How a loop over key waits was left: as the pupil chose, or, when
// `signal` is not 0, because a wait brought the end of the program, which
// the loop hands up to control at once.
struct Ending {
    int signal = 0;
    bool operator==(const Ending&) const = default;
};

// The ending of a loop whose wait brought `e`: the end for an end event,
// else none.
constexpr Ending ending_of(const KeyEvent& e) { return {e.signal}; }

// True when the loop was left because the program must end.
constexpr bool ending_ends(const Ending& e) { return e.signal != 0; }

}  // namespace zolm
