// Terminal input: the bytes of xterm, VT220, rxvt and Linux console key
// sequences, UTF-8 characters and SGR mouse reports decoded into PC key
// codes and pointer reports.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/display.h"

namespace ravo {

struct TermEvent {
    enum class Kind { None, Key, Mouse, Break };
    Kind kind = Kind::None;
    int key = 0;
    // Mouse: the SGR report's button code, press or release, 1-based cell.
    int button = 0;
    bool press = false;
    int column = 0;
    int row = 0;
};

// Decodes the first input event at the start of `bytes` and returns the
// number of bytes it used (the event may be None for a sequence that means
// nothing here). Returns 0 when the bytes are the start of a sequence that
// needs more; once `complete` is set (no more bytes came within the escape
// timeout) a lone ESC is the Escape key and a cut-off sequence is dropped.
size_t term_decode(std::string_view bytes, bool complete, TermEvent& event);

// The pointer as the terminal's mouse reports move it: fixed pointer units
// per cell, y growing upward from the bottom row, button state left 4,
// right 1, middle 2.
constexpr int kPointerUnitsPerColumn = 10;
constexpr int kPointerUnitsPerRow = 10;

void term_pointer_apply(PointerState& pointer, const TermEvent& report);

}  // namespace ravo
