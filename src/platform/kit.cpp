#include "platform/kit.h"
#include "platform/context.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/display.h"
#include "platform/dos.h"
#include "platform/kit_font.h"
#include "platform/png_image.h"

namespace ravo {
namespace {

// Every device code the adapter detection can name. The codes without a
// resolution of their own get the nearest common page of their kind.
constexpr KitDevice kDevices[] = {
    {kDeviceCga2, 640, 200, 2},       {kDeviceCga4, 320, 200, 4},
    {kDeviceEgaHigh, 640, 350, 16},   {kDeviceEgaLow, 640, 200, 16},
    {kDeviceEgaMono, 640, 350, 2},    {kDeviceVga, 640, 480, 16},
    {kDeviceMcga, 640, 480, 2},       {kDeviceHercules, 720, 348, 2},
    {kDeviceAtt, 640, 400, 2},        {kDeviceDeb, 640, 400, 16},
    {kDeviceAti800, 800, 600, 16},    {kDeviceAti1024, 1024, 768, 16},
    {kDeviceWyseHigh, 1280, 800, 2},  {kDeviceWyseMed, 1280, 400, 2},
    {kDeviceWyseLow, 640, 400, 2},
    {512, 640, 350, 2},               {16384, 640, 480, 2},
    {16, 640, 200, 2},                {19, 640, 350, 16},
    {1024, 800, 600, 16},             {8192, 1024, 768, 16},
    {256, 640, 480, 2},               {2048, 640, 400, 2},
    {2049, 640, 400, 4},              {32, 640, 480, 16},
    {2, 640, 200, 2},
};

// Dashed lines: 8 pixels drawn, 4 left, counted from the start of each line.
constexpr int kDashOn = 8;
constexpr int kDashPeriod = 12;
// Style 0 cursor: a cross whose arms reach this far from the centre.
constexpr int kCursorArm = 6;
constexpr int kBackground = 0;
constexpr int kLastPrintNumber = 9999;

struct KitState {
    KitDevice device;
    std::vector<uint8_t> pixels;  // top row first
    KitRgb palette[16]{};
    int shown_page = kKitTextPage;
    uint64_t version = 0;
    KitFont font;
    int pen_colour = 15;
    int pen_mode = kKitReplace;
    int text_mode = kKitReplace;
    int line_style = kKitSolid;
    KitPoint pen;
    KitRect clip;
    bool cursor_shown = false;
    KitPoint cursor;
    KitTextRow text_rows[kKitTextRows];
    int error = 0;
    std::string print_file;
    bool started = false;
    // Served instead of every device's own page size when set.
    int served_width = 0;
    int served_height = 0;
    bool unseen = false;  // drawing leaves the pixels alone
};

// The state starts out with the VGA device initialised.
KitState& kit() {
    KitState& state = context_state<KitState>();
    if (!state.started) {
        state.started = true;
        kit_init(kDeviceVga);
    }
    return state;
}

// The page is divided into 80 by 25 cells: 640 pixels give 642 / 80 = 8, and 480 rows give 482 /
// 25 = 19. The smallest page kit_serve_page_size accepts still gives at least 1, which matters
// because the text record divides by these sizes.
int cell_width() { return (kit().device.width - 1 + 3) / 80; }
int cell_height() { return (kit().device.height - 1 + 3) / 25; }

bool on_page(long long x, long long y) {
    return x >= 0 && y >= 0 && x < kit().device.width && y < kit().device.height;
}

// The clip always lies within the page, so a pixel that passes can index the page without another
// test. An empty clip has its low corner above its high one and lets nothing through.
bool in_clip(long long x, long long y) {
    const KitRect& c = kit().clip;
    return x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
}

// Rows are stored top first while y grows upward: on a 480-row page y = 479 is stored row 0. There
// is no range check, so callers must have tested the point against the page or the clip.
uint8_t& at(int x, int y) {
    KitState& k = kit();
    return k.pixels[static_cast<size_t>(k.device.height - 1 - y) * k.device.width + x];
}

// Puts a colour into a pixel of the page the caller knows to be inside the
// clip rectangle.
void put_pixel(KitState& k, long long x, long long y, int colour, int mode) {
    uint8_t& pixel = k.pixels[static_cast<size_t>(k.device.height - 1 - y) * k.device.width + x];
    pixel = static_cast<uint8_t>(mode == kKitXor ? pixel ^ colour : colour);
}

// Puts a colour into a pixel of the page inside the clip rectangle.
void plot(KitState& k, long long x, long long y, int colour, int mode) {
    const KitRect& c = k.clip;
    if (x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2) return;
    put_pixel(k, x, y, colour, mode);
}

int mask_colour(const KitState& k, int colour) { return colour & (k.device.colours - 1); }

// Exclusive-or with the highest index makes this its own inverse, so a second call at the same
// position restores the page. It ignores cursor_shown; callers must keep the flips paired.
void flip_cursor() {
    KitState& k = kit();
    int colour = k.device.colours - 1;
    auto flip = [&](int x, int y) {
        if (on_page(x, y)) at(x, y) ^= static_cast<uint8_t>(colour);
    };
    for (int d = -kCursorArm; d <= kCursorArm; ++d) flip(k.cursor.x + d, k.cursor.y);
    // The centre was flipped by the horizontal arm; flipping it again would cancel it.
    for (int d = -kCursorArm; d <= kCursorArm; ++d)
        if (d != 0) flip(k.cursor.x, k.cursor.y + d);
}

// Drawing goes under a shown cursor: it is taken off the page first and put
// back afterwards, so hiding it later restores exactly what was drawn.
class PageChange {
public:
    explicit PageChange(KitState& k) : k_(k) {
        if (k_.cursor_shown) flip_cursor();
    }
    ~PageChange() {
        if (k_.cursor_shown) flip_cursor();
        ++k_.version;
    }
    PageChange(const PageChange&) = delete;
    PageChange& operator=(const PageChange&) = delete;

private:
    KitState& k_;
};

// Entries beyond the device's colour count keep their standard values; drawing masks its colours,
// so pixels do not reach them.
void set_palette(int colours) {
    KitState& k = kit();
    std::copy(std::begin(kVgaPalette), std::end(kVgaPalette), k.palette);
    if (colours == 2) {
        k.palette[1] = kVgaPalette[15];
    } else if (colours == 4) {
        k.palette[1] = kVgaPalette[11];
        k.palette[2] = kVgaPalette[13];
        k.palette[3] = kVgaPalette[15];
    }
}

void clear_text_rows() {
    for (KitTextRow& row : kit().text_rows) {
        row.text.assign(kKitTextColumns, ' ');
        row.highlighted.assign(kKitTextColumns, '\0');
        row.colour.assign(kKitTextColumns, '\0');
    }
}

// The text row (0 or 1) whose pixel rows hold y, or -1.
int text_row_at(long long y) {
    // On a 480-row page with 19-row cells, y = 479 is row 0, y = 460 is 19 from the top and so row
    // 1, and y = 441 is 38 from the top, past the recorded rows.
    long long from_top = kit().device.height - 1 - y;
    if (from_top < 0) return -1;
    long long row = from_top / cell_height();
    return row < kKitTextRows ? static_cast<int>(row) : -1;
}

// Files a character under the page cell that holds its pen point, whatever the font's own width.
// Only that point is tested against the clip, so a glyph partly cut off is still recorded.
void record_character(long long x, long long y, uint8_t code, int mode) {
    int row = text_row_at(y);
    if (row < 0 || x < 0 || !in_clip(x, y)) return;
    long long column = x / cell_width();
    if (column >= kKitTextColumns) return;
    KitTextRow& text_row = kit().text_rows[row];
    // Repeating a character in exclusive-or removes it from the page, so its record becomes a
    // space; a different character simply takes over the cell.
    bool cancels = mode == kKitXor && text_row.text[column] == static_cast<char>(code);
    text_row.text[column] = cancels ? ' ' : static_cast<char>(code);
    text_row.highlighted[column] = mode == kKitInvertedText && !cancels;
    text_row.colour[column] = static_cast<char>(kit().pen_colour);
}

// Touching a single pixel of a cell blanks its whole character. Row 0 of a 480-row page covers y =
// 461 to 479.
void forget_text(const KitRect& area) {
    for (int row = 0; row < kKitTextRows; ++row) {
        int top = kit().device.height - 1 - row * cell_height();
        int bottom = top - cell_height() + 1;
        if (area.y1 > top || area.y2 < bottom) continue;
        for (int column = 0; column < kKitTextColumns; ++column) {
            int left = column * cell_width(), right = left + cell_width() - 1;
            if (area.x1 <= right && area.x2 >= left) {
                kit().text_rows[row].text[column] = ' ';
                kit().text_rows[row].highlighted[column] = '\0';
            }
        }
    }
}

KitRect page_rect() { return KitRect{0, 0, kit().device.width - 1, kit().device.height - 1}; }

// Rectangles that do not meet give corners in reverse order. These are left unsorted, because
// in_clip and kit_erase_rect take that as empty.
KitRect intersect(const KitRect& a, const KitRect& b) {
    return KitRect{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

template <typename T>
T floor_div(T a, T b) {
    const T q = a / b;
    return q * b > a ? q - 1 : q;
}

// round(i * delta / n) with halves rounded up (n > 0, |delta| <= n) for i =
// first, first + 1, ...: the first share exactly in 128 bits, each next one
// by adding the step's whole and remainder, exact in 64 bits for any 32-bit
// span. Each share is floor((2 i delta + n) / 2n), kept as a whole and a
// remainder in 0 to 2n - 1.
class RoundedShares {
public:
    RoundedShares(long long first, long long delta, long long n) : twice_n_(2 * n) {
        __extension__ using Wide = __int128;
        const Wide a = static_cast<Wide>(2) * first * delta + n;
        const Wide share = floor_div(a, Wide{twice_n_});
        share_ = static_cast<long long>(share);
        rest_ = static_cast<long long>(a - share * twice_n_);
        step_ = floor_div(2 * delta, twice_n_);
        step_rest_ = 2 * delta - step_ * twice_n_;
    }
    long long share() const { return share_; }
    void next() {
        share_ += step_;
        rest_ += step_rest_;
        if (rest_ >= twice_n_) {
            rest_ -= twice_n_;
            ++share_;
        }
    }

private:
    long long twice_n_, share_, rest_, step_, step_rest_;
};

// The steps of a line to walk: from `first` to `last`, the major coordinate
// moving by `major_step` from `major0`, the minor one by the rounded shares
// from `minor0`.
struct LineSteps {
    long long first, last, major0, major_step, minor0;
    bool x_major;
};

// Plots the steps; without `Clip` every pixel is known to lie in the clip
// rectangle and is put unchecked.
template <bool Clip>
void walk_line(KitState& k, const LineSteps& s, RoundedShares shares, int colour) {
    const bool dashed = k.line_style == kKitDashed;
    for (long long i = s.first; i <= s.last; ++i, shares.next()) {
        if (dashed && i % kDashPeriod >= kDashOn) continue;
        const long long major = s.major0 + i * s.major_step, minor = s.minor0 + shares.share();
        const long long x = s.x_major ? major : minor, y = s.x_major ? minor : major;
        if (Clip)
            plot(k, x, y, colour, k.pen_mode);
        else
            put_pixel(k, x, y, colour, k.pen_mode);
    }
}

// A line of `n` + 1 pixels along its major axis; the minor axis moves by the
// rounded share of the step. Only the steps whose major coordinate lies in
// the clip rectangle are walked, so far-off end points cost nothing; when
// both ends of the minor axis lie in it too, no pixel needs its own check.
void draw_line(KitState& k, long long x0, long long y0, long long x1, long long y1) {
    long long dx = x1 - x0, dy = y1 - y0;
    bool x_major = std::llabs(dx) >= std::llabs(dy);
    long long n = std::max(std::llabs(dx), std::llabs(dy));
    long long major0 = x_major ? x0 : y0, minor0 = x_major ? y0 : x0;
    long long major_step = (x_major ? dx : dy) >= 0 ? 1 : -1;
    long long minor_delta = x_major ? dy : dx;
    long long low = x_major ? k.clip.x1 : k.clip.y1, high = x_major ? k.clip.x2 : k.clip.y2;
    long long first = major_step > 0 ? low - major0 : major0 - high;
    long long last = major_step > 0 ? high - major0 : major0 - low;
    first = std::max(first, 0LL);
    last = std::min(last, n);
    int colour = mask_colour(k, k.pen_colour);
    // A line of one pixel (n = 0) has no minor delta either.
    const RoundedShares shares(first, minor_delta, std::max(n, 1LL));
    const LineSteps steps{first, last, major0, major_step, minor0, x_major};
    const long long minor_low = x_major ? k.clip.y1 : k.clip.x1, minor_high = x_major ? k.clip.y2 : k.clip.x2;
    if (std::min(minor0, minor0 + minor_delta) >= minor_low && std::max(minor0, minor0 + minor_delta) <= minor_high)
        walk_line<false>(k, steps, shares, colour);
    else
        walk_line<true>(k, steps, shares, colour);
}

}  // namespace

KitDevice kit_device(int code) {
    for (const KitDevice& device : kDevices)
        if (device.code == code) return device;
    // The table holds the VGA code, so this recursion ends after one call. The requested code is
    // kept in the result although the page is VGA's.
    KitDevice vga = kit_device(kDeviceVga);
    vga.code = code;
    return vga;
}

bool kit_init(int device) {
    KitState& k = kit();
    bool known = std::any_of(std::begin(kDevices), std::end(kDevices),
                             [&](const KitDevice& d) { return d.code == device; });
    k.device = kit_device(device);
    // Only the size is replaced; the device keeps its own colour count.
    if (k.served_width > 0) {
        k.device.width = k.served_width;
        k.device.height = k.served_height;
    }
    k.pixels.assign(static_cast<size_t>(k.device.width) * k.device.height, kBackground);
    set_palette(k.device.colours);
    // The cell sizes, like page_rect below, read the current device, so the size must be final by
    // now.
    k.font = kit_font_for_cell(cell_width(), cell_height());
    k.pen_colour = 15;
    k.pen_mode = kKitReplace;
    k.text_mode = kKitReplace;
    k.line_style = kKitSolid;
    k.pen = KitPoint{};
    k.clip = page_rect();
    // No flip is needed to take the cursor off, because the page has just been blanked.
    k.cursor_shown = false;
    k.cursor = KitPoint{};
    clear_text_rows();
    ++k.version;
    // A known device leaves an earlier unread error in place.
    if (!known) k.error = kKitErrorDevice;
    return known;
}

int kit_detect() { return kKitDetectedVga; }

KitLimits kit_screen_limits() { return KitLimits{kit().device.width - 1, kit().device.height - 1}; }
const KitDevice& kit_current_device() { return kit().device; }

void kit_select_display(int page) {
    // Any value other than the graphics page selects text. The version rises although no pixel
    // changed, so a display comparing versions notices the switch.
    kit().shown_page = page == kKitGraphicsPage ? kKitGraphicsPage : kKitTextPage;
    ++kit().version;
}

bool kit_graphics_shown() { return kit().shown_page == kKitGraphicsPage; }

// The pointer refers to the live page, including a shown cursor, and must be fetched again after
// kit_init, which may reallocate the pixels.
KitPage kit_page() { return KitPage{kit().device.width, kit().device.height, kit().pixels.data()}; }
uint64_t kit_page_version() { return kit().version; }
const KitRgb* kit_palette() { return kit().palette; }

int kit_pixel(int x, int y) { return on_page(x, y) ? at(x, y) : 0; }

// ---- files and fonts --------------------------------------------------------

int kit_read_file(std::string_view name, uint8_t* buffer, int length) {
    FILE* file = dos_fopen(name, "rb");
    // Only a missing file leads to the second try; a file that exists but cannot be opened is
    // reported as such.
    if (!file && errno == ENOENT) {
        std::string program = dos_program_path();
        // Keeps the trailing slash. With no slash, npos + 1 wraps to 0, the folder is empty and
        // the second try is skipped.
        std::string folder = program.substr(0, program.rfind('/') + 1);
        if (!folder.empty()) file = dos_fopen(folder + std::string(name), "rb");
    }
    if (!file) return errno == ENOENT || errno == ENOTDIR ? -2 : -5;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(std::max(length, 0)), file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return -5;
    return got == static_cast<size_t>(length) ? 0 : static_cast<int>(got);
}

int kit_use_font(const uint8_t* font, int length) {
    // A null pointer or a length of zero or less is treated as invalid data without calling the
    // parser.
    std::optional<KitFont> parsed = font && length > 0 ? kit_font_parse(font, static_cast<size_t>(length))
                                                       : std::nullopt;
    if (!parsed) {
        kit().error = kKitErrorFont;
        return kKitFontInvalid;
    }
    kit().font = std::move(*parsed);
    return 0;
}

void kit_use_cell_font() { kit().font = kit_font_for_cell(cell_width(), cell_height()); }

KitFontMetrics kit_font_metrics() {
    const KitFont& f = kit().font;
    return KitFontMetrics{f.width, f.height, f.descent};
}

// ---- the pen ----------------------------------------------------------------

void kit_pen_colour(int colour) { kit().pen_colour = mask_colour(kit(), colour); }
int kit_current_pen_colour() { return kit().pen_colour; }

void kit_transfer_mode(int mode) {
    // Also ends inverted text, so a caller wanting that must set the text mode after this one.
    kit().pen_mode = mode == kKitXor ? kKitXor : kKitReplace;
    kit().text_mode = kit().pen_mode;
}

void kit_text_transfer_mode(int mode) {
    kit().text_mode = (mode == kKitXor || mode == kKitInvertedText) ? mode : kKitReplace;
}

void kit_line_style(int style) { kit().line_style = style == kKitDashed ? kKitDashed : kKitSolid; }

// ---- drawing ----------------------------------------------------------------

void kit_move_to(int x, int y) { kit().pen = KitPoint{x, y}; }

void kit_line_to(int x, int y) {
    KitState& k = kit();
    PageChange change(k);
    if (!k.unseen) draw_line(k, k.pen.x, k.pen.y, x, y);
    k.pen = KitPoint{x, y};
}

KitPoint kit_pen_position() { return kit().pen; }

void kit_draw_string(std::string_view text) {
    KitState& k = kit();
    if (text.size() > static_cast<size_t>(kKitMaxString)) {
        k.error = kKitErrorString;
        text = text.substr(0, kKitMaxString);
    }
    PageChange change(k);
    const KitFont& f = k.font;
    int colour = mask_colour(k, k.pen_colour);
    long long left = k.pen.x;
    long long bottom = static_cast<long long>(k.pen.y) - f.descent;
    for (unsigned char code : text) {
        for (int row = 0; row < (k.unseen ? 0 : f.height); ++row) {
            long long y = bottom + f.height - 1 - row;
            for (int column = 0; column < f.width; ++column) {
                bool lit = f.lit(code, column, row);
                long long x = left + column;
                if (k.text_mode == kKitXor) {
                    if (lit) plot(k, x, y, colour, kKitXor);
                } else if (k.text_mode == kKitInvertedText) {
                    plot(k, x, y, lit ? kBackground : colour, kKitReplace);
                } else {
                    plot(k, x, y, lit ? colour : kBackground, kKitReplace);
                }
            }
        }
        record_character(left, k.pen.y, code, k.text_mode);
        left += f.width;
    }
    k.pen.x = static_cast<int>(std::clamp<long long>(left, INT32_MIN, INT32_MAX));
}

KitRect kit_rect(int xa, int ya, int xb, int yb) {
    return KitRect{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

KitRect kit_centred_rect(int x, int y, int width, int height) {
    // Even sizes lean left and down: width 4 at x = 10 covers columns 8 to 11, while width 5
    // covers 8 to 12.
    int left = x - width / 2, bottom = y - height / 2;
    return kit_rect(left, bottom, left + width - 1, bottom + height - 1);
}

KitRect kit_copy_rect(const KitRect& rect) { return rect; }

void kit_frame_rect(const KitRect& r) {
    KitState& k = kit();
    PageChange change(k);
    if (k.unseen) return;
    int colour = mask_colour(k, k.pen_colour);
    for (long long x = r.x1; x <= r.x2; ++x) {
        if (x < k.clip.x1 || x > k.clip.x2) continue;
        plot(k, x, r.y1, colour, k.pen_mode);
        if (r.y2 != r.y1) plot(k, x, r.y2, colour, k.pen_mode);
    }
    for (long long y = static_cast<long long>(r.y1) + 1; y < r.y2; ++y) {
        if (y < k.clip.y1 || y > k.clip.y2) continue;
        plot(k, r.x1, y, colour, k.pen_mode);
        if (r.x2 != r.x1) plot(k, r.x2, y, colour, k.pen_mode);
    }
}

void kit_erase_rect(const KitRect& rect) {
    KitRect area = intersect(rect, kit().clip);
    if (area.x1 > area.x2 || area.y1 > area.y2) return;
    PageChange change(kit());
    for (int y = area.y1; y <= area.y2 && !kit().unseen; ++y)
        std::fill_n(&at(area.x1, y), area.x2 - area.x1 + 1, static_cast<uint8_t>(kBackground));
    forget_text(area);
}

// Replaces the previous clip rather than narrowing it, so a later call can widen the area again.
// Corners may come in either order.
void kit_clip_rect(const KitRect& rect) { kit().clip = intersect(kit_rect(rect.x1, rect.y1, rect.x2, rect.y2), page_rect()); }

// ---- the graphics cursor ------------------------------------------------------

// Style 0, the cross, is the only cursor shape.
void kit_cursor_style(int) {}

void kit_cursor_show() {
    // A second show must do nothing, because another flip would remove the cross while the flag
    // still says it is shown.
    if (kit().cursor_shown) return;
    kit().cursor_shown = true;
    flip_cursor();
    ++kit().version;
}

void kit_cursor_hide() {
    if (!kit().cursor_shown) return;
    flip_cursor();
    kit().cursor_shown = false;
    ++kit().version;
}

void kit_cursor_move(int x, int y) {
    KitState& k = kit();
    // The old cross has to come off before the position changes; afterwards its pixels could no
    // longer be found.
    if (k.cursor_shown) flip_cursor();
    k.cursor = KitPoint{x, y};
    if (k.cursor_shown) flip_cursor();
    ++k.version;
}

// Out-of-range rows are clamped: 0 reads row 1 and 3 reads row 2. The reference follows later
// drawing.
const KitTextRow& kit_text_row(int row) { return kit().text_rows[std::clamp(row, 1, kKitTextRows) - 1]; }

// ---- errors, printing ---------------------------------------------------------

int kit_query_error() {
    // Only the latest error is held, so a newer one replaces an unread one.
    int code = kit().error;
    kit().error = 0;
    return code;
}

int kit_print_screen() {
    KitState& k = kit();
    uint8_t palette[16][3];
    for (int i = 0; i < 16; ++i) palette[i][0] = k.palette[i].r, palette[i][1] = k.palette[i].g, palette[i][2] = k.palette[i].b;
    PaletteImage image{k.device.width, k.device.height, k.pixels.data(), palette, k.device.colours};
    // The printout shows the drawing, not the cursor over it.
    struct CursorOff {
        CursorOff() { if (kit().cursor_shown) flip_cursor(); }
        ~CursorOff() { if (kit().cursor_shown) flip_cursor(); }
    } cursor_off;
    for (int number = 1; number <= kLastPrintNumber; ++number) {
        char name[16];
        std::snprintf(name, sizeof name, "ravo%04d.png", number);
        if (dos_exists(name)) continue;
        k.print_file = name;
        if (png_write_palette(name, image, false)) return 0;
        if (dos_exists(name)) continue;  // another program took the name meanwhile
        break;
    }
    k.error = kKitErrorPrint;
    return kKitPrintFailed;
}

const std::string& kit_last_print_file() { return kit().print_file; }

// ---- state ------------------------------------------------------------------------

void kit_draw_unseen(bool unseen) { context_state<KitState>().unseen = unseen; }

// Only recorded: the next start of a device takes it, and an output that never
// draws builds no page or font for it.
void kit_serve_page_size(int width, int height) {
    KitState& k = context_state<KitState>();
    const bool chosen = width >= kKitMinPage && height >= kKitMinPage && width <= kKitMaxPage && height <= kKitMaxPage;
    k.served_width = chosen ? width : 0;
    k.served_height = chosen ? height : 0;
}

}  // namespace ravo
