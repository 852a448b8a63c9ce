/*
 * Compares the date and time formatters with fixed texts, one table of cases for each. Dates come
 * out as month, day and the last two digits of the year, and times are formatted from a count of
 * hundredths of a second.
 */
#include <gtest/gtest.h>

#include "core/clock_text.h"

namespace ravo {
namespace {

TEST(ClockText, DatesHaveTwoPlacesForEachNumber) {
    struct Case {
        DosDate date;
        const char* text;
    };
    const Case cases[] = {
        {{2026, 1, 5}, "01/05/26"},
        {{1999, 12, 31}, "12/31/99"},
        {{2000, 10, 1}, "10/01/00"},
    };
    for (const Case& c : cases) EXPECT_EQ(date_text(c.date), c.text) << c.text;
}

TEST(ClockText, TimesCountHundredthsAndDurationsKeepTheirHours) {
    struct Case {
        long hundredths;
        const char* text;
    };
    // An hour is 360000 hundredths, so the last case is 100 hours and 5 hundredths: hours neither
    // wrap at 24 nor stop at two digits.
    const Case cases[] = {
        {0, "00:00:00.00"},
        {hundredths_of(DosTime{7, 8, 9, 10}), "07:08:09.10"},
        {hundredths_of(DosTime{23, 59, 59, 99}), "23:59:59.99"},
        {100L * 360000 + 5, "100:00:00.05"},
    };
    for (const Case& c : cases) EXPECT_EQ(time_text(c.hundredths), c.text) << c.text;
}

}  // namespace
}  // namespace ravo
