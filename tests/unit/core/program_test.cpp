#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fresh_context.h"
#include "box_capture.h"
#include "platform/dos.h"
#include "core/pathname.h"
#include "core/program.h"

namespace ravo {
namespace {

TEST(ModelName, StartsBlankAndIsAlwaysTwentyCharactersLong) {
    FreshContext context;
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
        {"a_name_longer_than_twenty", "a_name_longer_than_twenty", "a_name_longer_than_twenty"},
        {"/srv/projects/plant-2/models/pump", "/srv/projects/plant-2/models/pump", "/srv/projects/plant-2/models/pump"},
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

// The time of day comes round again after 24 hours; a wait that long ends.
TEST_F(WaitSeconds, WaitsOfADayOrMoreEnd) {
    struct Case {
        double seconds;
        int day, hour;
    };
    for (Case c : {Case{86400, 5, 10}, Case{90000, 5, 11}}) {
        SCOPED_TRACE(c.seconds);
        start_clock_at("2026-03-04 10:00:00.00");
        wait_seconds(c.seconds);
        EXPECT_EQ(dos_getdate().day, c.day);
        EXPECT_EQ(dos_gettime().hour, c.hour);
        EXPECT_EQ(dos_gettime().minute, 0);
    }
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

// The program directory is the program's own path up to its last slash; the
// length limit applies to that whole path.
TEST(ProgramDirectory, TakenFromTheProgramsOwnPath) {
    FreshContext context;
    const std::string folder_of_96 = "/" + std::string(94, 'd') + "/";
    struct Case {
        std::string path;
        std::string directory;
        bool too_long;
    };
    const Case cases[] = {
        {"/opt/flexaris/bin/ravo", "/opt/flexaris/bin/", false},
        {"C:\\FLEXARIS\\RAVO.EXE", "C:\\FLEXARIS\\", false},
        {"ravo", "", false},
        {folder_of_96 + "ravo", folder_of_96, false},   // 100 characters
        {folder_of_96 + "ravo1", folder_of_96, true},   // 101: reported, kept all the same
    };
    for (const Case& c : cases) {
        test::BoxCapture boxes;
        set_program_directory(c.path);
        EXPECT_TRUE(program_directory_known()) << c.path;
        EXPECT_EQ(program_directory(), c.directory) << c.path;
        if (c.too_long) {
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.path;
            EXPECT_EQ(boxes.boxes[0].text, "Code pathname-37, please notify us");
        } else {
            EXPECT_TRUE(boxes.empty()) << c.path;
        }
    }
}

TEST(ProgramDirectory, TheRunningProgramsPathNamesTheProgramItself) {
    FreshContext context;
    const std::string path = dos_program_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "test_core");
    set_program_directory(path);
    EXPECT_EQ(program_directory(), path.substr(0, path.rfind('/') + 1));
}

// The program started in place of this one gets the given program name and
// the one argument: a shell run with them writes its own command line.
TEST(Chaining, HandsOnTheProgramNameAndOneArgument) {
    char dir_template[] = "/tmp/ravo_chain_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    const std::string script = dir + "/kiln";
    const std::string out = dir + "/cmdline";
    std::ofstream(script) << "cat /proc/$$/cmdline >" << out << "\n";

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dos_exec_replace("/bin/sh", "./kiln-named", script);
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::stringstream seen;
    seen << std::ifstream(out).rdbuf();
    EXPECT_EQ(seen.str(), std::string("./kiln-named\0", 13) + script + std::string(1, '\0'));

    pid_t failing = fork();
    ASSERT_GE(failing, 0);
    if (failing == 0) _exit(dos_exec_replace(dir + "/no-such-program", "kiln", "plant") == -1 ? 5 : 6);
    ASSERT_EQ(waitpid(failing, &status, 0), failing);
    EXPECT_EQ(WEXITSTATUS(status), 5);

    std::remove(out.c_str());
    std::remove(script.c_str());
    std::remove(dir.c_str());
}

}  // namespace
}  // namespace ravo
