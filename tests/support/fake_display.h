// A display backend fed from a script of input events, for the key reader
// and mouse tests: each read takes the next event; at the end input ends.
#pragma once

#include <deque>
#include <memory>

#include "platform/display_backend.h"

namespace ravo::test {

struct FakeInput {
    std::deque<InputEvent> events;
    std::deque<PointerState> pointer_moves;  // applied by Pointer events, in order
    PointerState pointer;
    bool pointer_started = false;
    int beeps = 0;
    int presents = 0;  // pages shown while the program works

    void key(int code) { events.push_back(InputEvent{InputEvent::Kind::Key, code}); }
    void move(int x, int y, int buttons = 0) {
        pointer_moves.push_back(PointerState{x, y, buttons, true});
        events.push_back(InputEvent{InputEvent::Kind::Pointer, 0});
    }
    // The left button pressed and released over a text cell, the pointer
    // units those of the terminal (10 a cell, y up from the bottom row).
    void click(int row, int column) {
        for (int buttons : {4, 0}) {
            PointerState p{column * 10, (24 - row) * 10, buttons, true};
            p.row = row;
            p.column = column;
            pointer_moves.push_back(p);
            events.push_back(InputEvent{InputEvent::Kind::Pointer, 0});
        }
    }
};

class FakeBackend final : public DisplayBackend {
public:
    explicit FakeBackend(FakeInput& input) : in_(input) {}
    void present(const Frame&) override { ++in_.presents; }
    InputEvent read_input(int) override {
        if (in_.events.empty()) return InputEvent{InputEvent::Kind::Ended};
        InputEvent e = in_.events.front();
        in_.events.pop_front();
        if (e.kind == InputEvent::Kind::Pointer) {
            in_.pointer = in_.pointer_moves.front();
            in_.pointer_moves.pop_front();
        }
        return e;
    }
    bool input_ready() override {
        return !in_.events.empty() && in_.events.front().kind == InputEvent::Kind::Key;
    }
    PointerState pointer() override { return in_.pointer; }
    void beep() override { ++in_.beeps; }
    bool pointer_start() override { return in_.pointer_started = true; }
    void pointer_stop() override { in_.pointer_started = false; }

private:
    FakeInput& in_;
};

inline void open_fake_display(FakeInput& input) {
    display_open_backend(std::make_unique<FakeBackend>(input), false);
}

}  // namespace ravo::test
