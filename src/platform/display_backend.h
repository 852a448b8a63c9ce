// What a display backend provides to the display: presenting the page and
// reading raw input. Only the display and its backends include this.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/display.h"

namespace ravo {

// What is presented: the text page and the hardware cursor, or the kit's
// graphics page while it is selected.
struct Frame {
    const uint8_t* text = nullptr;
    int cursor_row = 0;
    int cursor_column = 0;
    bool graphics = false;
};

struct InputEvent {
    enum class Kind { None, Key, Pointer, Ended };  // Pointer: it moved or clicked
    Kind kind = Kind::None;
    int key = 0;  // Key: the PC key code
};

// What a backend does not override does nothing: no page to show, no
// keyboard, no pointer, no terminal to hand over.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual void present(const Frame&) {}
    // The frame the program shows while it waits for a key.
    virtual void key_wait(const Frame&) {}
    // Waits up to timeout_ms (-1: without limit) for input and returns one
    // event; None when the time ran out or a signal interrupted the wait.
    virtual InputEvent read_input(int timeout_ms) = 0;
    virtual bool input_ready() { return false; }
    virtual void discard_input() {}
    // Scripted input read as replay lines, or nullptr for a keyboard.
    virtual FILE* script_input() { return nullptr; }
    virtual PointerState pointer() { return {}; }
    virtual void beep() {}
    virtual bool pointer_start() { return false; }
    virtual void pointer_stop() {}
    // Hand the terminal to a child process, showing the frame's text, and
    // take it back.
    virtual void release(const Frame&) {}
    virtual void retake() {}
    virtual void close() {}
};

std::unique_ptr<DisplayBackend> make_terminal_backend();
// Scripted input comes from `script` (standard input in a headless run).
std::unique_ptr<DisplayBackend> make_headless_backend(FILE* script);

// Opens the display on a given backend (display_open chooses one; tests
// bring their own). A headless display runs the virtual clock and echoes
// boxes to standard error.
void display_open_backend(std::unique_ptr<DisplayBackend> backend, bool headless);

}  // namespace ravo
