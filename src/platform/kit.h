// The graphics kit: our own software rasteriser over a palette-indexed page.
//
// The page holds palette indices 0-15 (the standard EGA/VGA palette) at the
// device's resolution. Pixel coordinates have (0, 0) at the bottom-left
// pixel with y growing upward. Coordinates are plain ints: anything beyond
// the page (even beyond 16 bits) is clipped, never wrapped.
//
// Drawing goes through the pen: a colour, a transfer mode for lines and one
// for text, a line style, a position and a clip rectangle. The page shown by
// the display is the text page or this graphics page (kit_select_display).
//
// All state lives in one struct of the current context.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vga_palette.h"

namespace ravo {

// ---- devices ------------------------------------------------------------------

// Device codes by adapter.
constexpr int kDeviceCga2 = 6;          // 640 x 200, 2 colours
constexpr int kDeviceCga4 = 4;          // 320 x 200, 4 colours
constexpr int kDeviceEgaHigh = 560;     // 640 x 350, 16 colours
constexpr int kDeviceEgaLow = 528;      // 640 x 200, 16 colours
constexpr int kDeviceEgaMono = 561;     // 640 x 350, 2 colours
constexpr int kDeviceVga = 562;         // 640 x 480, 16 colours
constexpr int kDeviceMcga = 563;        // 640 x 480, 2 colours
constexpr int kDeviceHercules = 8;      // 720 x 348, 2 colours
constexpr int kDeviceAtt = 128;         // 640 x 400, 2 colours
constexpr int kDeviceDeb = 130;         // 640 x 400, 16 colours
constexpr int kDeviceAti800 = 533;      // 800 x 600, 16 colours
constexpr int kDeviceAti1024 = 535;     // 1024 x 768, 16 colours
constexpr int kDeviceWyseHigh = 64;     // 1280 x 800, 2 colours
constexpr int kDeviceWyseMed = 65;      // 1280 x 400, 2 colours
constexpr int kDeviceWyseLow = 66;      // 640 x 400, 2 colours

struct KitDevice {
    int code = 0;
    int width = 0;    // pixels
    int height = 0;
    int colours = 0;  // 2, 4 or 16
};

// The device a code stands for. Every code the adapter detection can name
// has a page; an unknown code gets the VGA page (and kit_init reports it).
KitDevice kit_device(int code);

// While set, drawing leaves the page's pixels as they are; the pen, the
// message rows' texts and the page version move as ever. For a drawing made
// only for the outputs it feeds (a plot, an export written by a conversion),
// which no one looks at on the page.
void kit_draw_unseen(bool unseen);

// Every device initialised from now on gets a page of width x height pixels
// instead of its own, as a device of that resolution would have (drawings
// made at a chosen size). Sizes outside kKitMinPage ... kKitMaxPage, and
// 0 x 0, give each device its own page again.
constexpr int kKitMinPage = 80;
constexpr int kKitMaxPage = 8192;
void kit_serve_page_size(int width, int height);

// Makes the device current: a blank page of its size, the default font,
// pen colour 15, replace, solid, pen at (0, 0), clip = the whole page, the
// cursor hidden. Returns false (and sets kKitErrorDevice) for an unknown
// code, which still gets the VGA page.
bool kit_init(int device);

// The installed adapter as a bit set: on our machines a VGA with colour
// display (high byte bits 0 and 1).
constexpr int kKitDetectedVga = 0x0300;
int kit_detect();

// Largest x and largest y pixel coordinate of the current device.
struct KitLimits {
    int x = 0;
    int y = 0;
};
KitLimits kit_screen_limits();
const KitDevice& kit_current_device();

// ---- display page -----------------------------------------------------------

constexpr int kKitTextPage = 0;
constexpr int kKitGraphicsPage = 0x100;

// The display shows the text page (0) or the graphics page (0x100).
void kit_select_display(int page);
bool kit_graphics_shown();

// The page as the display and the image writers read it: `width` bytes a
// row, the TOP row first (screen order), each byte a palette index.
struct KitPage {
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;
};
KitPage kit_page();

// Grows by one whenever a pixel of the page (or a message row) changes, so a
// display sends the page only when it changed since the last presentation.
uint64_t kit_page_version();

// The device's palette as 8-bit RGB triples for indices 0-15: the standard
// EGA/VGA colours; on a 2-colour device 0 is black and 1 white, on a
// 4-colour device 0-3 are black, cyan, magenta and white.
using KitRgb = VgaRgb;
const KitRgb* kit_palette();

// Pixel value at (x, y), bottom-left origin; 0 outside the page (tests).
int kit_pixel(int x, int y);

// ---- files and fonts --------------------------------------------------------

// Reads the file into the buffer. Result > 0: the bytes read, the file is
// shorter than the buffer; 0: the file filled the buffer (it may be
// longer); < 0: minus the DOS error (2 file not found, 5 access denied).
// A name not found as given is looked for in the program directory.
int kit_read_file(std::string_view name, uint8_t* buffer, int length);

// Makes a font read by kit_read_file current; later strings are drawn in
// it. Returns 0, or the negative code -13 (invalid data) for bytes that are
// not a font, in which case the previous font stays.
constexpr int kKitFontInvalid = -13;
int kit_use_font(const uint8_t* font, int length);
// Makes the kit's own font for the page's character cell current again, the
// font a device starts with: the largest that fits the cell.
void kit_use_cell_font();

// Glyph cell of the current font. A string drawn at the pen puts the
// glyphs' baseline on the pen's y: the cell reaches `descent` rows below it
// and height - descent - 1 rows above it.
struct KitFontMetrics {
    int width = 0;
    int height = 0;
    int descent = 0;
};
KitFontMetrics kit_font_metrics();

// ---- the pen ----------------------------------------------------------------

constexpr int kKitReplace = 0;
constexpr int kKitXor = 2;
constexpr int kKitInvertedText = 4;  // text only: cell in pen colour, glyph in background

constexpr int kKitSolid = 0;
constexpr int kKitDashed = 4;

// Colours are masked to the device's colour count (colour 9 on a 2-colour
// device draws as 1).
void kit_pen_colour(int colour);
int kit_current_pen_colour();

// Pen and text together: replace or exclusive-or.
void kit_transfer_mode(int mode);
// Text only: replace, exclusive-or or inverted.
void kit_text_transfer_mode(int mode);
void kit_line_style(int style);

// ---- drawing ----------------------------------------------------------------

struct KitPoint {
    int x = 0;
    int y = 0;
};

void kit_move_to(int x, int y);
// A Bresenham line from the pen to (x, y), both end points drawn; the pen
// ends at (x, y). In exclusive-or every pixel of the line flips once.
void kit_line_to(int x, int y);
KitPoint kit_pen_position();

// Draws up to 255 characters (code page 437) at the pen, left to right,
// and moves the pen past them. Longer text is cut at 255 characters.
constexpr int kKitMaxString = 255;
void kit_draw_string(std::string_view text);

// A rectangle, inclusive corners, always ordered low to high.
struct KitRect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};
KitRect kit_rect(int xa, int ya, int xb, int yb);
// Centred on (x, y), `width` by `height` pixels (left = x - width / 2,
// bottom = y - height / 2).
KitRect kit_centred_rect(int x, int y, int width, int height);
KitRect kit_copy_rect(const KitRect& rect);

// Outline in the pen colour and pen transfer mode (each pixel once, so an
// exclusive-or frame drawn twice is gone); fill in the background colour 0.
void kit_frame_rect(const KitRect& rect);
void kit_erase_rect(const KitRect& rect);

// Later drawing stays inside the rectangle (cut to the page).
void kit_clip_rect(const KitRect& rect);

// ---- the graphics cursor ------------------------------------------------------

// Style 0: a small cross flipped into the page. Drawing while it is shown
// goes under it; hiding it puts the page back as it was.
void kit_cursor_style(int style);
void kit_cursor_show();
void kit_cursor_hide();
void kit_cursor_move(int x, int y);

// ---- message rows -------------------------------------------------------------

// The text written into the top two character rows of the page (rows of
// (largest y + 3) / 25 pixels, columns of (largest x + 3) / 80 pixels), so
// that a display that cannot show the page's pixels can still show them as
// text. Row 1 is the top row. Erasing pixels of a row erases its text.
constexpr int kKitTextRows = 2;
constexpr int kKitTextColumns = 80;
struct KitTextRow {
    std::string text;            // kKitTextColumns code page 437 bytes
    std::string highlighted;     // per column: 1 drawn inverted, 0 not
    std::string colour;          // per column: the pen colour it was drawn in
};
const KitTextRow& kit_text_row(int row);  // 1 or 2

// ---- errors, printing ---------------------------------------------------------

// Error codes: a class in the bits above 7 and a detail in the low 7 bits.
constexpr int kKitErrorDevice = (1 << 7) | 1;    // unknown device code
constexpr int kKitErrorFont = (2 << 7) | 13;     // font bytes not in the font format
constexpr int kKitErrorString = (3 << 7) | 1;    // string longer than 255 characters
constexpr int kKitErrorPrint = (4 << 7) | 1;     // print screen could not write its file

// The last error code, then cleared; 0 none.
int kit_query_error();

// Writes the graphics page as a PNG into the current directory under the
// first free name ravo0001.png ... ravo9999.png (never over an existing
// file). Returns 0, or a value with bit 0x100 set on failure.
constexpr int kKitPrintFailed = 0x100;
int kit_print_screen();
// The file the last print screen wrote, or tried to write when it failed.
const std::string& kit_last_print_file();

// ---- state ------------------------------------------------------------------------

}  // namespace ravo
