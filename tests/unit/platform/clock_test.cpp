// RAVO_TIME fixes the clock: the date and time it gives, and settings that
// are no time at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/dos.h"

namespace ravo {
namespace {

class FixedClock : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("RAVO_TIME");
        dos_clock_init();
    }
    static void set(const char* setting) {
        setenv("RAVO_TIME", setting, 1);
        dos_clock_init();
    }
};

TEST_F(FixedClock, GivesTheDateAndTimeSet) {
    struct Case {
        const char* setting;
        DosDate date;
        DosTime time;
    };
    const Case cases[] = {
        {"2026-05-06 07:08:09.10", {2026, 5, 6}, {7, 8, 9, 10}},
        {"1999-12-31 23:59:59.99", {1999, 12, 31}, {23, 59, 59, 99}},
        {"2000-02-29 00:00:00", {2000, 2, 29}, {0, 0, 0, 0}},
        // Before 1970 the hundredths still count up within their second.
        {"1900-01-01 00:00:00.05", {1900, 1, 1}, {0, 0, 0, 5}},
        {"1969-12-31 23:59:59.50", {1969, 12, 31}, {23, 59, 59, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        set(c.setting);
        const DosDate d = dos_getdate();
        const DosTime t = dos_gettime();
        EXPECT_EQ(d.year, c.date.year);
        EXPECT_EQ(d.month, c.date.month);
        EXPECT_EQ(d.day, c.date.day);
        EXPECT_EQ(t.hour, c.time.hour);
        EXPECT_EQ(t.minute, c.time.minute);
        EXPECT_EQ(t.second, c.time.second);
        EXPECT_EQ(t.hundredths, c.time.hundredths);
    }
}

// A setting outside the calendar leaves the clock real (this year, not a
// date rolled over from impossible fields).
TEST_F(FixedClock, ImpossibleSettingsLeaveTheClockReal) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (const char* setting : {"2026-13-01 00:00:00.00", "2026-01-01 25:00:00.00",
                                "2026-01-01 00:00:00.-5", "2026-01-01 00:00:00.100",
                                "0-01-01 00:00:00", "tomorrow"}) {
        SCOPED_TRACE(setting);
        set(setting);
        EXPECT_EQ(dos_getdate().year, local.tm_year + 1900);
        const DosTime t = dos_gettime();
        EXPECT_GE(t.hundredths, 0);
        EXPECT_LE(t.hundredths, 99);
    }
}

}  // namespace
}  // namespace ravo
