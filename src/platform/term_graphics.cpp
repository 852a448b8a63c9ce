#include "platform/term_graphics.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/braille.h"
#include "platform/cp437.h"
#include "platform/kit.h"
#include "platform/kitty.h"
#include "platform/png_image.h"
#include "platform/sixel.h"

namespace ravo {

const std::string kTermCapsQuery = "\x1b[14t\x1b[16t" + std::string(kKittyQuery) + "\x1b[c";

TermImages term_images_setting(const char* setting) {
    const std::string_view word = setting ? setting : "";
    if (word == "kitty") return TermImages::Kitty;
    if (word == "sixel") return TermImages::Sixel;
    if (word == "braille") return TermImages::Braille;
    return TermImages::Chosen;
}

TermImages term_images(const TermCaps& caps) {
    if (caps.wanted != TermImages::Chosen) return caps.wanted;
    if (caps.kitty) return TermImages::Kitty;
    return caps.sixel ? TermImages::Sixel : TermImages::Braille;
}

namespace {

constexpr int kKittyImageId = 1;

// A control sequence introduced by ESC [ at the front of `bytes`: its length
// through the final byte, or 0 when it is not finished.
size_t csi_length(std::string_view bytes) {
    for (size_t i = 2; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x40 && c <= 0x7E) return i + 1;
    }
    return 0;
}

std::vector<int> parameters(std::string_view body) {
    std::vector<int> values;
    int value = 0;
    bool any = false;
    for (char c : body) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            values.push_back(value);
            value = 0;
            any = false;
        }
    }
    if (any) values.push_back(value);
    return values;
}

}  // namespace

bool term_caps_replies(std::string& bytes, TermCaps& caps, std::string& other) {
    while (!bytes.empty()) {
        if (bytes[0] != '\x1b') {
            other += bytes[0];
            bytes.erase(0, 1);
            continue;
        }
        if (bytes.size() < 2) return false;
        if (bytes[1] == '_') {  // an application program command: the kitty answer
            const size_t end = bytes.find("\x1b\\", 2);
            if (end == std::string::npos) return false;
            if (kitty_answer_ok(std::string_view(bytes).substr(2, end - 2))) caps.kitty = true;
            bytes.erase(0, end + 2);
            continue;
        }
        if (bytes[1] != '[') {
            other += bytes[0];
            bytes.erase(0, 1);
            continue;
        }
        size_t length = csi_length(bytes);
        if (length == 0) return false;
        std::string_view sequence(bytes.data(), length);
        char final = sequence.back();
        std::vector<int> values = parameters(sequence.substr(2, length - 3));
        bool done = false;
        if (final == 'c' && length > 3 && sequence[2] == '?') {
            caps.sixel = std::find(values.begin() + std::min<size_t>(1, values.size()), values.end(), 4) != values.end();
            done = true;
        } else if (final == 't' && values.size() == 3 && values[0] == 4) {
            caps.area_height = values[1];
            caps.area_width = values[2];
        } else if (final == 't' && values.size() == 3 && values[0] == 6) {
            caps.cell_height = values[1];
            caps.cell_width = values[2];
        } else {
            other.append(sequence);  // a key sequence typed meanwhile
        }
        bytes.erase(0, length);
        if (done) return true;
    }
    return false;
}

TermCaps term_caps_query(int in, int out, int timeout_ms, std::string& typed) {
    TermCaps caps;
    const size_t size = kTermCapsQuery.size();
    if (::write(out, kTermCapsQuery.data(), size) != static_cast<ssize_t>(size)) return caps;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string bytes;
    for (;;) {
        if (term_caps_replies(bytes, caps, typed)) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        struct pollfd p {in, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buf[256];
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n <= 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    typed += bytes;
    return caps;
}

void TermGraphics::invalidate() {
    valid_ = false;
    lines_.clear();
}

void TermGraphics::frame(const TermCaps& caps, int columns, int rows, ColourMode mode, std::string& out) {
    if (valid_ && version_ == kit_page_version() && columns == layout_.columns && rows == layout_.rows) return;
    if (!valid_ || columns != layout_.columns || rows != layout_.rows) {
        // Erased in the page's black, not the terminal's own background,
        // which shows around the image and past the drawing area.
        out += term_sgr(0x07, mode) + "\x1b[2J\x1b[?25l";
        lines_.clear();
    }
    layout_.columns = columns;
    layout_.rows = rows;
    layout_.images = term_images(caps);
    if (layout_.images == TermImages::Kitty)
        kitty_frame(caps, out);
    else if (layout_.images == TermImages::Sixel)
        sixel_frame(caps, out);
    else
        braille_frame(mode, out);
    valid_ = true;
    version_ = kit_page_version();
}

void TermGraphics::leave(std::string& out) const {
    if (valid_ && layout_.images == TermImages::Kitty) kitty_delete_all(out);
}

// The image's size in terminal pixels: scaled to fit the text area when the
// terminal told its size in pixels, short of the bottom row so that the
// image never scrolls the screen, its height in whole bands of `band` pixel
// rows; 1:1 otherwise.
void TermGraphics::fit_image(const TermCaps& caps, int band) {
    KitPage page = kit_page();
    int width = page.width, height = page.height;
    layout_.cell_width = caps.cell_width;
    layout_.cell_height = caps.cell_height;
    int area_width = caps.area_width, area_height = caps.area_height;
    if (caps.cell_width > 0 && caps.cell_height > 0) {
        // The cells are the text area; a window size may hold the terminal's border too.
        const int cells_width = caps.cell_width * layout_.columns, cells_height = caps.cell_height * layout_.rows;
        area_width = area_width > 0 ? std::min(area_width, cells_width) : cells_width;
        area_height = area_height > 0 ? std::min(area_height, cells_height) : cells_height;
    }
    if (area_width > 0 && area_height > 0) {
        if (layout_.cell_width <= 0) layout_.cell_width = area_width / std::max(layout_.columns, 1);
        if (layout_.cell_height <= 0) layout_.cell_height = area_height / std::max(layout_.rows, 1);
        int room_height = std::max((area_height - layout_.cell_height) / band * band, band);
        double scale = std::min(double(area_width) / page.width, double(room_height) / page.height);
        width = std::max(1, static_cast<int>(page.width * scale));
        height = std::max(1, static_cast<int>(page.height * scale));
    }
    layout_.image_width = width;
    layout_.image_height = height;
}

namespace {

void page_palette(uint8_t (&palette)[16][3]) {
    const KitRgb* rgb = kit_palette();
    for (int i = 0; i < 16; ++i) palette[i][0] = rgb[i].r, palette[i][1] = rgb[i].g, palette[i][2] = rgb[i].b;
}

}  // namespace

// A terminal moves the cursor below the last sixel band, six pixel rows
// high, so the room is counted in whole bands.
void TermGraphics::sixel_frame(const TermCaps& caps, std::string& out) {
    fit_image(caps, 6);
    KitPage page = kit_page();
    uint8_t palette[16][3];
    page_palette(palette);
    out += "\x1b[H";
    sixel_encode(SixelSource{page.width, page.height, page.pixels, palette}, layout_.image_width,
                 layout_.image_height, out);
}

// The page as a PNG, scaled by the terminal to the cells the sixel image
// would take; its own size where the cells' size is not known.
void TermGraphics::kitty_frame(const TermCaps& caps, std::string& out) {
    fit_image(caps, 1);
    KitPage page = kit_page();
    uint8_t palette[16][3];
    page_palette(palette);
    const std::string png = png_encode_palette(PaletteImage{page.width, page.height, page.pixels, palette, 16});
    if (png.empty()) return;
    int columns = 0, rows = 0;
    const int cell_width = layout_.cell_width, cell_height = layout_.cell_height;
    if (cell_width > 0 && cell_height > 0) {
        columns = std::clamp((layout_.image_width + cell_width / 2) / cell_width, 1, layout_.columns);
        rows = std::clamp((layout_.image_height + cell_height / 2) / cell_height, 1, std::max(layout_.rows - 1, 1));
        layout_.image_width = columns * cell_width;
        layout_.image_height = rows * cell_height;
    }
    out += "\x1b[H";
    kitty_image(png, kKittyImageId, columns, rows, out);
}

namespace {

int message_row_height() { return (kit_screen_limits().y + 3) / 25; }

// An SGR only when the attribute changes; a blank shows the same in any
// colour on black.
void set_attribute(std::string& line, int& current, uint8_t attribute, ColourMode mode, bool blank = false) {
    if (current == attribute || (blank && current >= 0 && (current & 0x70) == 0)) return;
    line += term_sgr(attribute, mode);
    current = attribute;
}

}  // namespace

// The two message rows as text on the top two rows, the drawing area below
// them as braille; only rows that differ from the last frame are sent.
void TermGraphics::braille_frame(ColourMode mode, std::string& out) {
    const int columns = layout_.columns, rows = layout_.rows;
    std::vector<std::string> lines(static_cast<size_t>(rows));
    for (int r = 0; r < std::min(rows, kKitTextRows); ++r) {
        const KitTextRow& text = kit_text_row(r + 1);
        int attribute = -1;
        for (int c = 0; c < std::min(columns, kKitTextColumns); ++c) {
            uint8_t colour = static_cast<uint8_t>(text.colour[c]) & 15;
            uint8_t shown = text.highlighted[c] ? static_cast<uint8_t>((colour & 7) << 4) : colour;
            set_attribute(lines[r], attribute, shown, mode, text.text[c] == ' ' && !text.highlighted[c]);
            append_cp437(lines[r], static_cast<uint8_t>(text.text[c]));
        }
    }
    KitPage page = kit_page();
    int skip = std::min(kKitTextRows * message_row_height(), page.height - 1);
    BrailleArea area{page.width, page.height - skip, page.pixels + static_cast<size_t>(skip) * page.width, page.width};
    int area_rows = std::max(rows - kKitTextRows, 0);
    std::vector<BrailleCell> cells = braille_render(area, columns, area_rows);
    for (int r = 0; r < area_rows; ++r) {
        std::string& line = lines[r + kKitTextRows];
        int attribute = -1;
        for (int c = 0; c < columns; ++c) {
            const BrailleCell& cell = cells[static_cast<size_t>(r) * columns + c];
            set_attribute(line, attribute, cell.colour, mode, cell.colour == 0);
            append_utf8(line, cell.character);
        }
    }
    lines_.resize(lines.size());
    for (int r = 0; r < rows; ++r) {
        if (lines_[r] == lines[r]) continue;
        out += "\x1b[" + std::to_string(r + 1) + ";1H";
        out += lines[r];
        lines_[r] = std::move(lines[r]);
    }
    out += "\x1b[0m";
}

void TermGraphics::map_pointer(PointerState& pointer, int column, int row) const {
    pointer.on_page = false;
    if (!valid_ || layout_.columns <= 0 || layout_.rows <= 0) return;
    KitPage page = kit_page();
    int c = std::clamp(column - 1, 0, layout_.columns - 1);
    int r = std::clamp(row - 1, 0, layout_.rows - 1);
    int x = 0, y_from_top = 0;
    if (layout_.images != TermImages::Braille) {
        int cell_width = layout_.cell_width > 0 ? layout_.cell_width : 10;
        int cell_height = layout_.cell_height > 0 ? layout_.cell_height : 20;
        x = static_cast<int>((c * 2 + 1LL) * cell_width * page.width / (2LL * layout_.image_width));
        y_from_top = static_cast<int>((r * 2 + 1LL) * cell_height * page.height / (2LL * layout_.image_height));
    } else if (r < kKitTextRows) {
        int cell = (kit_screen_limits().x + 3) / 80;
        x = c * cell + cell / 2;
        y_from_top = r * message_row_height() + message_row_height() / 2;
    } else {
        int skip = kKitTextRows * message_row_height();
        int area_rows = std::max(layout_.rows - kKitTextRows, 1);
        x = static_cast<int>((c * 2 + 1LL) * page.width / (2LL * layout_.columns));
        y_from_top = skip + static_cast<int>(((r - kKitTextRows) * 2 + 1LL) * (page.height - skip) / (2LL * area_rows));
    }
    pointer.page_x = std::clamp(x, 0, page.width - 1);
    pointer.page_y = page.height - 1 - std::clamp(y_from_top, 0, page.height - 1);
    pointer.on_page = true;
}

}  // namespace ravo
