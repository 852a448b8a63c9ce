#include "tui/console.h"
#include "platform/context.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "tui/fkey.h"
#include "tui/keys.h"
#include "tui/msgbox.h"

namespace ravo {
namespace {

constexpr int kRows = kScreenRows;
constexpr int kCols = kScreenCols;
constexpr int kSlots = 16;      // slot 0 is the bare screen
constexpr int kSaveDepth = 3;
constexpr int kHiddenRow = 25;  // the cursor outside the screen
constexpr int kHiddenColumn = 81;

// One pause step of the explode effect is this many seconds per unit.
constexpr double kPauseUnit = 1.0 / 100000.0;
constexpr int kExplodePause = 2000;

struct FrameStyle {
    uint8_t vertical, horizontal, top_left, top_right, bottom_left, bottom_right;
};
constexpr FrameStyle kFrames[2] = {
    {0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC},  // double lines
    {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9},  // single lines
};

struct ColorScheme {
    uint8_t frame, text, writing, field, highlight, title;
};
using SchemeTable = std::array<ColorScheme, 10>;
constexpr SchemeTable kColourSchemes = {{
    {0x0B, 0x0A, 0x0A, 0x0B, 0x0E, 0x0B},
    {0x2F, 0x20, 0x20, 0x60, 0x70, 0x2F},
    {0x47, 0x74, 0x74, 0x67, 0x4F, 0x74},
    {0x1F, 0x0B, 0x0B, 0x0E, 0x1E, 0x71},
    {0x2F, 0x0A, 0x0A, 0x0E, 0x2F, 0x2F},
    {0x0F, 0x0E, 0x0E, 0x0B, 0x30, 0x0F},
    {0x74, 0x0F, 0x0F, 0x04, 0x71, 0x4F},
    {0x1B, 0x1F, 0x1F, 0x1B, 0x70, 0x1B},
    {0x70, 0x2F, 0x2F, 0x20, 0x70, 0x07},
    {0x6F, 0x76, 0x76, 0x70, 0x60, 0x6F},
}};
constexpr ColorScheme kMonoScheme = {0x0F, 0x07, 0x07, 0x01, 0x70, 0x0F};

struct WindowDesc {
    uint16_t flags = 0;
    int top = 0, left = 0, bottom = kRows - 1, right = kCols - 1;
    uint8_t fill = ' ';
    uint8_t frame_attr = 0x07, text_attr = 0x07, writing_attr = 0x07;
    uint8_t field_attr = 0x07, highlight_attr = 0x70, title_attr = 0x07;
    std::string title;
    int width = 0, height = 0;
    int cursor_column = 0, cursor_row = 0;
    std::vector<Cell> buffer;

    int f() const { return (flags & kWinFramed) ? 1 : 0; }
    bool contains(int row, int column) const {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
};

using Image = std::array<std::array<Cell, kCols>, kRows>;

struct ConsoleState {
    int vio = kVioRetrace;
    bool colour = true;
    // Attributes used when no window is open.
    uint8_t writing = 0x07, highlight = 0x70, field = 0x07, fill = 0x07;
    bool suspended = false;
    bool blank_background = true;
    int cursor_row = 0, cursor_column = 0;  // the logical cursor
    Image screen{};
    Image background{};
    std::array<WindowDesc, kSlots> win{};
    std::vector<int> zorder;  // bottom first
    int open_count = 0;
    int current = 0;
    SchemeTable schemes = kColourSchemes;
    std::array<std::unique_ptr<uint8_t[]>, kSaveDepth> saved;
    int depth = 0;
    ScreenLayout layout;
};

ConsoleState& con() {
    return context_state<ConsoleState>();
}

bool windows_active() { return con().open_count > 0 && !con().suspended; }

// ---- moving cells to and from the text page --------------------------------

// Both modes move the same cells here; any other mode is the terminal error.
void vio_check() {
    if (con().vio == kVioPlain || con().vio == kVioRetrace) return;
    std::printf("\nTERMINAL ERROR: %s\n", "Invalid Video I/O Mode (VC_VIO)");
    std::fflush(stdout);
    std::exit(1);
}

bool on_screen(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kCols;
}

// Work that writes without waiting for a key (an import filling the
// listing) is shown while it goes on, at the display's refresh rate.
void vio_put(int row, int column, Cell cell) {
    vio_check();
    if (!on_screen(row, column)) return;
    uint8_t* p = video_page() + (row * kCols + column) * 2;
    p[0] = cell.ch;
    p[1] = cell.attr;
    display_refresh();
}

Cell vio_get(int row, int column) {
    vio_check();
    const uint8_t* p = video_page() + (row * kCols + column) * 2;
    return Cell{p[0], p[1]};
}

// Whole pages move as one block; a cell is laid out as on the page.
static_assert(sizeof(Cell) == 2 && sizeof(Image) == kPageBytes);

void vio_get_page(void* to) {
    vio_check();
    std::memcpy(to, video_page(), kPageBytes);
}

void vio_put_page(const void* from) {
    vio_check();
    std::memcpy(video_page(), from, kPageBytes);
    display_refresh();
}

// Linear cell offsets on the page, continuing on the next rows; cells before
// the page or past its end are dropped.
void vio_put_linear(int offset, Cell cell) {
    if (offset >= 0 && offset < kRows * kCols) vio_put(offset / kCols, offset % kCols, cell);
}

// The same for `count` cells from `offset` on, the i-th made by cell_at(i),
// as one transfer.
template <class CellAt>
void vio_put_run(int offset, int count, CellAt cell_at) {
    if (count <= 0) return;
    vio_check();
    uint8_t* page = video_page();
    const int end = std::min(count, kRows * kCols - offset);
    for (int i = std::max(0, -offset); i < end; ++i) {
        const Cell cell = cell_at(i);
        page[2 * (offset + i)] = cell.ch;
        page[2 * (offset + i) + 1] = cell.attr;
    }
    display_refresh();
}

// The image's cells are laid out as the page's, so a row moves as one copy.
void send_row(int row, int left, int right) {
    if (row < 0 || row >= kRows) return;
    const int first = std::max(left, 0), last = std::min(right, kCols - 1);
    if (last < first) return;
    vio_check();
    std::memcpy(video_page() + (row * kCols + first) * 2, &con().screen[row][first],
                static_cast<size_t>(last - first + 1) * sizeof(Cell));
    display_refresh();
}

void explode_pause(int k) {
    int units = kExplodePause - 200 * k;
    if (units > 0) dos_pause(units * kPauseUnit);
}

// One outline of the explode effect, d steps in from the rectangle's edges
// (one row and two columns a step), with the column just inside each side;
// false when there is none. Only `shown` sends it: a display that shows
// nothing between key waits (headless, or none) never shows an outline,
// which the whole rectangle sent after the last one covers.
bool send_outline(int top, int left, int bottom, int right, int d, bool shown) {
    int r0 = top + d, r1 = bottom - d, c0 = left + 2 * d, c1 = right - 2 * d;
    if (r0 > r1 || c0 > c1) return false;
    if (!shown) return true;
    send_row(r0, c0, c1);
    send_row(r1, c0, c1);
    for (int r = r0; r <= r1; ++r)
        for (int c : {c0, c0 + 1, c1 - 1, c1})
            if (c >= c0 && c <= c1) send_row(r, c, c);
    return true;
}

void send_rect(const WindowDesc& w, bool opening) {
    int top = w.top, left = w.left, bottom = w.bottom, right = w.right;
    if ((w.flags & kWinEffect) == 0x2000) {
        int h = bottom - top + 1, wd = right - left + 1;
        int k = std::min(h, wd / 2) / 2;
        int steps = k < 2 ? std::min(h, wd) : k;
        // The pauses stay either way, so the clock runs as it does on a screen.
        const bool shown = display_is_open() && !display_is_headless();
        for (int i = 0; i < steps; ++i) {
            int d = opening ? steps - 1 - i : i;
            if (send_outline(top, left, bottom, right, d, shown)) explode_pause(k);
        }
        // The outlines leave the middle of a wide window untouched.
        for (int r = top; r <= bottom; ++r) send_row(r, left, right);
        return;
    }
    if (opening)
        for (int r = top; r <= bottom; ++r) send_row(r, left, right);
    else
        for (int r = bottom; r >= top; --r) send_row(r, left, right);
}

// ---- the screen image ------------------------------------------------------

void image_put(ConsoleState& s, int row, int column, uint8_t ch, uint8_t attr) {
    if (on_screen(row, column)) s.screen[row][column] = Cell{ch, attr};
}

void draw_frame(const WindowDesc& w) {
    ConsoleState& console = con();
    const FrameStyle& s = kFrames[(w.flags & kWinFrameStyle) == 0x20 ? 1 : 0];
    uint8_t a = w.frame_attr;
    for (int c = w.left + 1; c < w.right; ++c) {
        image_put(console, w.top, c, s.horizontal, a);
        image_put(console, w.bottom, c, s.horizontal, a);
    }
    for (int r = w.top + 1; r < w.bottom; ++r) {
        image_put(console, r, w.left, s.vertical, a);
        image_put(console, r, w.right, s.vertical, a);
    }
    image_put(console, w.top, w.left, s.top_left, a);
    image_put(console, w.top, w.right, s.top_right, a);
    image_put(console, w.bottom, w.left, s.bottom_left, a);
    image_put(console, w.bottom, w.right, s.bottom_right, a);
    if (w.title.empty()) return;
    int width = w.right - w.left;
    int n = static_cast<int>(w.title.size());
    int m = n <= width ? n : (width % 2 == 0 ? width - 1 : width - 2);
    int column = w.left + width / 2 - m / 2;
    if (column == w.left) ++column;
    for (size_t i = 0; i < w.title.size() && column < w.right; ++i, ++column)
        image_put(console, w.top, column, static_cast<uint8_t>(w.title[i]), w.title_attr);
}

// The window's text cells go into the screen image a row at a time, cut to
// the screen.
void paint_window(const WindowDesc& w) {
    if (w.flags & kWinFramed) draw_frame(w);
    ConsoleState& s = con();
    const int f = w.f(), left = w.left + f;
    const int first = std::max(left, 0), last = std::min(left + w.width, kCols) - 1;
    if (last < first) return;
    for (int r = 0; r < w.height; ++r) {
        const int row = w.top + f + r;
        if (row < 0 || row >= kRows) continue;
        const Cell* from = &w.buffer[static_cast<size_t>(r * w.width + first - left)];
        std::copy(from, from + (last - first + 1), &s.screen[row][first]);
    }
}

void restore_background(const WindowDesc& w) {
    ConsoleState& s = con();
    const int first = std::max(w.left, 0), last = std::min(w.right, kCols - 1);
    if (last < first) return;
    for (int r = std::max(w.top, 0); r <= std::min(w.bottom, kRows - 1); ++r)
        std::copy(&s.background[r][first], &s.background[r][last] + 1, &s.screen[r][first]);
}

void repaint_others(int handle) {
    for (int h : con().zorder)
        if (h != handle) paint_window(con().win[h]);
}

// ---- cursors ----------------------------------------------------------------

void normalize_cursor(WindowDesc& w) {
    if (w.width <= 0 || w.height <= 0) return;
    if (w.cursor_column >= w.width) {
        w.cursor_column %= w.width;
        ++w.cursor_row;
    } else if (w.cursor_column < 0) {
        w.cursor_column = w.width - 1;
        --w.cursor_row;
    }
    if (w.cursor_row >= w.height)
        w.cursor_row %= w.height;
    else if (w.cursor_row < 0)
        w.cursor_row = w.height - 1;
}

void update_cursor() {
    ConsoleState& s = con();
    if (s.current <= 0) return;
    WindowDesc& w = s.win[s.current];
    normalize_cursor(w);
    if (w.flags & kWinCursor)
        cur_set(w.top + w.f() + w.cursor_row, w.left + w.f() + w.cursor_column);
    else
        cur_set(kHiddenRow, kHiddenColumn);
}

void copy_cursor_to_logical() {
    const WindowDesc& w = con().win[con().current];
    con().cursor_row = w.cursor_row;
    con().cursor_column = w.cursor_column;
}

bool valid_open(int handle) {
    return handle > 0 && handle < kSlots && (con().win[handle].flags & kWinOpen);
}

bool covered_above(int handle, int row, int column) {
    const ConsoleState& s = con();
    const std::vector<int>& z = s.zorder;
    auto it = std::find(z.begin(), z.end(), handle);
    if (it == z.end()) return false;
    for (++it; it != z.end(); ++it)
        if (s.win[*it].contains(row, column)) return true;
    return false;
}

// The lowest free handle, kSlots when all are taken.
int free_slot() {
    const ConsoleState& s = con();
    int handle = 1;
    while (handle < kSlots && (s.win[handle].flags & kWinOpen)) ++handle;
    return handle;
}

void fill_blank(Image& image, uint8_t attr) {
    for (auto& row : image) row.fill(Cell{' ', attr});
}

}  // namespace

// ---- attributes ----------------------------------------------------------------

uint8_t attr_reverse(uint8_t a) { return static_cast<uint8_t>(((a * 16) & 0x7F) | ((a / 16) & 7)); }

const ScreenLayout& screen_layout() { return con().layout; }

void set_work_attr(uint8_t attribute) {
    con().layout.work = attribute;
    con().layout.work_highlight = attr_reverse(attribute);
}

void set_menu_attr(uint8_t attribute) {
    con().layout.menu = attribute;
    con().layout.menu_highlight = attr_reverse(attribute);
}

// ---- start-up and the bare screen ------------------------------------------------

int vid_adapter() { return video_is_colour() ? 1 : 0; }

void vid_init(int capture) {
    ConsoleState& s = con();
    s.win[0] = WindowDesc{};
    if (vid_adapter() == 1) {
        s.vio = kVioRetrace;
        s.colour = true;
    } else {
        s.vio = kVioPlain;
        s.colour = false;
        s.schemes.fill(kMonoScheme);
    }
    if (capture)
        scr_capture();
    else
        scr_clear();
    s.layout.work = s.writing;
    s.layout.work_highlight = attr_reverse(s.writing);
    s.layout.menu = s.writing;
    s.layout.menu_highlight = attr_reverse(s.writing);
    set_msg_attr(s.colour ? 0x0E : 0x0F);
    set_box_presenter(show_box);
    key_set_windows(KeyWindows{
        wcount,
        [](int& row, int& column) { row = cur_row(), column = cur_column(); },
        wgotoxy,
        [] { cur_show(1); },
    });
}

void vid_set_vio(int mode) { con().vio = mode; }

void scr_capture() {
    ConsoleState& s = con();
    vio_get_page(s.screen.data());
    s.blank_background = false;
    s.background = s.screen;
}

void scr_puts(int row, int column, const char* text, uint8_t attribute) {
    vio_put_run(row * kCols + column, static_cast<int>(std::strlen(text)),
                [&](int i) { return Cell{static_cast<uint8_t>(text[i]), attribute}; });
}

void scr_put_in_row(int row, int column, std::string_view text, uint8_t attribute) {
    vio_check();
    if (row < 0 || row >= kRows || column < 0 || column >= kCols) return;
    const size_t room = static_cast<size_t>(kCols - column);
    uint8_t* p = video_page() + (row * kCols + column) * 2;
    for (size_t i = 0; i < text.size() && i < room && text[i] != '\0'; ++i) {
        p[2 * i] = static_cast<uint8_t>(text[i]);
        p[2 * i + 1] = attribute;
    }
    display_refresh();
}

void scr_puts(int row, int column, const char* text) { scr_puts(row, column, text, con().writing); }

void scr_fill(int row, int column, uint8_t character, int count, uint8_t attribute) {
    vio_put_run(row * kCols + column, count, [&](int) { return Cell{character, attribute}; });
}

void scr_fill(int row, int column, uint8_t character, int count) {
    scr_fill(row, column, character, count, con().writing);
}

void scr_clearrow(int row) { scr_fill(row, 0, ' ', kCols, con().fill); }

void scr_clear() {
    for (int r = 0; r < kRows; ++r) scr_clearrow(r);
}

void scr_save(int row, int column, int count, Cell* buffer) {
    int offset = row * kCols + column;
    for (int i = 0; i < count; ++i, ++offset)
        if (offset >= 0 && offset < kRows * kCols)
            buffer[i] = vio_get(offset / kCols, offset % kCols);
}

void scr_restore(int row, int column, int count, const Cell* buffer) {
    vio_put_run(row * kCols + column, count, [&](int i) { return buffer[i]; });
}

void scr_putmarked(int row, int column, const char* text, uint8_t attribute) {
    uint8_t hot = con().colour ? static_cast<uint8_t>(attribute + 8) : 0x01;
    int offset = row * kCols + column;
    for (const char* p = text; *p; ++p) {
        uint8_t a = attribute;
        if (*p == '~' && p[1]) {
            a = hot;
            ++p;
        } else if (*p == '`' && p[1]) {
            a = attr_reverse(attribute);
            ++p;
        }
        vio_put_linear(offset++, Cell{static_cast<uint8_t>(*p), a});
    }
}

void scr_push() {
    ConsoleState& s = con();
    if (s.depth >= kSaveDepth) {
        internal_error("console", 222);
        return;
    }
    ++s.depth;
    uint8_t* block = new (std::nothrow) uint8_t[kPageBytes];
    if (!block) {
        internal_error("console", 218);
        --s.depth;
        return;
    }
    s.saved[s.depth - 1].reset(block);
    vio_get_page(block);
}

int scr_pop() {
    ConsoleState& s = con();
    if (s.depth == 0) return 2;
    const uint8_t* block = s.saved[s.depth - 1].get();
    vio_put_page(block);
    s.saved[s.depth - 1].reset();
    --s.depth;
    return 0;
}

void cur_set(int row, int column) { video_set_cursor(row, column); }

void cur_show(int on) {
    if (on <= 0)
        cur_set(kHiddenRow, kHiddenColumn);
    else if (con().open_count > 0)
        update_cursor();
    else
        cur_set(con().cursor_row, con().cursor_column);
}

int cur_row() { return con().cursor_row; }
int cur_column() { return con().cursor_column; }

// ---- windows -------------------------------------------------------------------

int wopen(int top, int left, int bottom, int right, const char* title) {
    // The colour scheme follows the handle the window will get.
    return wopen_scheme(top, left, bottom, right, title, kWopenFlags, free_slot() % 10);
}

int wopen_scheme(int top, int left, int bottom, int right, const char* title, uint16_t flags,
                 int scheme) {
    ConsoleState& s = con();
    int f = (flags & kWinFramed) ? 1 : 0;
    if (top < 0 || left < 0 || bottom > kRows - 1 || right > kCols - 1 || bottom < top + 2 * f ||
        right < left + 2 * f)
        return -1;
    int handle = free_slot();
    if (handle >= kSlots) return -1;

    const ColorScheme& cs = s.schemes[static_cast<size_t>(scheme) % s.schemes.size()];
    WindowDesc w;
    w.flags = flags;
    w.top = top, w.left = left, w.bottom = bottom, w.right = right;
    w.frame_attr = cs.frame, w.text_attr = cs.text, w.writing_attr = cs.writing;
    w.field_attr = cs.field, w.highlight_attr = cs.highlight, w.title_attr = cs.title;
    if (title) w.title = title;
    w.height = bottom - top + 1 - 2 * f;
    w.width = right - left + 1 - 2 * f;
    w.buffer.assign(static_cast<size_t>(w.width) * w.height, Cell{w.fill, w.text_attr});

    if (s.blank_background) {
        fill_blank(s.screen, s.fill);
        s.background = s.screen;
        s.blank_background = false;
    }
    w.flags |= kWinOpen;
    s.win[handle] = std::move(w);
    s.current = handle;
    if (flags & kWinDisplayed) {
        paint_window(s.win[handle]);
        s.zorder.push_back(handle);
        send_rect(s.win[handle], true);
        update_cursor();
    }
    ++s.open_count;
    return handle;
}

int wclose(int handle) {
    ConsoleState& s = con();
    if (!valid_open(handle)) return -1;
    WindowDesc& w = s.win[handle];
    w.flags &= ~kWinOpen;
    if (w.flags & kWinDisplayed) {
        restore_background(w);
        s.zorder.erase(std::remove(s.zorder.begin(), s.zorder.end(), handle), s.zorder.end());
        repaint_others(handle);
        send_rect(w, false);
        if (s.current == handle) {
            if (s.zorder.empty())
                s.current = 0;
            else
                wselect(s.zorder.back());
        } else {
            update_cursor();
        }
    } else if (s.current == handle) {
        s.current = s.zorder.empty() ? 0 : s.zorder.back();
    }
    --s.open_count;
    w = WindowDesc{};
    return 0;
}

void wcloseall() {
    while (!con().zorder.empty()) wclose(con().zorder.back());
    for (int h = 1; h < kSlots; ++h) wclose(h);
    cur_show(1);
}

int wselect(int handle) {
    ConsoleState& s = con();
    if (!valid_open(handle)) return -1;
    WindowDesc& w = s.win[handle];
    if ((w.flags & kWinDisplayed) && handle != s.current) {
        restore_background(w);
        repaint_others(handle);
        paint_window(w);
        s.zorder.erase(std::remove(s.zorder.begin(), s.zorder.end(), handle), s.zorder.end());
        s.zorder.push_back(handle);
        for (int r = w.top; r <= w.bottom; ++r) send_row(r, w.left, w.right);
        s.current = handle;
        update_cursor();
    } else {
        s.current = handle;
    }
    copy_cursor_to_logical();
    return 0;
}

void wgotoxy(int row, int column) {
    ConsoleState& s = con();
    if (windows_active()) {
        WindowDesc& w = s.win[s.current];
        w.cursor_row = row;
        w.cursor_column = column;
        update_cursor();
        copy_cursor_to_logical();
    } else {
        s.cursor_row = row;
        s.cursor_column = column;
        cur_set(row, column);
    }
}

namespace {

// Puts `count` characters into an open window from its cursor on, moving the
// cursor past each and wrapping at the window's edges; where the window is
// shown and no window above covers a cell, the cell goes to the screen image
// and the page too. The text goes a row of the window at a time; a window on
// top is covered nowhere, and the page is reached once for the whole text.
void put_cells(ConsoleState& s, int handle, const char* text, size_t count, uint8_t attribute) {
    WindowDesc& w = s.win[handle];
    const bool on_top = !s.zorder.empty() && s.zorder.back() == handle;
    const bool shown = (w.flags & kWinDisplayed) != 0;
    uint8_t* page = nullptr;
    for (size_t done = 0; done < count;) {
        normalize_cursor(w);
        const size_t run = std::min(count - done, static_cast<size_t>(w.width - w.cursor_column));
        Cell* cells = &w.buffer[static_cast<size_t>(w.cursor_row * w.width + w.cursor_column)];
        for (size_t i = 0; i < run; ++i) cells[i] = Cell{static_cast<uint8_t>(text[done + i]), attribute};
        const int row = w.top + w.f() + w.cursor_row, column = w.left + w.f() + w.cursor_column;
        if (shown && row >= 0 && row < kRows) {
            // The cells a window above does not cover, in stretches: the
            // image's cells are laid out as the page's.
            const int end = std::min(column + static_cast<int>(run), kCols);
            for (int c = std::max(column, 0); c < end;) {
                if (!on_top && covered_above(handle, row, c)) {
                    ++c;
                    continue;
                }
                int stretch_end = c + 1;
                while (stretch_end < end && (on_top || !covered_above(handle, row, stretch_end))) ++stretch_end;
                if (!page) {
                    vio_check();
                    page = video_page();
                }
                std::copy(cells + (c - column), cells + (stretch_end - column), &s.screen[row][c]);
                std::memcpy(page + (row * kCols + c) * 2, &s.screen[row][c],
                            static_cast<size_t>(stretch_end - c) * sizeof(Cell));
                c = stretch_end;
            }
        }
        done += run;
        w.cursor_column += static_cast<int>(run);
        if (w.cursor_column >= w.width) {
            w.cursor_column = 0;
            if (++w.cursor_row >= w.height) w.cursor_row = 0;
        }
    }
    if (page) display_refresh();
}

}  // namespace

int wputc(int handle, uint8_t character, uint8_t attribute) {
    ConsoleState& s = con();
    if (!valid_open(handle)) return -1;
    const char text = static_cast<char>(character);
    put_cells(s, handle, &text, 1, attribute);
    if (s.win[handle].flags & kWinCursor) update_cursor();
    return 0;
}

void putch_attr(uint8_t character, uint8_t attribute) {
    ConsoleState& s = con();
    if (windows_active()) {
        wputc(s.current, character, attribute);
        copy_cursor_to_logical();
        return;
    }
    vio_put(s.cursor_row, s.cursor_column, Cell{character, attribute});
    if (++s.cursor_column >= kCols) {
        s.cursor_column = 0;
        if (++s.cursor_row >= kRows) s.cursor_row = 0;
    }
}

void wputs(const char* text, uint8_t attribute) {
    ConsoleState& s = con();
    if (!windows_active()) {
        scr_puts(s.cursor_row, s.cursor_column, text, attribute);
        return;
    }
    if (valid_open(s.current)) put_cells(s, s.current, text, std::strlen(text), attribute);
    update_cursor();
    copy_cursor_to_logical();
}

uint8_t writing_attr() { return windows_active() ? con().win[con().current].writing_attr : con().writing; }

void atsay(int row, int column, const char* text) { atsay_attr(row, column, text, writing_attr()); }

void atsay_attr(int row, int column, const char* text, uint8_t attribute) {
    wgotoxy(row, column);
    wputs(text, attribute);
}

int wputs_at(int handle, int row, int column, const char* text, uint8_t attribute) {
    ConsoleState& s = con();
    if (!valid_open(handle)) return -1;
    WindowDesc& w = s.win[handle];
    w.cursor_row = row;
    w.cursor_column = column;
    put_cells(s, handle, text, std::strlen(text), attribute);
    update_cursor();
    return 0;
}

int wsetattr(int kind, int value) {
    ConsoleState& s = con();
    WindowDesc* w = windows_active() ? &s.win[s.current] : nullptr;
    uint8_t* target = nullptr;
    switch (kind) {
        case 1: target = w ? &w->highlight_attr : &s.highlight; break;
        case 2: target = w ? &w->field_attr : &s.field; break;
        case 3: target = w ? &w->writing_attr : &s.writing; break;
        default: return -1;
    }
    int previous = *target;
    *target = static_cast<uint8_t>(value);
    return previous;
}

int wcount() { return con().open_count; }
int wcurrent() { return con().current; }

void set_windowing_suspended(bool suspended) { con().suspended = suspended; }

}  // namespace ravo
