// A fresh program state (text screen, key reader, model, switches) for each
// test, run in a scratch folder of its own, on a display whose keyboard is a
// list of keys. The display takes a snapshot of the page each time the program
// waits for a key, counts beeps, and can report a key as "typed meanwhile"
// once the program has asked a given number of times.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "box_capture.h"
#include "scripted_keyboard.h"
#include "db/dbm.h"
#include "fresh_context.h"
#include "db/graphic_template.h"
#include "db/model.h"
#include "platform/display_backend.h"
#include "platform/dos.h"
#include "platform/printer.h"
#include "platform/video.h"
#include "core/settings.h"
#include "tools/config.h"
#include "tui/forms.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mainmenu.h"
#include "core/message.h"
#include "tui/mouse.h"
#include "tui/paint.h"
#include "tui/tutor.h"
#include "scratch.h"
#include "work_folder.h"

namespace ravo::test {

class KeyboardScreenTest : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    void SetUp() override {
        dos_set_virtual_clock(true);
        std::memcpy(model().graphic, graphic_template(), kGraphicSettingsSize);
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
        for (const char* name : {"RAVO_LPT1", "RAVO_LPT2", "COMSPEC"}) unsetenv(name);
        dos_set_virtual_clock(false);
    }

    // The next case of a test in a new context, set up as the first.
    void start_again() {
        TearDown();
        fresh_context_.renew();
        SetUp();
    }

    // Keys for the program's queue, served before the keyboard.
    static void push(std::initializer_list<int> codes) {
        for (int code : codes) ASSERT_EQ(key_push(code), 0);
    }
    // Keys typed at the keyboard, after the queue.
    void typed(std::initializer_list<int> codes) { kb.keys.insert(kb.keys.end(), codes); }
    static void type(const char* text) {
        for (; *text; ++text) ASSERT_EQ(key_push(static_cast<unsigned char>(*text)), 0);
    }
    void typed_text(const char* text) {
        for (; *text; ++text) kb.keys.push_back(static_cast<unsigned char>(*text));
    }

    // The pulldown of a main-bar item with its item `letter` current.
    static MenuEntry* pulldown(char bar_letter, char letter) {
        MenuEntry* bar = main_menu_table();
        for (int i = 1; i <= bar[0].width; ++i) {
            if (bar[i].hot != bar_letter) continue;
            MenuEntry* p = bar[i].submenu;
            for (int j = 1; j <= p[0].width; ++j)
                if (p[j].hot == letter) p[0].position = static_cast<int16_t>(j);
            return p;
        }
        return nullptr;
    }

    static uint8_t attr_at(int row, int column) { return video_page()[(row * 80 + column) * 2 + 1]; }
    static std::string text_at(int row, int column, int count) {
        std::string s;
        for (int c = column; c < column + count; ++c) s += static_cast<char>(video_page()[(row * 80 + c) * 2]);
        return s;
    }

    Keyboard kb;
    std::unique_ptr<BoxCapture> boxes;

private:
    WorkFolder work_{"ravo_keyboard"};
};

// The field forms' tests and the tools' tests share the one fixture.
using FormsTest = KeyboardScreenTest;
using ToolsTest = KeyboardScreenTest;

}  // namespace ravo::test
