// The bottom-row function-key bar, the "Wait" indicator, the status line and
// the way boxes are shown on the text and graphics screens.
#pragma once

#include <cstdint>
#include <functional>

#include "core/report.h"

namespace ravo {

// Fixed screen rows.
constexpr int kMessageRow = 24;
constexpr int kKeyBarRow = 24;
constexpr uint8_t kKeyBarAttr = 0x07;
constexpr int kStatusRow = 2;

// Shows " Wait " in the top-right corner; wait_off blanks it again. The key
// reader calls wait_off before it waits for a key.
void wait_on();
void wait_off();

// Blanks the status line and writes the formatted text at its column 0.
void status_line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The function keys F1-F10 (codes 315-324) that the current screen accepts.
void fkey_set(int key, const char* description);
void fkey_clear(int key);
bool fkey_isset(int key);
void fkey_draw();

// The message attribute: yellow on black on a colour display, bright white
// on a monochrome one. Set at start-up by vid_init.
uint8_t msg_attr();
void set_msg_attr(uint8_t attribute);

// The text operations of the graphics screen. While they are installed the
// graphics screen is showing: errors are written on its second message row,
// the Wait indicator is left alone and bar menus write through them.
struct GraphicsText {
    std::function<void(int row, int column, const char* text)> write;
    std::function<void(int row, int column, const char* text)> write_highlighted;
};
void graphics_screen_on(GraphicsText text);
void graphics_screen_off();
bool graphics_screen_active();
const GraphicsText& graphics_text();

// The two other ways of showing a box (the window form is in msgbox):
// graphics_box writes an error or internal error on the graphics screen and
// waits for Escape, returning false when the text screen is showing;
// msgline_box shows any box on the message line and waits for Escape.
bool graphics_box(const Box& box);
void msgline_box(const Box& box);

}  // namespace ravo
