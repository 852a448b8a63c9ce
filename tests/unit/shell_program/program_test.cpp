#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "shell/program.h"

namespace ravo {
namespace {

TEST(ModelName, StartsBlankAndIsAlwaysTwentyCharactersLong) {
    program_reset();
    EXPECT_EQ(model_name(), std::string(20, ' '));
    EXPECT_EQ(model_name_trimmed(), "");

    struct Case {
        const char* given;
        const char* padded;
        const char* trimmed;
    };
    const Case cases[] = {
        {"plant", "plant               ", "plant"},
        {"exactly_twenty_chars", "exactly_twenty_chars", "exactly_twenty_chars"},
        {"a_name_longer_than_twenty", "a_name_longer_than_t", "a_name_longer_than_t"},
        {"../models/pump", "../models/pump      ", "../models/pump"},
        {"x", "x                   ", "x"},  // a shorter name leaves nothing of the longer one
    };
    for (const Case& c : cases) {
        set_model_name(c.given);
        EXPECT_EQ(model_name(), c.padded) << c.given;
        EXPECT_EQ(model_name_trimmed(), c.trimmed) << c.given;
    }
}

class WaitSeconds : public ::testing::Test {
protected:
    void start_clock_at(const char* when) {
        setenv("RAVO_TIME", when, 1);
        dos_clock_init();
    }
    void TearDown() override {
        unsetenv("RAVO_TIME");
        dos_clock_init();
        dos_set_break_handler(nullptr);
        dos_set_before_wait(nullptr);
        dos_clear_break();
    }
    static long hundredths_now() {
        DosTime t = dos_gettime();
        return ((t.hour * 60L + t.minute) * 60 + t.second) * 100 + t.hundredths;
    }
};

TEST_F(WaitSeconds, EndsAtTheFirstTickThatReachesTheTime) {
    start_clock_at("2026-03-04 10:20:30.00");
    struct Case {
        double seconds;
        long ticks;
    };
    for (Case c : {Case{0.0, 0}, Case{0.05, 5}, Case{2.0, 200}, Case{61.5, 6150}}) {
        long before = hundredths_now();
        wait_seconds(c.seconds);
        EXPECT_EQ(hundredths_now() - before, c.ticks) << c.seconds;
    }
}

TEST_F(WaitSeconds, KeepsCountingPastMidnight) {
    start_clock_at("2026-03-04 23:59:59.00");
    wait_seconds(2.5);
    DosTime t = dos_gettime();
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 1);
    EXPECT_EQ(t.hundredths, 50);
}

TEST_F(WaitSeconds, PresentsTheScreenAndHonoursCtrlBreak) {
    start_clock_at("2026-03-04 10:00:00.00");
    int presented = 0;
    dos_set_before_wait([&] { ++presented; });
    struct BreakSeen {};
    dos_set_break_handler([] { throw BreakSeen{}; });

    wait_seconds(0.1);
    EXPECT_EQ(presented, 1);

    long before = hundredths_now();
    dos_raise_break();
    EXPECT_THROW(wait_seconds(10), BreakSeen);
    EXPECT_LT(hundredths_now() - before, 1000);
}

}  // namespace
}  // namespace ravo
