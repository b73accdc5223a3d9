// A key as the keyboard delivers it: the character of a key that has a
// character code ("0" to "9", letters, Backspace 8, Enter 13, ESC 27), or
// for a cursor or function key the character 0 and the key's scan code
// (Arrow Up is 0 and 72). Keys compare as these two values; no key that a
// screen waits for is an extended key but Arrow Up.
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

}  // namespace zolm
