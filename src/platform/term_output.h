// The text page as xterm-compatible output: SGR colours for PC attributes,
// frames that rewrite only the cells that changed, and the plain text left
// on the ordinary screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace ravo {

enum class ColourMode { Palette16, TrueColour };

// The SGR sequence for a PC attribute: low nibble foreground, bits 4-6
// background, bit 7 blink.
std::string term_sgr(uint8_t attribute, ColourMode mode);

// What the terminal shows, as far as the program knows.
struct TermShown {
    std::array<uint8_t, kPageBytes> cells{};
    bool valid = false;         // false: unknown, the next frame repaints all
    int attribute = -1;         // SGR in effect, -1 unknown
    int cursor_row = -1;        // hardware cursor, -1 unknown
    int cursor_column = -1;
    int cursor_visible = -1;    // 0, 1, or -1 unknown
};

// Which characters the terminal repeats on CSI n b: tmux only those of one
// byte, xterm and VTE any.
enum class TermRepeat { None, OneByte, Any };

// What the terminal understands: its colours and the repetition.
struct TermOutput {
    ColourMode colour = ColourMode::Palette16;
    TermRepeat repeat = TermRepeat::None;
};

// Chosen from the environment: truecolour by COLORTERM, repetition by TERM,
// TMUX and VTE_VERSION.
TermOutput term_output_from_environment();

// Appends to `out` the bytes that bring the terminal from `shown` to the
// page and cursor (row 25 or column 81 hides it), and records the result:
// only the cells that changed, the colours that differ from those in
// effect, and the shortest cursor moves. A first frame clears the screen in
// the commonest blank and writes the other cells. Only the first `rows`
// rows of the page are sent.
void term_frame(TermShown& shown, const uint8_t* page, int cursor_row, int cursor_column,
                const TermOutput& terminal, std::string& out, int rows = kScreenRows);

// Asks an xterm-like terminal smaller than the page to grow to it (window
// operation 8); "" when it is large enough.
std::string term_grow_request(int columns, int rows);

// The page's text as plain lines up to its last non-blank row, each without
// its trailing blanks, on a cleared screen: what stays in view while a
// child program runs on the ordinary screen.
std::string term_plain_page(const uint8_t* page);

}  // namespace ravo
