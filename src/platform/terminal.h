// xterm-compatible output and input: the text page as escape sequences that
// rewrite only the cells that changed; the input decoder is term_keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/term_keys.h"
#include "platform/video.h"

namespace ravo {

// ---- output -----------------------------------------------------------------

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

// ---- a terminal one row short -------------------------------------------------

// The page row a 24-row terminal leaves out: one that holds nothing needed
// to act, chosen afresh for each frame. A row that repeats the row above or
// below it, or is one cell repeated (a blank row, the listing's border),
// loses nothing; otherwise the row with the fewest runs of equal cells goes,
// and rows 0 to 2 and 24 (title and Wait, descriptions, menu bar, key bar)
// only when no other row can. The row of a visible cursor always stays.
// Among equals the row under the listing (23) goes first, then the rows
// nearest to it.
int term_fold_row(const uint8_t* page, int cursor_row);

// The page without the folded row, the rows below it one row up (the last
// row of `folded` is left blank), and the cursor moved with them.
void term_fold(const uint8_t* page, int fold, uint8_t* folded, int& cursor_row);

// The page row of a terminal row (both from 0) while `fold` is left out (-1:
// nothing is).
int term_unfold_row(int terminal_row, int fold);

// Asks an xterm-like terminal smaller than the page to grow to it (window
// operation 8); "" when it is large enough.
std::string term_grow_request(int columns, int rows);

// The page's text as plain lines up to its last non-blank row, each without
// its trailing blanks, on a cleared screen: what stays in view while a
// child program runs on the ordinary screen.
std::string term_plain_page(const uint8_t* page);

// Sequences around a session.
extern const char* const kTermEnter;        // alternate screen, no autowrap, clear
extern const char* const kTermLeave;        // everything back as it was
extern const char* const kTermMouseOn;      // SGR reports with motion
extern const char* const kTermMouseOff;

}  // namespace ravo
