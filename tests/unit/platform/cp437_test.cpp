#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/video.h"

namespace ravo {
namespace {

TEST(Cp437, SpotChecks) {
    struct Case {
        uint8_t code;
        char32_t unicode;
    };
    const Case cases[] = {
        {0x00, U' '},  {0x01, U'☺'}, {0x03, U'♥'}, {0x0D, U'♪'}, {0x10, U'►'},
        {0x1A, U'→'},  {0x1F, U'▼'}, {0x41, U'A'}, {0x7F, U'⌂'}, {0x82, U'é'},
        {0xB0, U'░'},  {0xB3, U'│'}, {0xBA, U'║'}, {0xBF, U'┐'}, {0xC4, U'─'},
        {0xC9, U'╔'},  {0xCD, U'═'}, {0xD9, U'┘'}, {0xDA, U'┌'}, {0xDB, U'█'},
        {0xE1, U'ß'},  {0xE3, U'π'}, {0xF8, U'°'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437_to_unicode(c.code), c.unicode) << int(c.code);
}

TEST(Cp437, EveryCodeHasItsOwnCharacter) {
    for (int code = 1; code < 256; ++code)
        EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(static_cast<uint8_t>(code))), code) << code;
    EXPECT_EQ(cp437_from_unicode(U'€'), -1);
}

TEST(Cp437, Utf8Bytes) {
    std::string s;
    append_cp437(s, 'a');
    append_cp437(s, 0x82);  // é, two bytes
    append_cp437(s, 0xC9);  // ╔, three bytes
    EXPECT_EQ(s, "a\xc3\xa9\xe2\x95\x94");
}

// Texts for the files of other programs: ASCII as it is, the code page's
// other characters in UTF-8.
TEST(Cp437, TextsAsUtf8) {
    struct Case {
        std::string cp437, utf8;
    };
    const Case cases[] = {
        {"P-101", "P-101"},
        {"A\x81", "A\xC3\xBC"},                         // u umlaut, two bytes
        {"\xC4\xC4", "\xE2\x94\x80\xE2\x94\x80"},  // box drawing, three bytes each
        {"\xFF\x80", "\xC2\xA0\xC3\x87"},            // no-break space, C cedilla
        {std::string("a\tb\x7F\x00\x1B", 6), std::string("a\tb\x7F\x00\x1B", 6)},  // controls stay
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_from_cp437(c.cp437), c.utf8) << c.cp437;
}

// Lines of a text file for the screen: UTF-8 as the code page has it,
// code-page bytes as they are, tabs to 8 columns.
TEST(Cp437, TextLinesFromUtf8OrCodePageBytes) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", "caf\x82"},                // é is code 130
        {"\xE2\x94\x82x", "\xB3x"},               // box drawing │
        {"\xE2\x82\xAC 5", "? 5"},                  // € is not in the code page
        {"\xF0\x9F\x98\x80", "?"},                  // nor is an emoji
        {"caf\x82", "caf\x82"},                     // a code-page file stays
        {"\xC3", "\xC3"},                            // a cut sequence is bytes
        {"\xC0\xAF", "\xC0\xAF"},                    // an overlong form is bytes
        {"\xED\xA0\x80", "\xED\xA0\x80"},            // so is a surrogate
        {"a\tb", "a       b"},
        {"\t", "        "},
        {"12345678\tx", "12345678        x"},
        {"\xC3\xA9\tx", "\x82       x"},             // a character is one column
    };
    for (const Case& c : cases) EXPECT_EQ(cp437_from_text(c.text), c.shown) << c.text;
}

TEST(ScreenText, TwentyFiveLinesWithoutTrailingBlanks) {
    uint8_t page[kPageBytes];
    for (int i = 0; i < kPageBytes; i += 2) {
        page[i] = ' ';
        page[i + 1] = 0x17;
    }
    auto put = [&](int row, int col, const char* text) {
        for (int i = 0; text[i]; ++i) page[(row * kScreenCols + col + i) * 2] = static_cast<uint8_t>(text[i]);
    };
    put(0, 0, "Hello");
    put(2, 3, "a\xba");
    page[(2 * kScreenCols + 4) * 2] = 0;  // a NUL inside a line shows as a blank
    put(2, 6, "b");
    page[(3 * kScreenCols + 70) * 2] = 0;  // and at its end counts as trailing
    put(24, 79, "\xd9");
    std::string expected = "Hello\n\n   a  b\n";
    for (int row = 3; row < 24; ++row) expected += "\n";
    expected += std::string(79, ' ') + "\xe2\x94\x98\n";
    EXPECT_EQ(screen_text(page), expected);
}

}  // namespace
}  // namespace ravo
