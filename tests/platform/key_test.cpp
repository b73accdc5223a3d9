// Keys as typed values: only a digit character is a digit, never an
// extended key whose scan code happens to be a digit's code.
#include <gtest/gtest.h>

#include "platform/key.hpp"

namespace zolm {
namespace {

TEST(Key, DigitTestTakesOnlyDigitCharacters) {
    struct Case {
        const char* what;
        Key key;
        bool from_one, from_zero;
    };
    const Case cases[] = {
        {"0", key_char('0'), false, true},
        {"1", key_char('1'), true, true},
        {"5", key_char('5'), true, true},
        {"9", key_char('9'), true, true},
        {"no key", Key{}, false, false},
        {"slash, below 0", key_char('/'), false, false},
        {"colon, above 9", key_char(':'), false, false},
        {"a letter", key_char('a'), false, false},
        {"Enter", kKeyEnter, false, false},
        {"Arrow Up", kKeyUp, false, false},
        {"extended key with scan code 49", key_extended('1'), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_is_digit(c.key, '1'), c.from_one) << c.what;
        EXPECT_EQ(key_is_digit(c.key, '0'), c.from_zero) << c.what;
    }
}

}  // namespace
}  // namespace zolm
