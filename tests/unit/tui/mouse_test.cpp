#include <gtest/gtest.h>

#include "fresh_context.h"
#include "box_capture.h"
#include "fake_display.h"
#include "platform/display.h"
#include "tui/keys.h"
#include "tui/mouse.h"

namespace ravo {
namespace {

class Mouse : public ::testing::Test {
    FreshContext fresh_context_;

protected:
    void SetUp() override {
        test::open_fake_display(input);
        mouse_start();
    }
    void TearDown() override {
        mouse_stop();
        display_close();
    }
    // Puts the pointer somewhere (the first report only sets the origin).
    void pointer(int x, int y, int buttons = 0) {
        input.move(x, y, buttons);
        display_wait_input();
    }
    test::FakeInput input;
};

TEST_F(Mouse, MovementBecomesArrowKeysWithStepCounts) {
    struct Case {
        const char* name;
        int mode;
        int dx, dy;
        int key, steps;
    };
    const Case cases[] = {
        {"right", mouse::Off, 35, 0, key::Right, 3},
        {"left", mouse::Off, -20, 0, key::Left, 2},
        {"up: y grows upward", mouse::Off, 0, 10, key::Up, 1},
        {"down", mouse::Off, 0, -30, key::Down, 3},
        {"diagonal, mostly across", mouse::Off, 30, 20, key::Right, 3},
        {"diagonal, mostly up", mouse::Off, 20, -30, key::Down, 3},
        {"under one step", mouse::Off, 9, -9, 0, 1},
        {"main menu: 30 units across", mouse::MainMenu, 40, -20, key::Down, 2},
        {"main menu: across", mouse::MainMenu, 90, 20, key::Right, 3},
        {"form: across is down", mouse::Form, 20, 0, key::Down, 2},
        {"form: back is up", mouse::Form, -10, 0, key::Up, 1},
        {"bar menu: no vertical keys", mouse::BarMenu, 0, 30, 0, 1},
        {"graphics: 2 units a step", mouse::Graphics, 5, 0, key::Right, 2},
    };
    for (const Case& c : cases) {
        mouse_mode(c.mode);
        pointer(500, 500);
        EXPECT_EQ(mouse_poll(), 0) << c.name << ": the first report only sets the origin";
        pointer(500 + c.dx, 500 + c.dy);
        EXPECT_EQ(mouse_poll(), c.key) << c.name;
        EXPECT_EQ(mouse_key(), c.key) << c.name;
        EXPECT_EQ(mouse_steps(), c.steps) << c.name;
        mouse_restore();
        mouse_stop();
        mouse_start();
    }
}

TEST_F(Mouse, OnlyTheMovedAxisIsUsedUp) {
    pointer(0, 0);
    mouse_poll();
    pointer(25, 15);
    EXPECT_EQ(mouse_poll(), key::Right);
    pointer(25, 15);
    EXPECT_EQ(mouse_poll(), key::Up) << "the vertical movement is still pending";
    EXPECT_EQ(mouse_poll(), 0);
}

TEST_F(Mouse, ButtonsGiveEnterAndEscapeOnRelease) {
    struct Case {
        const char* name;
        std::vector<int> states;  // button states until all are up
        int key;
    };
    const std::vector<Case> cases = {
        {"left is Enter", {4, 0}, key::Enter},
        {"right is Escape", {1, 0}, key::Escape},
        {"middle is nothing", {2, 0}, 0},
        {"left and right together", {5, 0}, 0},
        {"right, then left as well", {1, 5, 1, 0}, 0},
        {"left held a while", {4, 4, 0}, key::Enter},
    };
    for (const Case& c : cases) {
        pointer(100, 100);
        mouse_poll();
        pointer(100, 100, c.states[0]);
        for (size_t i = 1; i < c.states.size(); ++i) input.move(100, 100, c.states[i]);
        EXPECT_EQ(mouse_poll(), c.key) << c.name;
        EXPECT_TRUE(input.events.empty()) << c.name << ": waited for the release";
    }
}

TEST_F(Mouse, ModeStackAndStepsOnReturn) {
    test::BoxCapture boxes;
    for (int i = 0; i < kMouseModeStack; ++i) mouse_mode(mouse::Form);
    EXPECT_TRUE(boxes.empty());
    mouse_mode(mouse::Graphics);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].module, "mouse");
    EXPECT_EQ(boxes.boxes[0].number, 55);
    EXPECT_EQ(mouse_current_mode(), mouse::Form) << "a full stack keeps the mode";
    for (int i = 0; i < kMouseModeStack; ++i) mouse_restore();
    EXPECT_EQ(mouse_current_mode(), mouse::Off);
    mouse_restore();
    EXPECT_EQ(mouse_current_mode(), mouse::Off) << "an empty stack gives Off";

    mouse_mode(mouse::Graphics);
    mouse_mode(mouse::Form);
    mouse_restore();  // back in graphics: 5 units a step
    pointer(0, 0);
    mouse_poll();
    pointer(12, 0);
    EXPECT_EQ(mouse_poll(), key::Right);
    EXPECT_EQ(mouse_steps(), 2);
}

TEST_F(Mouse, NoDeviceNoKeys) {
    mouse_stop();
    display_close();
    display_open_backend(make_headless_backend(nullptr), true);
    mouse_start();
    EXPECT_EQ(mouse_poll(), 0);
    EXPECT_FALSE(input.pointer_started);
}

}  // namespace
}  // namespace ravo
