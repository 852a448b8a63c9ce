#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "box_capture.h"
#include "fake_display.h"
#include "fixed_clock.h"
#include "scratch.h"
#include "platform/display.h"
#include "fresh_context.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "core/debug.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/keys.h"
#include "tui/mouse.h"

namespace ravo {
namespace {

struct InputEnded {};

FILE* file_with(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fputs(text.c_str(), f);
    std::rewind(f);
    return f;
}

std::string contents(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
}

// A headless display whose script is the given text; the end of the script
// throws InputEnded out of the key reader.
class KeyReader : public ::testing::Test {
    FreshContext fresh_context_;

protected:
    void SetUp() override {
        display_set_input_end_handler([] { throw InputEnded{}; });
    }
    void TearDown() override {
        display_close();
        display_set_input_end_handler(nullptr);
        if (script_) std::fclose(script_);
    }
    void script(const std::string& text) {
        script_ = file_with(text);
        display_open_backend(make_headless_backend(script_), true);
    }
    std::vector<int> keys(int count) {
        std::vector<int> k;
        for (int i = 0; i < count; ++i) k.push_back(getkey());
        return k;
    }
    FILE* script_ = nullptr;
};

TEST_F(KeyReader, QueueComesFirstInOrderAndHoldsNinetyNine) {
    script("7\n");
    for (int i = 1; i <= kKeyQueueSize; ++i) ASSERT_EQ(key_push(i), 0);
    EXPECT_EQ(key_push(500), -1);
    for (int i = 1; i <= kKeyQueueSize; ++i) ASSERT_EQ(getkey(), i);
    EXPECT_EQ(getkey(), 7);
    EXPECT_THROW(getkey(), InputEnded);
}

TEST_F(KeyReader, InputEndIsReportedOnStandardError) {
    script("");
    testing::internal::CaptureStderr();
    EXPECT_THROW(getkey(), InputEnded);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ravo: input ended\n");
}

TEST_F(KeyReader, LogLinesAndSessionBegin) {
    setenv("RAVO_TIME", "2024-03-05 07:08:09.04", 1);
    dos_clock_init();
    script("324\n97\n32\n27\n13\n327\n328\n338\n9\n");
    FILE* log = std::tmpfile();
    key_set_log_file(log);
    keys(9);
    EXPECT_EQ(contents(log),
              "*** Session begin 03/05/24 07:08:09.04 ***\n"
              "324 F10\n"
              " 97 a\n"
              " 32 Space\n"
              " 27 Esc  \n"
              " 13 Enter\n"
              "327 Home \n"
              "328 Up   \n"
              "338      \n"
              "  9 \t\n");
    key_close_log();
    unsetenv("RAVO_TIME");
    dos_clock_init();
}

TEST_F(KeyReader, QueuedKeysAreNotLogged) {
    script("65\n");
    FILE* log = std::tmpfile();
    key_set_log_file(log);
    key_push(66);
    EXPECT_EQ(keys(2), (std::vector<int>{66, 65}));
    std::string text = contents(log);
    EXPECT_EQ(text.substr(text.find('\n') + 1), " 65 A\n");
}

TEST_F(KeyReader, ReplayLinesAndHandOverToTheKeyboard) {
    script("99\n");
    key_set_replay_file(file_with("13\n"
                                  "*** Session begin 01/01/24 ***\n"
                                  "\n"
                                  "  65 A\n"
                                  "400000\n"
                                  "-5\n"
                                  "336\r\n"
                                  "7"));  // no final newline
    EXPECT_EQ(keys(8), (std::vector<int>{13, 0, 0, 65, 0, 0, 336, 7}));
    EXPECT_FALSE(key_extended());
    EXPECT_EQ(getkey(), 99) << "the keyboard (here the script) follows";
    EXPECT_FALSE(key_replaying());
}

TEST_F(KeyReader, TutorialLinesGoToTheHook) {
    script("");
    std::vector<std::string> commands;
    key_set_tutor_hook([&](std::string_view line) {
        commands.emplace_back(line);
        return true;
    });
    const std::string overlong = "atsay 1" + std::string(120, '.') + "42";
    key_set_replay_file(file_with("wopen 3\n" + overlong + "\n5\nclose\n6\n"));
    EXPECT_EQ(keys(2), (std::vector<int>{5, 6}));
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0], "wopen 3");
    EXPECT_EQ(commands[1], overlong.substr(0, kReplayLineMax)) << "the rest of the line is skipped";
    EXPECT_EQ(commands[2], "close");
}

TEST_F(KeyReader, KeysQueuedByATutorialCommandComeNext) {
    script("");
    key_set_tutor_hook([](std::string_view line) {
        if (line == "end") key_push(key::Enter);
        if (line == "wait") {  // answered with Escape: replay off, the way out queued
            key_stop_replay();
            key_push(key::Escape);
            key_push('Q');
        }
        return true;
    });
    key_set_replay_file(file_with("end\n5\nwait\n6\n"));
    EXPECT_EQ(keys(4), (std::vector<int>{key::Enter, 5, key::Escape, 'Q'}));
    EXPECT_FALSE(key_replaying());
    EXPECT_THROW(getkey(), InputEnded);
}

TEST_F(KeyReader, HelpKeyRunsTheHookWithoutNesting) {
    script("315\n315\n27\n9\n315\n");
    int helps = 0;
    std::vector<int> inside;
    key_set_help_hook([&] {  // reads keys until Escape, as the help window does
        ++helps;
        EXPECT_TRUE(key_help_showing());
        for (int k; (k = getkey()) != key::Escape;) inside.push_back(k);
    });
    key_set_help_topic("MAIN");
    key_set_replay_file(file_with("315\n315\n27\n5\n"));
    EXPECT_EQ(getkey(), 5) << "replayed F1 opens help";
    EXPECT_EQ(getkey(), 9) << "typed F1 opens help";
    EXPECT_EQ(helps, 2);
    EXPECT_EQ(inside, (std::vector<int>{key::F1, key::F1})) << "F1 inside help is only a key";
    EXPECT_FALSE(key_help_showing());
    key_set_help_topic(nullptr);
    EXPECT_EQ(getkey(), key::F1) << "without a topic F1 is an ordinary key";
}

TEST_F(KeyReader, MoveKeyOnlyInsideWindowsAndF8UnderInternal) {
    script("317\n317\n322\n322\n1\n");
    int windows = 1, restored = 0;
    key_set_windows(KeyWindows{[&] { return windows; }, nullptr, nullptr, [&] { ++restored; }});
    key_set_internal(true);
    EXPECT_EQ(getkey(), 1) << "F3 in a window and F8 under internal are swallowed";
    EXPECT_EQ(restored, 2);
    std::fclose(script_);
    script_ = nullptr;
    script("317\n322\n");
    windows = 0;
    key_set_internal(false);
    EXPECT_EQ(keys(2), (std::vector<int>{key::F3, key::F8}));
    EXPECT_TRUE(key_extended());
}

TEST_F(KeyReader, SlowdownWaitsAroundReplayLines) {
    script("");
    test::fix_clock();  // the waits counted exactly, whatever the machine's load
    setdebug("slowdown");
    key_set_replay_file(file_with("5\n6\n"));
    auto hundredths = [] {
        DosTime t = dos_gettime();
        return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
    };
    int before = hundredths();
    EXPECT_EQ(keys(2), (std::vector<int>{5, 6}));
    EXPECT_EQ(hundredths() - before, 100) << "0.3 s before and 0.2 s after each key line";
    test::release_clock();
}

TEST_F(KeyReader, ScreenDumpAtEachKeyWait) {
    const test::ScratchDir scratch;
    const std::string prefix = (scratch / "screen").string();
    setenv("RAVO_SCREEN", prefix.c_str(), 1);
    script("5\n");
    unsetenv("RAVO_SCREEN");
    video_page()[0] = 'R';
    video_page()[2] = 0xCD;
    getkey();
    FILE* dump = std::fopen((prefix + ".txt").c_str(), "r");
    ASSERT_NE(dump, nullptr);
    std::string text = contents(dump);
    std::fclose(dump);
    EXPECT_EQ(text, "R\xe2\x95\x90\n" + std::string(24, '\n'));
}

TEST_F(KeyReader, HeadlessBoxesAreEchoedToStandardError) {
    script("");
    test::BoxCapture boxes;
    testing::internal::CaptureStderr();
    err_box("disk %d full", 3);
    std::string echoed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(echoed, box_line(boxes.boxes[0]) + "\n");
}

// A Ctrl-C that came while no key was read (a save writing its file) is
// honoured before the next key is waited for, not after it.
TEST_F(KeyReader, ABreakThatCameMeanwhileComesBeforeTheNextKey) {
    script("5\n");
    long read_when_handled = -1;
    dos_set_break_handler([&] { read_when_handled = std::ftell(script_); });
    dos_raise_break();
    EXPECT_EQ(getkey(), 5);
    EXPECT_EQ(read_when_handled, 0);
}

// A script line that is neither a key code nor a command is said once on
// standard error with its number; the keys around it still come.
TEST_F(KeyReader, ScriptLinesThatAreNoKeysAreSaidWithTheirNumbers) {
    script("5\nhello\n-5\n6\n99999999999\n  7\n");
    key_set_tutor_hook([](std::string_view) { return false; });
    testing::internal::CaptureStderr();
    const std::vector<int> read = keys(4);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read, (std::vector<int>{5, 0, 6, 0}));
    EXPECT_EQ(said,
              "ravo: standard input line 2: not a key code or a command: hello\n"
              "ravo: standard input line 3: not a key code or a command: -5\n"
              "ravo: standard input line 5: not a key code or a command: 99999999999\n");
    EXPECT_EQ(getkey(), 7);
}

// Writes made while the program works are shown without waiting for a key,
// a burst of them as one presentation.
TEST_F(KeyReader, WorkIsShownAtTheRefreshRate) {
    dos_set_virtual_clock(true);
    const auto work_for_ms = [](int ms) {
        for (int tick = 0; tick < ms / 10; ++tick) dos_idle_tick();
    };
    test::FakeInput input;
    test::open_fake_display(input);
    work_for_ms(60);
    const int opened = input.presents;
    status_line("Importing line %d", 1);
    EXPECT_EQ(input.presents, opened + 1);
    for (int line = 2; line <= 50; ++line) status_line("Importing line %d", line);
    EXPECT_EQ(input.presents, opened + 1) << "a burst of writes is one update";
    // The clock is looked at every few dozen writes, so bursts of 40 lines.
    work_for_ms(20);
    for (int line = 51; line <= 90; ++line) status_line("Importing line %d", line);
    EXPECT_EQ(input.presents, opened + 1) << "20 ms is within one refresh";
    work_for_ms(20);
    for (int line = 91; line <= 130; ++line) status_line("Importing line %d", line);
    EXPECT_EQ(input.presents, opened + 2) << "40 ms is past one refresh";
}

TEST_F(KeyReader, TypedKeysAndTheMouse) {
    test::FakeInput input;
    test::open_fake_display(input);
    mouse_start();
    ASSERT_TRUE(input.pointer_started);
    input.move(100, 100);
    input.move(130, 100);
    input.key('x');
    EXPECT_EQ(getkey(), key::Right);
    EXPECT_EQ(mouse_key(), key::Right);
    EXPECT_EQ(mouse_steps(), 3);
    EXPECT_EQ(getkey(), 'x');
    EXPECT_EQ(mouse_key(), 0) << "a typed key stands for one step";
    EXPECT_EQ(mouse_steps(), 1);
    key_push(key::Right);
    input.move(200, 100);
    EXPECT_EQ(getkey(), key::Right);
    EXPECT_EQ(mouse_key(), 0) << "a queued key is not the mouse's either";
    EXPECT_EQ(getkey(), key::Right);
    EXPECT_EQ(mouse_steps(), 7);
    beep();
    EXPECT_EQ(input.beeps, 1);
    EXPECT_THROW(getkey(), InputEnded);
}

}  // namespace
}  // namespace ravo
