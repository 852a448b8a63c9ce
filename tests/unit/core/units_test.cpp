#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "fresh_context.h"
#include "box_capture.h"
#include "core/encode.h"

namespace ravo {
namespace {

uint32_t bits_of(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

class Units : public ::testing::Test {
    FreshContext fresh_context_;
};

TEST_F(Units, TablesHoldTheExactSinglePrecisionFactors) {
    const struct {
        const char* english;
        uint32_t english_bits;
        const char* si;
        uint32_t si_bits;
    } rows[kUnitEntries] = {
        {"feet", 0x3DAAAAAB, "mm", 0x41CB3333},
        {"inch", 0x3F800000, "mm", 0x41CB3333},
        {"inch", 0x3DAAAAAB, "mm", 0x3F800000},
        {"degree", 0x42652EE1, "degree", 0x42652EE1},
        {"lb", 0x3F800000, "Newton", 0x408E5604},
        {"lb", 0x3F800000, "Kg", 0x3EE83E42},
        {"inch-lb", 0x3F800000, "Newton-m", 0x3DE761A4},
        {"inch-lb", 0x3F800000, "Newton-m", 0x3DE761A4},
        {"inch/sec", 0x3F800000, "mm/sec", 0x41CB3333},
        {"lb/inch", 0x3F800000, "Newton/mm", 0x3E335229},
        {"lb/inch", 0x3F800000, "Kg/mm", 0x3C924B80},
        {"lb-inch/deg", 0x3C8EFA35, "Newton-m/deg", 0x3B013A4E},
        {"deg.F", 0x3F800000, "deg.C", 0x3F0E38E4},
        {"inch/inch", 0x3F800000, "mm/mm", 0x3F800000},
        {"lb/cu.inch", 0x3F800000, "Kg/cu.m", 0x46D840BE},
        {"psi", 0x3F800000, "Mpa", 0x3BE1EA89},
        {"psig", 0x3F800000, "bar", 0x3D8D3296},
        {"psi", 0x3F800000, "KPa", 0x40DC9F0A},
        {"inch/sec/sec", 0x3F800000, "mm/sec/sec", 0x41CB3333},
        {"Hz", 0x3F800000, "Hz", 0x3F800000},
        {"sq.inch", 0x3F800000, "sq.mm", 0x44214A3D},
        {"psf", 0x43100000, "bar", 0x3D8D3296},
        {"lb/cu.ft", 0x44D80000, "Kg/cu.m", 0x46D840BE},
        {"second", 0x3F800000, "second", 0x3F800000},
        {"cu.inch", 0x3F800000, "cu.mm", 0x46800621},
    };
    for (int k = 0; k < kUnitEntries; ++k) {
        select_units(kUnitsEnglish, kUnitsEnglish);
        EXPECT_STREQ(unit_label(k), rows[k].english) << "entry " << k;
        EXPECT_EQ(bits_of(unit_factor(k)), rows[k].english_bits) << "English entry " << k;
        select_units(kUnitsSI, kUnitsSI);
        EXPECT_STREQ(unit_label(k), rows[k].si) << "entry " << k;
        EXPECT_EQ(bits_of(unit_factor(k)), rows[k].si_bits) << "SI entry " << k;
    }
}

TEST_F(Units, SelectUnitsKeepsTheTableForCodesWithoutOne) {
    EXPECT_STREQ(unit_label(0), "feet");  // both tables start English
    EXPECT_EQ(selected_units(1), kUnitsEnglish);
    select_units(kUnitsSI, kUnitsEnglish);
    EXPECT_STREQ(unit_label(0), "mm");
    EXPECT_EQ(selected_units(0), kUnitsSI);
    EXPECT_EQ(selected_units(1), kUnitsEnglish);
    select_units(kUnitsMetric, kUnitsSI);  // Metric has no table
    EXPECT_STREQ(unit_label(0), "mm");
    EXPECT_EQ(selected_units(1), kUnitsSI);
    select_units(0, 7);
    EXPECT_EQ(selected_units(0), kUnitsSI);
    EXPECT_EQ(selected_units(1), kUnitsSI);
    select_units(kUnitsEnglish, kUnitsEnglish);
    EXPECT_STREQ(unit_label(1), "inch");
}

TEST_F(Units, EntryOutsideTheTableIsAnInternalError) {
    test::BoxCapture boxes;
    EXPECT_STREQ(unit_label(kUnitEntries), "");
    EXPECT_EQ(unit_factor(-1), 1.0f);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Code encode-201, please notify us",
                                                       "Code encode-201, please notify us"}));
}

TEST(FormatReal, KeepsAsManyDecimalsAsFit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double x;
        int width, decimals;
        const char* text;
    } cases[] = {
        {123.456, 8, 3, "123.456 "},
        {12345.678, 8, 3, "12345.68"},
        {-1234.5, 8, 3, "-1234.50"},
        {0.0, 8, 2, "0.00    "},
        {-0.5, 8, 2, "-0.50   "},
        {1234567.9, 8, 3, "1234568 "},   // no decimal fits: rounded to whole
        {12345678.9, 8, 3, "12345678"},  // 8 digits: integer part, truncated
        {-1234567.9, 8, 2, "-1234567"},
        {123456789.0, 8, 3, "        "},
        {-12345678.0, 8, 2, "        "},
        {9999.9996, 8, 3, "10000.00"},   // rounding carries: one decimal less
        {99.9996, 5, 3, "100.0"},
        {999999.96, 8, 1, "1000000 "},  // not "1000000." cut off
        {-0.5, 1, 0, "0"},               // truncated toward zero, no "-0"
        {2.54, 5, 0, "3    "},
        {21, 5, 0, "21   "},
        {1e300, 8, 2, "        "},
        {nan, 8, 2, "        "},
    };
    for (const auto& c : cases) {
        char text[16];
        std::memset(text, 'z', sizeof text);
        format_real(text, c.x, c.width, c.decimals);
        EXPECT_STREQ(text, c.text) << c.x << " width " << c.width << " decimals " << c.decimals;
        EXPECT_EQ(text[c.width + 1], 'z') << "wrote past the field for " << c.x;
    }
}

}  // namespace
}  // namespace ravo
