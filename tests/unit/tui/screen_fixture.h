// A fresh text screen for each test, and readers of the text page.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "fresh_context.h"
#include "platform/video.h"
#include "core/settings.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/keys.h"
#include "tui/mainmenu.h"
#include "core/message.h"
#include "core/report.h"

namespace ravo::test {

inline uint8_t ch_of(const uint8_t* page, int row, int column) { return page[(row * 80 + column) * 2]; }

// The characters of a stretch of a row, frame characters shown as ASCII:
// double lines # = |, single lines + - !.
inline std::string text_of(const uint8_t* page, int row, int column, int count) {
    std::string s;
    for (int c = column; c < column + count; ++c) {
        uint8_t ch = ch_of(page, row, c);
        switch (ch) {
            case 0xC9: case 0xBB: case 0xC8: case 0xBC: s += '#'; break;
            case 0xCD: s += '='; break;
            case 0xBA: s += '|'; break;
            case 0xDA: case 0xBF: case 0xC0: case 0xD9: s += '+'; break;
            case 0xC4: s += '-'; break;
            case 0xB3: s += '!'; break;
            default: s += static_cast<char>(ch);
        }
    }
    return s;
}

inline std::string trimmed(std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

inline uint8_t ch_at(int row, int column) { return ch_of(video_page(), row, column); }
inline uint8_t attr_at(int row, int column) { return video_page()[(row * 80 + column) * 2 + 1]; }
inline std::string text_at(int row, int column, int count) { return text_of(video_page(), row, column, count); }
inline std::string row_text(int row) { return trimmed(text_at(row, 0, 80)); }

inline std::vector<uint8_t> page_copy() { return {video_page(), video_page() + kPageBytes}; }

// The page as the user sees it at each "snap" of a key script.
struct PageSnapshot {
    std::vector<uint8_t> page;
    std::string topic;  // the current help topic
    uint8_t attr(int row, int column) const { return page[(row * 80 + column) * 2 + 1]; }
    std::string text(int row, int column, int count) const { return text_of(page.data(), row, column, count); }
    std::string row(int r) const { return trimmed(text(r, 0, 80)); }
};

class ScreenTest : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    void SetUp() override {
        dos_set_virtual_clock(true);  // window effects take no real time
        msg_open(RAVO_DATA_DIR "/ravo.msg");
        vid_init(0);
    }
    void TearDown() override {
        reset_box_presenter();
        graphics_screen_off();
        dos_set_virtual_clock(false);
        if (script_) std::fclose(script_);
    }

    // Keys the program reads once the queue is empty: key codes, and "snap"
    // lines that take a snapshot of the page where the program waits.
    void script_keys(const std::vector<std::string>& lines) {
        script_ = std::tmpfile();
        for (const std::string& line : lines) std::fprintf(script_, "%s\n", line.c_str());
        std::rewind(script_);
        key_set_tutor_hook([this](std::string_view) {
            const char* topic = key_help_topic();
            snaps.push_back(PageSnapshot{page_copy(), topic ? topic : ""});
            return true;
        });
        key_set_replay_file(script_);
        script_ = nullptr;  // the key reader closes it
    }

    std::vector<PageSnapshot> snaps;

private:
    FILE* script_ = nullptr;
};

}  // namespace ravo::test
