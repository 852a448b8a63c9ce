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

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual void present(const Frame& frame) = 0;
    // The frame the program shows while it waits for a key.
    virtual void key_wait(const Frame& frame) = 0;
    // Waits up to timeout_ms (-1: without limit) for input and returns one
    // event; None when the time ran out or a signal interrupted the wait.
    virtual InputEvent read_input(int timeout_ms) = 0;
    virtual bool input_ready() = 0;
    virtual void discard_input() = 0;
    // Scripted input read as replay lines, or nullptr for a keyboard.
    virtual FILE* script_input() = 0;
    virtual PointerState pointer() = 0;
    virtual void beep() = 0;
    virtual bool pointer_start() = 0;
    virtual void pointer_stop() = 0;
    // Hand the terminal to a child process and take it back.
    virtual void release() = 0;
    virtual void retake() = 0;
    virtual void close() = 0;
};

std::unique_ptr<DisplayBackend> make_terminal_backend();
// Scripted input comes from `script` (standard input in a headless run).
std::unique_ptr<DisplayBackend> make_headless_backend(FILE* script);

// Opens the display on a given backend (display_open chooses one; tests
// bring their own). A headless display runs the virtual clock and echoes
// boxes to standard error.
void display_open_backend(std::unique_ptr<DisplayBackend> backend, bool headless);

}  // namespace ravo
