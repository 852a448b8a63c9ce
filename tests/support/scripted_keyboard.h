// A display whose keyboard is a list of keys, for tests that drive whole
// screens: it counts beeps, takes a snapshot of the page (with the current
// help topic and the number of open windows) each time the program waits
// for a typed key, can report a key as "typed meanwhile" once the program has
// asked a given number of times, and ends the input when the keys run out.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/display_backend.h"
#include "platform/video.h"
#include "tui/console.h"
#include "tui/keys.h"

namespace ravo::test {

// Thrown by the input-end handler tests install, to leave a screen whose
// keys ran out.
struct InputEnded {};

// The page, help topic and window count as they were when a key was awaited.
struct Snapshot {
    std::vector<uint8_t> page;
    std::string topic;
    int windows = 0;

    uint8_t ch(int row, int column) const { return page[(row * kScreenCols + column) * 2]; }
    uint8_t attr(int row, int column) const { return page[(row * kScreenCols + column) * 2 + 1]; }
    std::string text(int row, int column, int count) const {
        std::string s;
        for (int c = column; c < column + count; ++c) s += static_cast<char>(ch(row, c));
        return s;
    }
    // The row without trailing blanks.
    std::string row(int r) const {
        std::string s = text(r, 0, kScreenCols);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

struct Keyboard {
    std::deque<int> keys;
    int beeps = 0;
    int ready_after = -1;  // checks for a typed key before one is reported, -1 never
    int checks = 0;
    std::vector<Snapshot> snaps;
};

class KeyboardBackend final : public DisplayBackend {
public:
    explicit KeyboardBackend(Keyboard& keyboard) : kb_(keyboard) {}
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
    bool input_ready() override {
        if (kb_.ready_after < 0 || kb_.keys.empty()) return false;
        return ++kb_.checks > kb_.ready_after;
    }
    void beep() override { ++kb_.beeps; }

private:
    Keyboard& kb_;
};

}  // namespace ravo::test
