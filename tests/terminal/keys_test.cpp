// The key decoder, fed the bytes that terminals send for each key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/keys.hpp"

namespace zolm {
namespace {

using Keys = std::vector<std::string>;

// A key as a text, so that the cases read as what a key is: one character,
// or code 0 and the scan code.
std::string keys_extended(char scan) { return std::string{'\0', scan}; }
// A nonzero character code wins and the scan code is then ignored. An extended key becomes two
// chars, NUL and the scan code, so Arrow Up (0, 0x48) stays distinct from a typed "H", which is
// the single char 0x48.
std::string key_text(Key k) { return k.ch != 0 ? std::string(1, k.ch) : keys_extended(k.scan); }

// The key texts that `bytes` give when they arrive `chunk` bytes at a time
// and the stream then ends; every answer must take bytes or wait for them.
Keys decode_stream(const std::string& bytes, std::size_t chunk) {
    Keys keys;
    std::string buffer;
    // Decodes from the front of the buffer until it is empty or the decoder wants more. Unfinished
    // bytes stay in the buffer, and the next chunk is appended behind them.
    auto take = [&](bool more_coming) {
        while (!buffer.empty()) {
            const KeyDecoded d = keys_decode(buffer, more_coming);
            if (d.status == KeyStatus::need_more) {
                EXPECT_TRUE(more_coming) << "asked for more after the end";
                // Waiting must leave the buffer untouched, since the same bytes are decoded again
                // from the start once more have arrived.
                EXPECT_EQ(d.used, 0u);
                return;
            }
            EXPECT_GE(d.used, 1u);
            EXPECT_LE(d.used, buffer.size());
            // The two checks above only record a failure and carry on. Without this return, an
            // answer that takes 0 bytes would loop forever.
            if (d.used == 0 || d.used > buffer.size()) return;
            // A dropped sequence adds no text, but its bytes are still erased below.
            if (d.status == KeyStatus::key) keys.push_back(key_text(d.key));
            buffer.erase(0, d.used);
        }
    };
    // `chunk` must be at least 1, or `at` would never advance. The last piece may be shorter, as
    // substr stops at the end of the text.
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        buffer += bytes.substr(at, chunk);
        take(true);
    }
    // Now nothing can follow, so bytes still held back must be settled: a lone ESC becomes the ESC
    // key here. With an empty buffer this does nothing.
    take(false);
    return keys;
}

// The key texts of `bytes` pushed one byte at a time.
Keys decode(const std::string& bytes) { return decode_stream(bytes, 1); }

// A single char, unlike the two-char text {0, 1} expected for Alt+ESC.
const std::string kEsc = "\x1b";
const std::string kUp = keys_extended(kScanUp);
const std::string kDown = keys_extended(kScanDown);
const std::string kLeft = keys_extended(kScanLeft);
const std::string kRight = keys_extended(kScanRight);
const std::string kHome = keys_extended(kScanHome);
const std::string kEnd = keys_extended(kScanEnd);
const std::string kPageUp = keys_extended(kScanPageUp);
const std::string kPageDown = keys_extended(kScanPageDown);
const std::string kInsert = keys_extended(kScanInsert);
const std::string kDelete = keys_extended(kScanDelete);

// F1 to F10.
std::string function_key(int n) { return keys_extended(static_cast<char>(kScanF1 + n - 1)); }

struct KeyCase {
    const char* what;
    // A std::string rather than a char pointer, so that a case can contain a NUL byte.
    std::string bytes;
    // An empty list means that the bytes must be consumed without giving a key.
    Keys keys;
};

// Runs each case twice. Byte by byte, the decoder meets each unfinished beginning and has to wait;
// in one read, it sees the following keys in the same buffer and must not take their bytes.
void expect_cases(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
        // All bytes in one read give the same keys.
        EXPECT_EQ(decode_stream(c.bytes, c.bytes.size() + 1), c.keys) << c.what << " (one read)";
    }
}

// Ties the constants to literal codes, so the other cases cannot agree on a wrong value. F10 is
// 0x3b + 10 - 1 = 0x44. The length 2 is needed because a literal that starts with NUL would
// otherwise give an empty string.
TEST(KeysDecode, ExtendedKeysAreCodeZeroAndTheScanCode) {
    EXPECT_EQ(kUp, std::string("\0\x48", 2));
    EXPECT_EQ(kDelete, std::string("\0\x53", 2));
    EXPECT_EQ(function_key(1), std::string("\0\x3b", 2));
    EXPECT_EQ(function_key(10), std::string("\0\x44", 2));
}

// DEL and BS both come out as 0x08, and CR and LF both as CR, so users of the decoder need to
// handle just one code for Backspace and one for Enter.
TEST(KeysDecode, KeysWithACharacterCode) {
    expect_cases({
        {"digits of the top row", "0123456789", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"letters as typed", "Eex", {"E", "e", "x"}},
        {"blank and punctuation", " .,<", {" ", ".", ",", "<"}},
        {"Backspace as DEL", "\x7f", {"\x08"}},
        {"Backspace as BS", "\x08", {"\x08"}},
        {"Enter as CR", "\r", {"\r"}},
        {"Enter as LF", "\n", {"\r"}},
        {"Tab", "\t", {"\t"}},
        {"digits after Enter", "\r42\x7f", {"\r", "4", "2", "\x08"}},
    });
}

// Normal mode sends ESC [ and application mode ESC O, with the same final letters. C is right and
// D is left, so the expected order is up, down, right, left. A lone parameter 1 is the default and
// changes nothing.
TEST(KeysDecode, CursorKeysInNormalAndApplicationMode) {
    expect_cases({
        {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
        {"CSI Home End", "\x1b[H\x1b[F", {kHome, kEnd}},
        {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
        {"SS3 Home End", "\x1bOH\x1bOF", {kHome, kEnd}},
        {"CSI 1 A", "\x1b[1A", {kUp}},
    });
}

// Here the number names the key and "~" merely ends the sequence. Home and End each have two
// numbers, 1 or 7 and 4 or 8, depending on the terminal.
TEST(KeysDecode, EditingKeysAsVt220Sequences) {
    expect_cases({
        {"1~ Home (screen, Linux console)", "\x1b[1~", {kHome}},
        {"2~ Insert", "\x1b[2~", {kInsert}},
        {"3~ Delete", "\x1b[3~", {kDelete}},
        {"4~ End", "\x1b[4~", {kEnd}},
        {"5~ Page Up", "\x1b[5~", {kPageUp}},
        {"6~ Page Down", "\x1b[6~", {kPageDown}},
        {"7~ Home (rxvt)", "\x1b[7~", {kHome}},
        {"8~ End (rxvt)", "\x1b[8~", {kEnd}},
    });
}

// The tilde numbers have gaps, so no single offset maps them: F5 is 15 but F6 is 17, and F10 is 21
// but F11 is 23. After ESC [ [ the letter A means F1, not Arrow Up. F11 and F12 have the codes 133
// and 134, which do not continue the F1 to F10 run, so function_key() cannot build them.
TEST(KeysDecode, FunctionKeysOfEveryFamily) {
    expect_cases({
        {"F1-F4 as SS3",
         "\x1bOP\x1bOQ\x1bOR\x1bOS",
         {function_key(1), function_key(2), function_key(3), function_key(4)}},
        {"F1-F4 as CSI 11~-14~",
         "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
         {function_key(1), function_key(2), function_key(3), function_key(4)}},
        {"F1-F5 of the Linux console",
         "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         {function_key(1), function_key(2), function_key(3), function_key(4), function_key(5)}},
        {"F5", "\x1b[15~", {function_key(5)}},
        {"F6-F10",
         "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {function_key(6), function_key(7), function_key(8), function_key(9), function_key(10)}},
        {"F11 F12",
         "\x1b[23~\x1b[24~",
         {keys_extended(static_cast<char>(133)), keys_extended(static_cast<char>(134))}},
        {"Shift Tab", "\x1b[Z", {keys_extended(15)}},
    });
}

// Each letter that gives a character here lies 0x40 above it: "p" (0x70) gives "0" (0x30), "M"
// (0x4d) gives CR (0x0d) and "j" (0x6a) gives "*" (0x2a). The centre key gives no text, yet its
// sequence must be consumed whole.
TEST(KeysDecode, KeypadInApplicationModeGivesItsCharacters) {
    expect_cases({
        {"digits",
         "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"Enter", "\x1bOM", {"\r"}},
        {"point", "\x1bOn", {"."}},
        {"operators", "\x1bOj\x1bOk\x1bOm\x1bOo", {"*", "+", "-", "/"}},
        {"centre key has no code", "\x1bOE", {}},
        {"centre key as CSI E and CSI G", "\x1b[E\x1b[G", {}},
    });
}

// The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 5 is Ctrl, 9
// is Meta, which gives the Alt codes, and 7 = 1 + 2 + 4 is Ctrl with Alt, where Alt wins and Right
// gives 157. Old xterm puts the modifier straight behind ESC O. In the last case the digit after
// the final letter is a key of its own.
TEST(KeysDecode, ShiftKeepsTheKeyCtrlAndAltGiveThePcCodes) {
    expect_cases({
        {"Shift Up", "\x1b[1;2A", {kUp}},
        {"Shift F1 (xterm)", "\x1b[1;2P", {function_key(1)}},
        {"Shift F1 (old xterm)", "\x1bO2P", {function_key(1)}},
        {"Shift Delete", "\x1b[3;2~", {kDelete}},
        {"no modifier spelled out", "\x1b[1;1B", {kDown}},
        {"Ctrl Up", "\x1b[1;5A", {keys_extended(static_cast<char>(141))}},
        {"Ctrl Up (old xterm)", "\x1bO5A", {keys_extended(static_cast<char>(141))}},
        {"Alt Left", "\x1b[1;3D", {keys_extended(static_cast<char>(155))}},
        {"Meta Down", "\x1b[1;9B", {keys_extended(static_cast<char>(160))}},
        {"Ctrl Alt Right: Alt counts", "\x1b[1;7C", {keys_extended(static_cast<char>(157))}},
        {"Ctrl Home", "\x1b[1;5H", {keys_extended(119)}},
        {"Ctrl Page Up", "\x1b[5;5~", {keys_extended(static_cast<char>(132))}},
        {"Alt Delete", "\x1b[3;3~", {keys_extended(static_cast<char>(163))}},
        {"Ctrl F5", "\x1b[15;5~", {keys_extended(98)}},
        {"Alt F1", "\x1b[1;3P", {keys_extended(104)}},
        {"Alt F10", "\x1b[21;3~", {keys_extended(113)}},
        {"Ctrl F12", "\x1b[24;5~", {keys_extended(static_cast<char>(138))}},
        {"Ctrl keypad 1 has no code", "\x1bO5q", {}},
        {"key after a modified one", "\x1b[1;5A1", {keys_extended(static_cast<char>(141)), "1"}},
    });
}

// The digit at the end of each case must survive, which shows that the drop reaches the final byte
// and goes no further. In ESC [ 1 blank q 5, the blank is an intermediate byte and "q" the final
// one, so "5" is typed text. ESC [ 2 A is dropped although ESC [ 1 A is Arrow Up.
TEST(KeysDecode, UnknownSequencesAreDroppedWhole) {
    expect_cases({
        {"unknown tilde number", "\x1b[99~1", {"1"}},
        {"tilde without a number", "\x1b[~2", {"2"}},
        {"private mode report", "\x1b[?1;2c3", {"3"}},
        {"cursor movement, not a key", "\x1b[2A4", {"4"}},
        {"intermediate byte", "\x1b[1 q5", {"5"}},
        {"three parameters", "\x1b[1;2;3A6", {"6"}},
        {"Linux console, unknown letter", "\x1b[[Z7", {"7"}},
        {"SS3 unknown letter", "\x1bOz8", {"8"}},
        {"rxvt Shift arrow", "\x1b[a9", {"9"}},
        {"huge parameter", "\x1b[123456~0", {"0"}},
    });
}

// An ESC that interrupts a sequence must not be dropped with it, because it begins the next key.
// After the control byte, "5" is a typed digit and no longer a parameter. That literal is split
// because a hex escape takes all hex digits behind it: "\x015" would be the single byte 0x15.
TEST(KeysDecode, BrokenSequencesDropUpToTheByteThatBreaksThem) {
    expect_cases({
        {"ESC inside a CSI starts a new key", "\x1b[1\x1b[A", {kUp}},
        {"control byte inside a CSI",
         "\x1b[\x01"
         "5",
         {"5"}},
        {"ESC inside SS3", "\x1bO\x1bOA", {kUp}},
        {"ESC inside the Linux console's F key", "\x1b[[\x1b[B", {kDown}},
    });
}

// Alt arrives as an ESC before the key's own bytes. ESC ESC is therefore ambiguous: followed by
// "[A" it is Alt+Up, alone it is Alt+ESC, so the decoder has to wait for a third byte. If that
// byte is another ESC, the first two are Alt+ESC and the third starts afresh, giving Alt+1 when
// "1" follows. Letters give the same code in either case, as "x" and "X" both give 45.
TEST(KeysDecode, EscIsAKeyOnlyWhenNothingFollowsAndAltKeysGiveThePcCodes) {
    const std::string alt_esc = keys_extended(1);
    expect_cases({
        {"lone ESC", "\x1b", {kEsc}},
        {"Alt+ESC", "\x1b\x1b", {alt_esc}},
        {"Alt+5, then 5",
         "\x1b"
         "55",
         {keys_extended(124), "5"}},
        {"Alt+x and Alt+X", "\x1bx\x1bX", {keys_extended(45), keys_extended(45)}},
        {"Alt+q, Alt+a, Alt+m",
         "\x1bq\x1b"
         "a\x1bm",
         {keys_extended(16), keys_extended(30), keys_extended(50)}},
        {"Alt+0 and Alt+=",
         "\x1b"
         "0\x1b=",
         {keys_extended(static_cast<char>(129)), keys_extended(static_cast<char>(131))}},
        {"Alt+/ and Alt+?", "\x1b/\x1b?", {keys_extended(53), keys_extended(53)}},
        {"Alt+Enter", "\x1b\r", {keys_extended(28)}},
        {"Alt+Backspace", "\x1b\x7f", {keys_extended(14)}},
        {"Alt+Tab", "\x1b\t", {keys_extended(static_cast<char>(165))}},
        {"Alt+Space is the blank", "\x1b ", {" "}},
        {"Alt+Up (old xterm), then 1",
         "\x1b\x1b[A"
         "1",
         {keys_extended(static_cast<char>(152)), "1"}},
        {"Alt+F1 (old xterm)", "\x1b\x1bOP", {keys_extended(104)}},
        {"Alt+umlaut has no code, then 2",
         "\x1b\xc3\xa4"
         "2",
         {"2"}},
        {"Alt+control byte has no code, then 3",
         "\x1b\x01"
         "3",
         {"3"}},
        {"three ESCs: Alt+ESC, then ESC", "\x1b\x1b\x1b", {alt_esc, kEsc}},
        {"Alt+ESC, then Alt+1",
         "\x1b\x1b\x1b"
         "1",
         {alt_esc, keys_extended(120)}},
    });
}

// NUL and "H" passed on as they are would read exactly like the text of Arrow Up, so the NUL must
// go. A UTF-8 character is dropped as a unit, but only as far as real continuation bytes follow:
// 0xe4 announces a three-byte character, yet the "7" behind it is kept, as is an ESC that cuts a
// character short.
TEST(KeysDecode, StrayControlBytesAndUtf8CharactersAreDropped) {
    expect_cases({
        {"NUL before H is no Arrow Up", std::string("\0H", 2), {"H"}},
        {"Ctrl letters",
         "\x01\x03\x1a"
         "1",
         {"1"}},
        {"two-byte character",
         "\xc3\xa4"
         "2",
         {"2"}},
        {"three-byte character",
         "\xe2\x82\xac"
         "3",
         {"3"}},
        {"four-byte character",
         "\xf0\x9f\x98\x80"
         "4",
         {"4"}},
        {"stray continuation byte",
         "\x80\xbf"
         "5",
         {"5"}},
        {"byte that starts no character",
         "\xc0\xff"
         "6",
         {"6"}},
        {"Latin-1 umlaut before a digit",
         "\xe4"
         "7",
         {"7"}},
        {"character cut short by ESC", "\xe2\x82\x1b[A", {kUp}},
    });
}

// What a single call answers for a buffer that may still grow.
struct PrefixCase {
    const char* what;
    // A proper beginning of a longer sequence or character, never a complete one that could be
    // answered at once.
    std::string bytes;
};

// Asks about the same bytes twice, differing only in whether more may come. It calls keys_decode()
// directly because decode_stream() would hide the single answers.
TEST(KeysDecode, BeginningsOfKeysWaitForMoreBytes) {
    const std::vector<PrefixCase> cases = {
        {"ESC", "\x1b"},
        {"CSI", "\x1b["},
        {"CSI parameter", "\x1b[1"},
        {"CSI two fields", "\x1b[1;"},
        {"CSI modifier", "\x1b[1;5"},
        {"SS3", "\x1bO"},
        {"SS3 modifier", "\x1bO2"},
        {"Linux console F key", "\x1b[["},
        {"UTF-8 lead", "\xc3"},
        {"UTF-8 three bytes cut", "\xe2\x82"},
    };
    for (const PrefixCase& c : cases) {
        const KeyDecoded waiting = keys_decode(c.bytes, true);
        EXPECT_EQ(waiting.status, KeyStatus::need_more) << c.what;
        EXPECT_EQ(waiting.used, 0u) << c.what;
        const KeyDecoded ended = keys_decode(c.bytes, false);
        // Key or drop are both fine here, but at least one byte must go, or a loop that drains the
        // buffer at the end of input would never finish.
        EXPECT_NE(ended.status, KeyStatus::need_more) << c.what;
        EXPECT_GE(ended.used, 1u) << c.what;
    }
}

// `used` must stop at the end of the first key even when the buffer holds more, since callers
// erase exactly that many bytes.
TEST(KeysDecode, AnswersTakeOnlyTheirOwnBytes) {
    KeyDecoded d = keys_decode("\x1b[A1", true);
    EXPECT_EQ(d.status, KeyStatus::key);
    EXPECT_EQ(key_text(d.key), kUp);
    EXPECT_EQ(d.used, 3u);

    // The trailing ESC is itself unfinished, but that must not delay F5, whose five bytes are
    // complete.
    d = keys_decode("\x1b[15~\x1b", true);
    EXPECT_EQ(key_text(d.key), function_key(5));
    EXPECT_EQ(d.used, 5u);

    // Alt+1 takes the ESC and one character; the "2" stays in the buffer.
    d = keys_decode(
        "\x1b"
        "12",
        true);
    EXPECT_EQ(d.status, KeyStatus::key);
    EXPECT_EQ(key_text(d.key), keys_extended(120));
    EXPECT_EQ(d.used, 2u);

    // A drop covers the whole two-byte character and leaves the "x".
    d = keys_decode("\xc3\xa4x", true);
    EXPECT_EQ(d.status, KeyStatus::drop);
    EXPECT_EQ(d.used, 2u);

    d = keys_decode("\x1b[1;5A\x1b[B", true);
    EXPECT_EQ(d.status, KeyStatus::key);
    EXPECT_EQ(d.used, 6u);

    d = keys_decode("\x1b[99~\x1b[B", true);
    EXPECT_EQ(d.status, KeyStatus::drop);
    EXPECT_EQ(d.used, 5u);

    // An empty buffer answers need_more even at the end of input. A draining loop must therefore
    // test for empty itself, as decode_stream() does, rather than wait for another status.
    d = keys_decode("", false);
    EXPECT_EQ(d.status, KeyStatus::need_more);
    EXPECT_EQ(d.used, 0u);
}

TEST(KeysDecode, ALoneEscWaitsAndEndsAsEscWhenNothingMoreComes) {
    // The ESC may still turn out to be the start of a sequence or of an Alt key.
    EXPECT_EQ(keys_decode("\x1b", true).status, KeyStatus::need_more);
    const KeyDecoded d = keys_decode("\x1b", false);
    EXPECT_EQ(d.status, KeyStatus::key);
    EXPECT_EQ(key_text(d.key), kEsc);
    // A sequence cut short by the end is no ESC key: it is dropped.
    EXPECT_EQ(keys_decode("\x1b[1", false).status, KeyStatus::drop);
    // All three bytes go at once, so "[" and "1" do not show up as typed characters.
    EXPECT_EQ(keys_decode("\x1b[1", false).used, 3u);
}

TEST(KeysDecode, AnEndlessSequenceIsDroppedWithoutWaitingForever) {
    // Parameter bytes without a final byte: the decoder must not keep asking
    // for more, or the buffer would grow without end.
    const std::string endless = "\x1b[" + std::string(1000, ';');
    std::string buffer;
    std::size_t longest = 0;
    for (const char b : endless) {
        buffer += b;
        // Measured before decoding, so the byte that finally triggers a drop is counted too.
        longest = std::max(longest, buffer.size());
        const KeyDecoded d = keys_decode(buffer, true);
        // One decode per added byte, without draining: whatever a drop leaves behind stays in the
        // buffer and counts towards the next length.
        if (d.status != KeyStatus::need_more) buffer.erase(0, d.used);
    }
    EXPECT_LE(longest, 32u);
    // Nor behind the ESC of an Alt key.
    buffer.clear();
    longest = 0;
    for (const char b : "\x1b\x1bO" + std::string(1000, ';')) {
        buffer += b;
        longest = std::max(longest, buffer.size());
        const KeyDecoded d = keys_decode(buffer, true);
        if (d.status != KeyStatus::need_more) buffer.erase(0, d.used);
    }
    EXPECT_LE(longest, 32u);
    // Longer than the 32 bytes allowed above, so the decoder gives up in the middle. Where it does
    // so must depend on the bytes alone, not on how much of them a read has already delivered.
    const std::string alt_endless = "\x1b\x1bO" + std::string(40, ';') + "A1";
    EXPECT_EQ(decode_stream(alt_endless, 5), decode(alt_endless));
    EXPECT_EQ(decode_stream(alt_endless, alt_endless.size()), decode(alt_endless));
    // And the same bytes, however they arrive, give the same keys.
    const std::string digits = "\x1b[" + std::string(40, '1') + "A";
    const Keys one_by_one = decode(digits);
    EXPECT_EQ(decode_stream(digits, 7), one_by_one);
    EXPECT_EQ(decode_stream(digits, digits.size()), one_by_one);
    // Which keys the leftover digits give is left open, but the final "A" must not complete an
    // Arrow Up out of an overlong sequence.
    for (const std::string& k : one_by_one) EXPECT_NE(k, kUp);
}

// The umlaut and the ESC [ ? 25 h report have no entry in the expected keys. The text ends in a
// lone ESC, which can be settled only once the stream has ended.
TEST(KeysDecode, TheSplitOfTheBytesIntoReadsDoesNotChangeTheKeys) {
    const std::string typed =
        "1\x1b[A\x1bOp\xc3\xa4\x1b[15~\x1b[1;5A\x7f\r\x1b[[C\x1bOM\x1b[3~e\x1b[?25h\x1b"
        "9\x1b";
    const Keys expected = {"1",
                           kUp,
                           "0",
                           function_key(5),
                           keys_extended(static_cast<char>(141)),
                           "\x08",
                           "\r",
                           function_key(3),
                           "\r",
                           kDelete,
                           "e",
                           keys_extended(static_cast<char>(128)),
                           kEsc};
    // From single bytes up to everything in one read, so that reads end at many different points
    // inside the sequences.
    for (std::size_t chunk = 1; chunk <= typed.size(); ++chunk) {
        EXPECT_EQ(decode_stream(typed, chunk), expected) << "reads of " << chunk << " bytes";
    }
}

}  // namespace
}  // namespace zolm
