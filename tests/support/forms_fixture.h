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
#include "scripted_keyboard.h"
#include "platform/display_backend.h"
#include "shell/program_state.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "tui/forms.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "core/message.h"
#include "tui/mouse.h"

namespace ravo::test {

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_program_state();
        dos_set_virtual_clock(true);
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
