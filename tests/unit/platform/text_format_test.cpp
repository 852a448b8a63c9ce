#include "platform/text_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "comma_locale.h"

namespace ravo {
namespace {

TEST(TextFormat, GivesTheWholeTextOfAnyLength) {
    // Around the size formatted on the stack, and far beyond it.
    for (size_t length : {0, 1, 254, 255, 256, 257, 5000}) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
        EXPECT_EQ(format_text("<%s|%d>", text.c_str(), 42), "<" + text + "|42>") << length;
    }
}

// The program's host has set a locale with a decimal comma.
class InCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!comma().available() || !std::setlocale(LC_NUMERIC, comma().name()))
            GTEST_SKIP() << "no locale with a decimal comma can be had here";
        // The locale is in force: the C library's own functions write a comma.
        ASSERT_EQ(std::to_string(2.5), "2,500000");
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }

    // Made once: localedef takes a while.
    static const test::CommaLocale& comma() {
        static const test::CommaLocale locale;
        return locale;
    }
};

TEST_F(InCommaLocale, RealsAreWrittenWithAPoint) {
    const struct {
        std::string got, want;
    } cases[] = {
        {format_text("%.3f", 2.5), "2.500"},
        {format_text("%-8.2f|", -0.125), "-0.12   |"},
        {format_text("%.9g", 1.0 / 3), "0.333333333"},
        {format_text("%g", 1.5e-7), "1.5e-07"},
        {format_text("%e", 12.5), "1.250000e+01"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(InCommaLocale, RealsAreReadWithAPoint) {
    const struct {
        const char* text;
        double value;
        size_t used;
    } cases[] = {
        {"2.5", 2.5, 3}, {" -0.125e2 rest", -12.5, 9}, {"2,5", 2.0, 1}, {"x", 0.0, 0},
    };
    for (const auto& c : cases) {
        char* end = nullptr;
        EXPECT_EQ(c_strtod(c.text, &end), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.used) << c.text;
        EXPECT_EQ(c_strtof(c.text, &end), static_cast<float>(c.value)) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.used) << c.text;
    }
}

}  // namespace
}  // namespace ravo
