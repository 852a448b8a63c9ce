// A fresh text screen and key reader for each test, on a display whose
// keyboard is a list of keys, which counts beeps and takes a snapshot of
// the page each time the program waits for a typed key.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "box_capture.h"
#include "platform/display_backend.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "tui/GETS.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/message.h"
#include "tui/mouse.h"

namespace ravo::test {

struct InputEnded {};

// The page and help topic as they were when a typed key was awaited.
struct Snapshot {
    std::vector<uint8_t> page;
    std::string topic;
    int windows = 0;

    std::string text(int row, int column, int count) const {
        std::string s;
        for (int c = column; c < column + count; ++c) s += static_cast<char>(page[(row * 80 + c) * 2]);
        return s;
    }
    std::string row(int r) const {
        std::string s = text(r, 0, 80);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

struct Keyboard {
    std::deque<int> keys;
    int beeps = 0;
    std::vector<Snapshot> snaps;
};

class KeyboardBackend final : public DisplayBackend {
public:
    explicit KeyboardBackend(Keyboard& keyboard) : kb_(keyboard) {}
    void present(const Frame&) override {}
    void key_wait(const Frame& frame) override {
        const char* topic = key_help_topic();
        kb_.snaps.push_back(
            Snapshot{{frame.text, frame.text + kPageBytes}, topic ? topic : "", wcount()});
    }
    InputEvent read_input(int) override {
        if (kb_.keys.empty()) return InputEvent{InputEvent::Kind::Ended};
        int code = kb_.keys.front();
        kb_.keys.pop_front();
        return InputEvent{InputEvent::Kind::Key, code};
    }
    bool input_ready() override { return false; }
    void discard_input() override {}
    FILE* script_input() override { return nullptr; }
    PointerState pointer() override { return {}; }
    void beep() override { ++kb_.beeps; }
    bool pointer_start() override { return false; }
    void pointer_stop() override {}
    void release() override {}
    void retake() override {}
    void close() override {}

private:
    Keyboard& kb_;
};

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        video_reset();
        console_reset();
        fkey_reset();
        key_reset();
        mouse_reset();
        forms_reset();
        help_reset();
        dos_set_virtual_clock(true);
        msg_reset();
        msg_open(RAVO_DATA_DIR "/ravo.msg");
        vid_init(0);
        display_open_backend(std::make_unique<KeyboardBackend>(kb), false);
        display_set_input_end_handler([] { throw InputEnded{}; });
        boxes = std::make_unique<BoxCapture>();  // after vid_init, which installs the window boxes
    }
    void TearDown() override {
        boxes.reset();
        display_close();
        display_set_input_end_handler(nullptr);
        key_reset();
        help_reset();
        forms_reset();
        dos_set_virtual_clock(false);
    }

    // Keys for the program's queue (served first, without the help key).
    static void push(std::initializer_list<int> codes) {
        for (int code : codes) key_push(code);
    }
    static void type(const char* text) {
        for (; *text; ++text) key_push(static_cast<unsigned char>(*text));
    }
    // Keys typed at the keyboard, after the queue: the help key works here.
    void typed(std::initializer_list<int> codes) { kb.keys.insert(kb.keys.end(), codes); }

    static uint8_t attr_at(int row, int column) { return video_page()[(row * 80 + column) * 2 + 1]; }
    static std::string text_at(int row, int column, int count) {
        std::string s;
        for (int c = column; c < column + count; ++c) s += static_cast<char>(video_page()[(row * 80 + c) * 2]);
        return s;
    }

    Keyboard kb;
    std::unique_ptr<BoxCapture> boxes;
};

}  // namespace ravo::test
