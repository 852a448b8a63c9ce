#include "platform/text_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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

// What the C library's snprintf writes for the same conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... T>
std::string c_library(const char* format, T... values) {
    char text[1024];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

template <typename... T>
std::string formatted(const char* format, T... values) {
    return format_text(format, values...);
}
#pragma GCC diagnostic pop

// Reals where rounding is hard: ties of the binary value and values just
// beside them, halves, powers of ten, the limits, signed zeros and the
// values that are not numbers; and a sweep of fractions.
std::vector<double> hard_reals() {
    std::vector<double> v = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.625, 1.0005, 2.0005, 0.0005,
                             1e-5, 9.9995, 99.995, 0.045, 1.115, 123456.789, 1e15, 1e16 + 2, 1e22, 1e23,
                             DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 1.0 / 3, -2.0 / 3, std::nan(""),
                             -std::nan(""), HUGE_VAL, -HUGE_VAL, 4503599627370495.5, 0.1, 1e-300};
    for (int i = -20000; i <= 20000; i += 7) {
        v.push_back(i / 1000.0);
        v.push_back(i / 8.0 + 1e-9 * i);
        v.push_back(std::ldexp(static_cast<double>(i), i % 60 - 30));
        v.push_back(static_cast<double>(static_cast<float>(i * 0.0123)));
    }
    return v;
}

TEST(TextFormat, WritesNumbersAsTheCLibraryDoes) {
    for (double v : hard_reals())
        for (const char* f : {"%f", "%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.6f", "%.9f", "%g", "%.1g", "%.3g",
                              "%.6g", "%.9g", "%.17g", "%.0g", "%.2e", "%8.3f", "%-8.1f|", "%+.2f", "%#g", "%.3Lf"}) {
            const std::string want = std::string(f).find('L') != std::string::npos
                                         ? c_library(f, static_cast<long double>(v))
                                         : c_library(f, v);
            const std::string got = std::string(f).find('L') != std::string::npos
                                        ? formatted(f, static_cast<long double>(v))
                                        : formatted(f, v);
            ASSERT_EQ(got, want) << f << " of " << c_library("%a", v);
        }
    for (int digits : {-1, 0, 1, 6, 9})
        for (double v : {0.1, 123456789.0, 1e-5, -0.0})
            EXPECT_EQ(format_text("%.*g", digits, v), c_library("%.*g", digits, v)) << digits;
    for (long long i : {0LL, 1LL, -1LL, 42LL, -42LL, 255LL, 4095LL, 65535LL, 1LL << 40, LLONG_MAX, LLONG_MIN}) {
        const int n = static_cast<int>(i);
        const unsigned u = static_cast<unsigned>(i);
        for (const char* f : {"%d", "%3d", "%03d", "%-5d|", "%05d", "%+d", "% d", "%.3d", "%hhd", "%hd"})
            ASSERT_EQ(formatted(f, n), c_library(f, n)) << f << " of " << i;
        for (const char* f : {"%u", "%x", "%X", "%02x", "%04X", "%#x", "%o", "%8X"})
            ASSERT_EQ(formatted(f, u), c_library(f, u)) << f << " of " << i;
        for (const char* f : {"%ld", "%lld", "%lu", "%llX", "%zu", "%jd"})
            ASSERT_EQ(formatted(f, i), c_library(f, i)) << f << " of " << i;
    }
}

TEST(TextFormat, WritesTextsAndStarsAsTheCLibraryDoes) {
    const char* text = "pipe";
    const struct {
        std::string got, want;
    } cases[] = {
        {format_text("%s|%.2s|%.*s|%c%c", text, text, 3, text, 'a', 'b'), "pipe|pi|pip|ab"},
        {format_text("%8s|%-6s|", text, text), c_library("%8s|%-6s|", text, text)},
        {format_text("%*d|%-*d|%*d", 5, 42, 4, 7, -4, 9), c_library("%*d|%-*d|%*d", 5, 42, 4, 7, -4, 9)},
        {format_text("%.*f|%*.*f", 2, 1.005, 9, 3, -2.5), c_library("%.*f|%*.*f", 2, 1.005, 9, 3, -2.5)},
        {format_text("100%% %s%%", text), "100% pipe%"},
        {format_text("%c", 0), std::string(1, '\0')},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    std::string out = "PA";
    append_format(out, "%.3f,%.3f;", 1.0, -0.0005);
    append_fixed(out, 2.00005, 4);
    EXPECT_EQ(out, "PA1.000,-0.001;2.0000");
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
