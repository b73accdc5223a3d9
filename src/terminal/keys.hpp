// The key decoder: turns the bytes a terminal sends into keys. A key with a
// character code is that character (Backspace 8, Enter 13, ESC 27); a
// cursor, edit or function key is code 0 and its scan code.
//
// The decoder is pure: it looks at the front of a byte buffer and says what
// is there, and keeps no state of its own. It never asks for more bytes once
// the caller says none are coming, so a caller that drops or takes `used`
// bytes after every answer always gets through its buffer.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/key.hpp"

namespace zolm {

// Scan codes of the extended keys.
inline constexpr char kScanF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr char kScanHome = 71;
inline constexpr char kScanUp = 72;
inline constexpr char kScanPageUp = 73;
inline constexpr char kScanLeft = 75;
inline constexpr char kScanRight = 77;
inline constexpr char kScanEnd = 79;
inline constexpr char kScanDown = 80;
inline constexpr char kScanPageDown = 81;
inline constexpr char kScanInsert = 82;
inline constexpr char kScanDelete = 83;

enum class KeyStatus {
    key,        // a whole key: `key`, made of the first `used` bytes
    need_more,  // the bytes so far begin a key that is not complete yet
    drop,       // the first `used` bytes are no key and are to be dropped
};

struct KeyDecoded {
    KeyStatus status = KeyStatus::need_more;
    std::size_t used = 0;  // 1 or more for a key or a drop, 0 otherwise
    Key key;               // the key, for KeyStatus::key
};

// Decode the key at the front of `bytes`. `more_coming` tells whether more
// bytes may still follow; without it a non-empty buffer always gives a key
// or a drop, so a lone ESC becomes the ESC key. An empty buffer needs more.
KeyDecoded keys_decode(std::string_view bytes, bool more_coming);

}  // namespace zolm
