#include "tui/tutor.h"
#include "platform/context.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "platform/video.h"
#include "platform/text_format.h"
#include "core/settings.h"
#include "core/program.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/keys.h"
#include "core/message.h"
#include "tui/paint.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgGraphicsWait = 1250;
constexpr uint16_t kMsgPanelWait = 1251;

constexpr uint8_t kPanelAttr = 0x17;  // white on blue
constexpr int kBottomRow = 24;
constexpr int kMaxTextRows = 23;  // the frame's top line on row 0
constexpr int kWaitColumn = 35;
constexpr int kWaitCursorColumn = 77;
constexpr int kGraphicsWaitRow = 24;
constexpr int kGraphicsWaitColumn = 56;
constexpr int kEscapesToQuit = 6;

// Single-line frame characters.
constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr uint8_t kHorizontal = 196, kVertical = 179;

struct TutorState {
    std::unique_ptr<Cell[]> saved;  // the cells under the open panel
    int rows = 0;                   // text rows of the open panel
    int top = 0;                    // frame's top row of the last panel opened
};

TutorState& ts() {
    return context_state<TutorState>();
}

int panel_cells(int rows) { return (rows + 2) * kScreenCols; }

// Whether the line holds the command word followed by a blank or the end of
// the line; rest is what follows the word.
bool command_word(std::string_view line, std::string_view word, std::string_view& rest) {
    if (!line.starts_with(word)) return false;
    rest = line.substr(word.size());
    return rest.empty() || rest[0] == ' ';
}

// A whole number as "%hd" reads it: leading blanks, a sign, digits.
bool read_short(std::string_view text, int& value) {
    std::string copy(text);
    const char* start = copy.c_str();
    char* end = nullptr;
    long v = std::strtol(start, &end, 10);
    if (end == start || v < INT16_MIN || v > INT16_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// A real as "%f" reads it.
bool read_real(std::string_view text, double& value) {
    std::string copy(text);
    const char* start = copy.c_str();
    char* end = nullptr;
    float v = c_strtof(start, &end);
    if (end == start) return false;
    value = v;
    return true;
}

void close_panel() {
    TutorState& t = ts();
    if (!t.saved) return;
    scr_restore(t.top, 0, panel_cells(t.rows), t.saved.get());
    t.saved.reset();
}

void draw_frame(int top, int rows) {
    const int last = kScreenCols - 1;
    scr_fill(top, 0, kHorizontal, kScreenCols, kPanelAttr);
    scr_fill(top, 0, kTopLeft, 1, kPanelAttr);
    scr_fill(top, last, kTopRight, 1, kPanelAttr);
    for (int row = top + 1; row <= top + rows; ++row) {
        scr_fill(row, 0, ' ', kScreenCols, kPanelAttr);
        scr_fill(row, 0, kVertical, 1, kPanelAttr);
        scr_fill(row, last, kVertical, 1, kPanelAttr);
    }
    scr_fill(kBottomRow, 0, kHorizontal, kScreenCols, kPanelAttr);
    scr_fill(kBottomRow, 0, kBottomLeft, 1, kPanelAttr);
    scr_fill(kBottomRow, last, kBottomRight, 1, kPanelAttr);
}

// wopen n: a panel of n text rows above the bottom frame line. A panel that
// is still open is closed first, so its saved cells are not lost.
void wopen_command(std::string_view rest) {
    int rows = 0;
    if (!read_short(rest, rows) || rows < 0 || rows > kMaxTextRows) return;
    close_panel();
    TutorState& t = ts();
    const int top = kBottomRow - 1 - rows;
    t.saved.reset(new (std::nothrow) Cell[panel_cells(rows)]);
    if (!t.saved) return;
    t.rows = rows;
    t.top = top;
    scr_save(top, 0, panel_cells(rows), t.saved.get());
    draw_frame(top, rows);
}

// atsay k text: the text, from the blank after the digit k, at panel row k.
void atsay_command(std::string_view rest) {
    if (rest.size() < 2 || rest[1] < '0' || rest[1] > '9') return;
    const int k = rest[1] - '0';
    std::string text(rest.substr(2));
    if (graphics_screen_active()) {
        graphics_text().write(k, 1, text.c_str());
        return;
    }
    const int row = ts().top + k;
    if (row >= kScreenRows) return;
    if (text.size() > static_cast<size_t>(kScreenCols - 1)) text.resize(kScreenCols - 1);
    scr_puts(row, 1, text.c_str(), kPanelAttr);
}

// Escape in a wait: replay off, the panel gone, and keys that back out of
// every menu and quit through the main menu.
void stop_tutorial() {
    key_stop_replay();
    close_panel();
    for (int i = 0; i < kEscapesToQuit; ++i) key_push(key::Escape);
    key_push('Q');
}

void wait_command() {
    if (graphics_screen_active()) {
        graphics_text().write(kGraphicsWaitRow, kGraphicsWaitColumn, msg_text(kMsgGraphicsWait));
    } else {
        scr_puts(kBottomRow, kWaitColumn, msg_text(kMsgPanelWait), kPanelAttr);
        cur_set(kBottomRow, kWaitCursorColumn);
    }
    key_discard_typed();
    for (;;) {
        const int code = key_read_keyboard();
        if (code == key::Enter || code == key::Space) return;
        if (code == key::Escape) {
            stop_tutorial();
            return;
        }
        beep();
    }
}

void delay_command(std::string_view rest) {
    double seconds = 0;
    if (!read_real(rest, seconds) || !std::isfinite(seconds) || seconds < 0) return;
    wait_seconds(seconds);
}

// end: the listing back to its default rows, redrawn, and an Enter queued.
void end_command() {
    Settings& s = settings();
    s.l_beg = 4;
    s.l_end = 22;
    s.l_tot = 19;
    s.l_adv = 18;
    repaint_listing(1, 0);
    key_push(key::Enter);
}

}  // namespace

bool tutor_command(std::string_view line) {
    std::string_view rest;
    if (command_word(line, "wopen", rest))
        wopen_command(rest);
    else if (command_word(line, "close", rest))
        close_panel();
    else if (command_word(line, "atsay", rest))
        atsay_command(rest);
    else if (command_word(line, "wait", rest))
        wait_command();
    else if (command_word(line, "delay", rest))
        delay_command(rest);
    else if (command_word(line, "end", rest))
        end_command();
    else
        return false;
    return true;
}

void tutor_install() { key_set_tutor_hook(tutor_command); }

}  // namespace ravo
