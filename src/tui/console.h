// The text screen: direct writes into the text page, overlapping framed
// windows over a screen image and a background image, and a small stack of
// saved whole screens.
#pragma once

#include <cstdint>
#include <string_view>

namespace ravo {

// Video I/O modes: 1 plain block moves, 2 one cell per horizontal retrace.
constexpr int kVioPlain = 1;
constexpr int kVioRetrace = 2;

// Window flags.
constexpr uint16_t kWinOpen = 0x0001;
constexpr uint16_t kWinFramed = 0x0002;
constexpr uint16_t kWinDisplayed = 0x0004;
constexpr uint16_t kWinCursor = 0x0008;
constexpr uint16_t kWinFrameStyle = 0x0060;  // 0 double lines, 0x20 single lines
constexpr uint16_t kWinFixed = 0x1000;
constexpr uint16_t kWinEffect = 0x6000;      // 0 plain, 0x2000 explode
constexpr uint16_t kWopenFlags = 0x300E;     // framed, displayed, cursor, fixed, explode
constexpr uint16_t kPulldownFlags = 0x1026;  // framed, displayed, single frame, fixed

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
};

// Attributes of the main screen, derived from the default attributes at
// start-up; the ColorWork and ColorMenu switches replace them.
struct ScreenLayout {
    uint8_t work = 0x07;            // model listing and status line
    uint8_t work_highlight = 0x70;  // the listing's highlighted line
    uint8_t menu = 0x07;            // menu bars and entry forms
    uint8_t menu_highlight = 0x70;
};
const ScreenLayout& screen_layout();
void set_work_attr(uint8_t attribute);
void set_menu_attr(uint8_t attribute);

// Background and foreground of an attribute exchanged, bright and blink dropped.
uint8_t attr_reverse(uint8_t attribute);

// ---- start-up and the bare screen ----------------------------------------

void vid_init(int capture);
int vid_adapter();            // 1 colour, 0 monochrome
void vid_set_vio(int mode);   // an invalid mode ends the program at the next transfer

void scr_capture();
void scr_puts(int row, int column, const char* text, uint8_t attribute);
// Writes text up to its end or a NUL from the given cell, cut at the end of
// the row, as one transfer.
void scr_put_in_row(int row, int column, std::string_view text, uint8_t attribute);
void scr_puts(int row, int column, const char* text);
void scr_fill(int row, int column, uint8_t character, int count, uint8_t attribute);
void scr_fill(int row, int column, uint8_t character, int count);
void scr_clearrow(int row);
void scr_clear();
void scr_save(int row, int column, int count, Cell* buffer);
void scr_restore(int row, int column, int count, const Cell* buffer);
void scr_putmarked(int row, int column, const char* text, uint8_t attribute);
void scr_push();
int scr_pop();  // 0, or 2 when nothing is saved

void cur_set(int row, int column);
void cur_show(int on);
int cur_row();     // the logical cursor
int cur_column();

// ---- windows (handle -1 means failure) -----------------------------------

int wopen(int top, int left, int bottom, int right, const char* title);
int wopen_scheme(int top, int left, int bottom, int right, const char* title, uint16_t flags,
                 int scheme);
int wclose(int handle);
void wcloseall();
int wselect(int handle);
void wgotoxy(int row, int column);
int wputc(int handle, uint8_t character, uint8_t attribute);
void putch_attr(uint8_t character, uint8_t attribute);
void wputs(const char* text, uint8_t attribute);
void atsay(int row, int column, const char* text);
void atsay_attr(int row, int column, const char* text, uint8_t attribute);
int wputs_at(int handle, int row, int column, const char* text, uint8_t attribute);
int wsetattr(int kind, int value);  // 1 highlight, 2 field, 3 writing

int wcount();            // open windows
int wcurrent();          // the current window, 0 for the bare screen
uint8_t writing_attr();  // of the current window, or the default one

// While suspended, output meant for the current window goes to the screen.
void set_windowing_suspended(bool suspended);

}  // namespace ravo
