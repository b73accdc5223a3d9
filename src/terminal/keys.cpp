// The key decoder. It knows the sequences of the xterm family, the vt100
// and vt220, the Linux console, screen and tmux: CSI and SS3 cursor and
// function keys, the keypad in application mode, and the Linux console's
// own F1 to F5.
//
// Every answer takes at least one byte or asks for more, and asks for more
// only while the bytes are a proper beginning of something that a longer
// buffer could complete, shorter than kMaxSequence; so no buffer makes the
// caller loop, and the buffer it must keep stays small. How the bytes are
// split into reads does not change the keys they give, as long as the
// caller says more are coming until the last byte has arrived.
// A malformed sequence is dropped up to the byte that breaks it, which is
// then decoded afresh: an ESC inside a broken sequence still starts a key.
//
// A modifier on a cursor or function key (ESC [1;5A) keeps the plain key
// for Shift, which leaves the key code of the PC keyboard as it is; Ctrl,
// Alt and Meta give the PC keyboard's own codes of those keys (Ctrl+Up is
// code 0 and 141), and Alt+key (ESC and the key) the PC's Alt code of the
// key (Alt+X is 0 and 45). No screen asks for these codes, so menus and
// the drill pass them over, while a wait for any key ends on them.
#include "terminal/keys.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace zolm {

namespace {

constexpr std::size_t kMaxSequence = 32;
constexpr char kEsc = 0x1b;
constexpr char kScanShiftTab = 15;
constexpr char kScanF11 = static_cast<char>(133);
constexpr char kScanF12 = static_cast<char>(134);

// The parameters of a CSI or SS3 sequence: up to two decimal numbers,
// where an empty field is 0.
struct KeyParams {
    bool valid = true;
    int count = 0;
    std::array<int, 2> value{};
};

// A key made of the first `used` bytes.
KeyDecoded keys_found(Key key, std::size_t used) { return {KeyStatus::key, used, key}; }

// The first `used` bytes dropped.
KeyDecoded keys_dropped(std::size_t used) { return {KeyStatus::drop, used, {}}; }

// An unfinished beginning of `size` bytes: wait for more, or drop it whole.
// One that has grown to kMaxSequence bytes loses those bytes at once.
KeyDecoded keys_unfinished(std::size_t size, bool more_coming) {
    if (size >= kMaxSequence) return keys_dropped(kMaxSequence);
    if (more_coming) return {};
    return keys_dropped(size);
}

// True for a parameter byte of a control sequence ('0' to '?').
bool keys_is_parameter(unsigned char b) { return b >= 0x30 && b <= 0x3f; }

// True for an intermediate byte of a control sequence (blank to '/').
bool keys_is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2f; }

// True for the final byte of a control sequence ('@' to '~').
bool keys_is_final(unsigned char b) { return b >= 0x40 && b <= 0x7e; }

// Split "n;m" into numbers; anything but digits and one ';' is invalid.
KeyParams keys_params(std::string_view text) {
    KeyParams p;
    if (text.empty()) return p;
    p.count = 1;
    int digits = 0;
    for (const char c : text) {
        if (c == ';') {
            if (p.count == 2) return KeyParams{false};
            ++p.count;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > 4) return KeyParams{false};
            int& v = p.value[static_cast<std::size_t>(p.count - 1)];
            v = v * 10 + (c - '0');
        } else {
            return KeyParams{false};
        }
    }
    return p;
}

// True when the xterm modifier number `m` (1 + Shift 1, Alt 2, Ctrl 4,
// Meta 8; 0 when absent) leaves the plain key.
bool keys_plain_modifier(int m) { return m <= 2; }

// The PC codes of a cursor or editing key held with Ctrl or with Alt.
struct ModifiedCodes {
    char plain;
    unsigned char ctrl;
    unsigned char alt;
};

// clang-format off
constexpr ModifiedCodes kModifiedCodes[] = {
    {kScanHome, 119, 151},     {kScanUp, 141, 152},      {kScanPageUp, 132, 153},
    {kScanLeft, 115, 155},     {kScanRight, 116, 157},   {kScanEnd, 117, 159},
    {kScanDown, 145, 160},     {kScanPageDown, 118, 161}, {kScanInsert, 146, 162},
    {kScanDelete, 147, 163},   {kScanF11, 137, 139},     {kScanF12, 138, 140},
    {kScanShiftTab, 148, 165},
};
// clang-format on

// The scan code of the key `scan` held with the xterm modifier `m`, or 0
// when the PC keyboard gives it none. Alt (or Meta) counts before Ctrl.
char keys_modified_scan(char scan, int m) {
    if (keys_plain_modifier(m)) return scan;
    const bool alt = ((m - 1) & (2 | 8)) != 0;
    if (scan >= kScanF1 && scan < kScanF1 + 10)
        return static_cast<char>((alt ? 104 : 94) + (scan - kScanF1));
    for (const ModifiedCodes& codes : kModifiedCodes) {
        if (codes.plain == scan) return static_cast<char>(alt ? codes.alt : codes.ctrl);
    }
    return 0;
}

// The PC's Alt code of the character `c` (the code of its key on a US
// keyboard, Shift or not), or 0 when it has none.
char keys_alt_char_scan(char c) {
    static constexpr std::string_view kRows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static constexpr std::string_view kShiftedRows[] = {"QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                                        "|ZXCVBNM<>?"};
    static constexpr unsigned char kRowStart[] = {16, 30, 43};
    for (std::size_t row = 0; row < 3; ++row) {
        for (const std::string_view keys : {kRows[row], kShiftedRows[row]}) {
            if (const auto at = keys.find(c); at != std::string_view::npos)
                return static_cast<char>(kRowStart[row] + at);
        }
    }
    static constexpr std::string_view kDigits = "1234567890-=";
    static constexpr std::string_view kShiftedDigits = "!@#$%^&*()_+";
    for (const std::string_view keys : {kDigits, kShiftedDigits}) {
        if (const auto at = keys.find(c); at != std::string_view::npos)
            return static_cast<char>(120 + at);
    }
    switch (c) {
    case 8: return 14;   // Backspace
    case 13: return 28;  // Enter
    case '\t': return static_cast<char>(165);
    case 27: return 1;  // ESC
    default: return 0;
    }
}

// The key that Alt and `key` make, or none (`found` false).
Key keys_alt(Key key, bool& found) {
    if (key == key_char(' ')) {
        found = true;  // Alt+Space is the blank on the PC
        return key;
    }
    const char scan = key.scan != 0 ? keys_modified_scan(key.scan, 3) : keys_alt_char_scan(key.ch);
    found = scan != 0;
    return key_extended(scan);
}

// The scan code of a cursor or function key by the final letter of its CSI
// or SS3 sequence, or 0.
char keys_letter_scan(char final) {
    switch (final) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': return kScanF1;
    case 'Q': return kScanF1 + 1;
    case 'R': return kScanF1 + 2;
    case 'S': return kScanF1 + 3;
    default: return 0;
    }
}

// The scan code of the key numbered `n` in a CSI n ~ sequence, or 0.
char keys_tilde_scan(int n) {
    switch (n) {
    case 1:
    case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4:
    case 8: return kScanEnd;
    case 5: return kScanPageUp;
    case 6: return kScanPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<char>(kScanF1 + (n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<char>(kScanF1 + 5 + (n - 17));
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return 0;
    }
}

// The character a keypad key sends in application mode (ESC O p for "0"
// and so on), or 0. The keypad's centre key (ESC O E) has none.
char keys_keypad_char(char final) {
    if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
    switch (final) {
    case 'M': return '\r';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return 0;
    }
}

// A CSI sequence from its parameters and final byte; `used` is its length.
KeyDecoded keys_csi_key(const KeyParams& p, char final, std::size_t used) {
    if (!p.valid) return keys_dropped(used);
    const int modifier = p.count == 2 ? p.value[1] : 0;
    char scan = 0;
    if (final == '~') {
        scan = p.count >= 1 ? keys_tilde_scan(p.value[0]) : char{0};
    } else if (p.count >= 1 && p.value[0] > 1) {
        return keys_dropped(used);
    } else if (final == 'Z' && p.count == 0) {
        scan = kScanShiftTab;
    } else {
        scan = keys_letter_scan(final);
    }
    if (scan != 0) scan = keys_modified_scan(scan, modifier);
    return scan != 0 ? keys_found(key_extended(scan), used) : keys_dropped(used);
}

// The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
KeyDecoded keys_linux_function(std::string_view bytes, bool more_coming) {
    if (bytes.size() < 4) return keys_unfinished(bytes.size(), more_coming);
    const char f = bytes[3];
    if (f >= 'A' && f <= 'E')
        return keys_found(key_extended(static_cast<char>(kScanF1 + (f - 'A'))), 4);
    return keys_dropped(keys_is_final(static_cast<unsigned char>(f)) ? 4 : 3);
}

// A sequence that begins ESC [.
KeyDecoded keys_csi(std::string_view bytes, bool more_coming) {
    if (bytes.size() < 3) return keys_unfinished(bytes.size(), more_coming);
    if (bytes[2] == '[') return keys_linux_function(bytes, more_coming);
    std::size_t i = 2;
    while (i < bytes.size() && keys_is_parameter(static_cast<unsigned char>(bytes[i]))) ++i;
    const std::size_t parameters_end = i;
    while (i < bytes.size() && keys_is_intermediate(static_cast<unsigned char>(bytes[i]))) ++i;
    if (i == bytes.size() || i >= kMaxSequence) return keys_unfinished(i, more_coming);
    const char final = bytes[i];
    if (!keys_is_final(static_cast<unsigned char>(final))) return keys_dropped(i);
    if (i != parameters_end) return keys_dropped(i + 1);
    return keys_csi_key(keys_params(bytes.substr(2, parameters_end - 2)), final, i + 1);
}

// A sequence that begins ESC O: cursor keys, F1 to F4 and the keypad.
// Old xterms put a modifier between the O and the letter (ESC O 2 P).
KeyDecoded keys_ss3(std::string_view bytes, bool more_coming) {
    std::size_t i = 2;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
    if (i == bytes.size() || i >= kMaxSequence) return keys_unfinished(i, more_coming);
    const char final = bytes[i];
    if (!keys_is_final(static_cast<unsigned char>(final))) return keys_dropped(i);
    const std::size_t used = i + 1;
    const KeyParams p = keys_params(bytes.substr(2, i - 2));
    if (!p.valid) return keys_dropped(used);
    const int modifier = p.count == 2 ? p.value[1] : p.value[0];
    if (p.count == 2 && p.value[0] > 1) return keys_dropped(used);
    if (const char scan = keys_letter_scan(final)) {
        const char modified = keys_modified_scan(scan, modifier);
        return modified != 0 ? keys_found(key_extended(modified), used) : keys_dropped(used);
    }
    if (!keys_plain_modifier(modifier)) return keys_dropped(used);
    if (const char c = keys_keypad_char(final)) return keys_found(key_char(c), used);
    return keys_dropped(used);
}

// Bytes from an ESC that begins a key sequence or stands alone.
KeyDecoded keys_escape_plain(std::string_view bytes, bool more_coming) {
    if (bytes.size() == 1) {
        if (more_coming) return {};
        return keys_found(kKeyEsc, 1);
    }
    if (bytes[1] == '[') return keys_csi(bytes, more_coming);
    if (bytes[1] == 'O') return keys_ss3(bytes, more_coming);
    return keys_found(kKeyEsc, 1);
}

// Bytes from ESC on. Terminals send Alt+key as ESC and the key, so an ESC
// that comes with any byte but the '[' or 'O' of a sequence is the Alt key
// that it and the following key make, dropped whole where the PC has no
// Alt code for it; the ESC key itself is an ESC that nothing follows. An ESC after the ESC is
// looked at only as the start of a sequence (Alt+Up in old xterms), never as a second Alt, so a run
// of ESCs is taken two at a time.
KeyDecoded keys_escape(std::string_view bytes, bool more_coming) {
    if (bytes.size() == 1 || bytes[1] == '[' || bytes[1] == 'O')
        return keys_escape_plain(bytes, more_coming);
    const std::string_view key = bytes.substr(1);
    const KeyDecoded alt =
        key[0] == kEsc ? keys_escape_plain(key, more_coming) : keys_decode(key, more_coming);
    // The ESC counts towards the longest sequence, as it would for any
    // other beginning.
    if (alt.status == KeyStatus::need_more) {
        return bytes.size() >= kMaxSequence ? keys_dropped(kMaxSequence) : alt;
    }
    const std::size_t used = std::min(1 + alt.used, kMaxSequence);
    bool found = false;
    const Key key_with_alt = alt.status == KeyStatus::key ? keys_alt(alt.key, found) : Key{};
    return found && used == 1 + alt.used ? keys_found(key_with_alt, used) : keys_dropped(used);
}

// A UTF-8 character of two to four bytes: no key of this keyboard, dropped
// whole. A stray continuation byte or a byte that starts no character is
// dropped alone, as is a character cut short by a byte that cannot follow.
KeyDecoded keys_multibyte(std::string_view bytes, bool more_coming) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
    } else {
        return keys_dropped(1);
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return keys_unfinished(i, more_coming);
        if ((static_cast<unsigned char>(bytes[i]) & 0xc0) != 0x80) return keys_dropped(i);
    }
    return keys_dropped(length);
}

}  // namespace

KeyDecoded keys_decode(std::string_view bytes, bool more_coming) {
    if (bytes.empty()) return {};
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b == 0x1b) return keys_escape(bytes, more_coming);
    if (b == 0x7f || b == 0x08) return keys_found(kKeyBackspace, 1);
    if (b == '\r' || b == '\n') return keys_found(kKeyEnter, 1);
    if (b == '\t') return keys_found(key_char('\t'), 1);
    if (b < 0x20) return keys_dropped(1);
    if (b < 0x7f) return keys_found(key_char(static_cast<char>(b)), 1);
    return keys_multibyte(bytes, more_coming);
}

}  // namespace zolm
