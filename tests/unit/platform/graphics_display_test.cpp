#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fresh_context.h"
#include "platform/braille.h"
#include "platform/display_backend.h"
#include "platform/kit.h"
#include "platform/sixel.h"
#include "platform/term_graphics.h"
#include "platform/video.h"
#include "kitty_decode.h"
#include "png_read.h"
#include "work_folder.h"

namespace ravo {
namespace {

// ---- sixel ------------------------------------------------------------------------

// A reader of the sixel subset a terminal needs: raster attributes, colour
// registers in RGB percent, colour selection, repeats, carriage return and
// next line. It paints an image of indices, -1 where nothing was painted.
struct SixelImage {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<int> pixels;
    std::vector<std::array<int, 3>> registers = std::vector<std::array<int, 3>>(256, {-1, -1, -1});
    int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

int read_number(const std::string& s, size_t& i) {
    int n = 0;
    while (i < s.size() && isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
    return n;
}

SixelImage decode_sixel(const std::string& s) {
    SixelImage image;
    size_t i = s.find('q');
    if (s.rfind("\x1bP", 0) != 0 || i == std::string::npos || s.size() < 2 || s.substr(s.size() - 2) != "\x1b\\")
        return image;
    ++i;
    if (s[i] != '"') return image;
    ++i;
    int values[4];
    for (int k = 0; k < 4; ++k) {
        values[k] = read_number(s, i);
        if (k < 3 && s[i++] != ';') return image;
    }
    image.width = values[2];
    image.height = values[3];
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, -1);
    int colour = 0, x = 0, band = 0;
    size_t end = s.size() - 2;
    while (i < end) {
        char c = s[i];
        if (c == '#') {
            ++i;
            colour = read_number(s, i);
            if (s[i] == ';') {
                ++i;
                if (read_number(s, i) != 2) return image;
                std::array<int, 3> rgb{};
                for (int k = 0; k < 3; ++k) {
                    if (s[i++] != ';') return image;
                    rgb[k] = read_number(s, i);
                }
                image.registers[colour] = rgb;
            }
            continue;
        }
        int repeat = 1;
        if (c == '!') {
            ++i;
            repeat = read_number(s, i);
            c = s[i];
        }
        ++i;
        if (c == '$') {
            x = 0;
        } else if (c == '-') {
            x = 0;
            ++band;
        } else if (c >= '?' && c <= '~') {
            int bits = c - '?';
            for (int k = 0; k < repeat; ++k, ++x)
                for (int r = 0; r < 6; ++r)
                    if ((bits >> r) & 1) {
                        int y = band * 6 + r;
                        if (x >= image.width || y >= image.height) return image;  // painted outside
                        image.pixels[static_cast<size_t>(y) * image.width + x] = colour;
                    }
        } else {
            return image;
        }
    }
    image.ok = true;
    return image;
}

class GraphicsDisplayTest : public ::testing::Test {
    FreshContext fresh_context_;
};

uint8_t (*kit_palette_bytes())[3] {
    static uint8_t palette[16][3];
    for (int i = 0; i < 16; ++i) palette[i][0] = kit_palette()[i].r, palette[i][1] = kit_palette()[i].g, palette[i][2] = kit_palette()[i].b;
    return palette;
}

// A drawing with every colour: a frame, lines and text.
void typical_drawing() {
    kit_pen_colour(15);
    kit_frame_rect(kit_rect(0, 0, 639, 441));
    for (int i = 0; i < 40; ++i) {
        kit_pen_colour(1 + i % 15);
        kit_move_to(20 + i * 15, 20);
        kit_line_to(600 - i * 7, 420 - i * 3);
    }
    kit_pen_colour(14);
    kit_move_to(8, 467);
    kit_draw_string("Graphic: F1 Help  F2 Zoom  F10 Exit");
}

TEST_F(GraphicsDisplayTest, SixelAtFullSizeDecodesToThePage) {
    typical_drawing();
    KitPage page = kit_page();
    std::string out;
    sixel_encode(SixelSource{page.width, page.height, page.pixels, kit_palette_bytes()}, 640, 480, out);
    SixelImage image = decode_sixel(out);
    ASSERT_TRUE(image.ok);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(image.at(x, y), page.pixels[y * 640 + x]) << x << "," << y;
    EXPECT_EQ(image.registers[14], (std::array<int, 3>{100, 100, 33}));
    EXPECT_EQ(image.registers[6], (std::array<int, 3>{67, 33, 0}));
}

TEST_F(GraphicsDisplayTest, SixelScaledKeepsThinLinesAndSize) {
    struct Case {
        int width, height;
    };
    for (Case c : {Case{320, 240}, Case{1000, 750}, Case{641, 481}}) {
        SCOPED_TRACE(c.width);
        FreshContext each_size;
        kit_pen_colour(12);
        kit_move_to(0, 100);
        kit_line_to(639, 100);  // one pixel high
        KitPage page = kit_page();
        std::string out;
        sixel_encode(SixelSource{page.width, page.height, page.pixels, kit_palette_bytes()}, c.width, c.height, out);
        SixelImage image = decode_sixel(out);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        int lit_rows = 0;
        for (int y = 0; y < c.height; ++y) {
            int lit = 0;
            for (int x = 0; x < c.width; ++x) lit += image.at(x, y) == 12;
            if (lit) {
                ++lit_rows;
                EXPECT_EQ(lit, c.width);  // the whole width, no gaps
            }
        }
        EXPECT_GE(lit_rows, 1);
        for (int x = 0; x < c.width; ++x) EXPECT_EQ(image.at(x, 0), 0);  // background painted
    }
}

// ---- braille ----------------------------------------------------------------------

TEST(Braille, EachDotStandsForItsPixels) {
    struct Case {
        int x, y;        // pixel of a 2 x 4 area, y from the top
        char32_t character;
    };
    const Case cases[] = {
        {0, 0, 0x2801}, {0, 1, 0x2802}, {0, 2, 0x2804}, {0, 3, 0x2840},
        {1, 0, 0x2808}, {1, 1, 0x2810}, {1, 2, 0x2820}, {1, 3, 0x2880},
    };
    for (const Case& c : cases) {
        uint8_t pixels[8] = {};
        pixels[c.y * 2 + c.x] = 9;
        std::vector<BrailleCell> cells = braille_render(BrailleArea{2, 4, pixels, 2}, 1, 1);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0].character, c.character) << c.x << "," << c.y;
        EXPECT_EQ(cells[0].colour, 9);
    }
    uint8_t blank[8] = {};
    EXPECT_EQ(braille_render(BrailleArea{2, 4, blank, 2}, 1, 1)[0].character, U' ');
}

TEST(Braille, ThinLinesStayVisibleWhenScaledDown) {
    const int width = 640, height = 442, columns = 80, rows = 23;
    struct Case {
        const char* name;
        bool horizontal;
        int at;
    };
    for (Case c : {Case{"row 201", true, 201}, Case{"column 333", false, 333}, Case{"last row", true, 441}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pixels(width * height, 0);
        for (int i = 0; i < (c.horizontal ? width : height); ++i)
            pixels[c.horizontal ? c.at * width + i : i * width + c.at] = 10;
        std::vector<BrailleCell> cells = braille_render(BrailleArea{width, height, pixels.data(), width}, columns, rows);
        // The line crosses one band of cells, every one of which shows dots.
        int band = c.horizontal ? c.at * rows / height : c.at * columns / width;
        for (int i = 0; i < (c.horizontal ? columns : rows); ++i) {
            const BrailleCell& cell = c.horizontal ? cells[band * columns + i] : cells[i * columns + band];
            EXPECT_NE(cell.character, U' ') << i;
            EXPECT_EQ(cell.colour, 10);
        }
    }
}

TEST(Braille, CellTakesTheColourOfMostLitPixels) {
    uint8_t pixels[8] = {4, 4, 4, 0, 2, 0, 0, 0};
    EXPECT_EQ(braille_render(BrailleArea{2, 4, pixels, 2}, 1, 1)[0].colour, 4);
}

// ---- terminal capabilities ----------------------------------------------------------

TEST(TermCapsReplies, DeviceAttributesAndSizes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool done;
        bool sixel;
        int area_width, area_height, cell_width, cell_height;
        std::string other;
    };
    const Case cases[] = {
        {"sixel terminal", "\x1b[4;480;800t\x1b[6;20;10t\x1b[?63;1;2;4;6;9;15;22c", true, true, 800, 480, 10, 20, ""},
        {"no sixel", "\x1b[?62;1;6;22c", true, false, 0, 0, 0, 0, ""},
        {"4 only as a class is no sixel", "\x1b[?4c", true, false, 0, 0, 0, 0, ""},
        {"keys typed meanwhile", "ab\x1b[A\x1b[?64;4c", true, true, 0, 0, 0, 0, "ab\x1b[A"},
        {"cut off", "\x1b[4;480;8", false, false, 0, 0, 0, 0, ""},
        {"no answer yet", "", false, false, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes, other;
        TermCaps caps;
        EXPECT_EQ(term_caps_replies(bytes, caps, other), c.done);
        EXPECT_EQ(caps.sixel, c.sixel);
        EXPECT_EQ(caps.area_width, c.area_width);
        EXPECT_EQ(caps.area_height, c.area_height);
        EXPECT_EQ(caps.cell_width, c.cell_width);
        EXPECT_EQ(caps.cell_height, c.cell_height);
        EXPECT_EQ(other, c.other);
    }
}

// The answer to the kitty graphics query comes before the device
// attributes; only an OK for the query's image counts.
TEST(TermCapsReplies, KittyGraphicsAnswer) {
    const struct {
        const char* name;
        std::string bytes;
        bool kitty;
    } cases[] = {
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true},
        {"refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", false},
        {"another image", "\x1b_Gi=7;OK\x1b\\\x1b[?62c", false},
        {"no answer", "\x1b[?62;4c", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes, other;
        TermCaps caps;
        EXPECT_TRUE(term_caps_replies(bytes, caps, other));
        EXPECT_EQ(caps.kitty, c.kitty);
        EXPECT_EQ(other, "");
    }
    std::string cut = "\x1b_Gi=31;O", other;
    TermCaps caps;
    EXPECT_FALSE(term_caps_replies(cut, caps, other));
    EXPECT_EQ(cut, "\x1b_Gi=31;O") << "an unfinished answer waits for its end";
}

// Kitty images, then sixel, then braille; RAVO_GRAPHICS chooses instead.
TEST(TermImagesChoice, KittyThenSixelThenBrailleUnlessOneIsWanted) {
    const struct {
        bool kitty, sixel;
        const char* setting;
        TermImages images;
    } cases[] = {
        {true, true, nullptr, TermImages::Kitty},      {false, true, nullptr, TermImages::Sixel},
        {false, false, nullptr, TermImages::Braille},  {true, true, "sixel", TermImages::Sixel},
        {true, true, "braille", TermImages::Braille},  {false, false, "kitty", TermImages::Kitty},
        {true, false, "ascii", TermImages::Kitty},     {false, true, "", TermImages::Sixel},
    };
    for (const auto& c : cases) {
        TermCaps caps;
        caps.kitty = c.kitty;
        caps.sixel = c.sixel;
        caps.wanted = term_images_setting(c.setting);
        EXPECT_EQ(term_images(caps), c.images) << c.kitty << c.sixel << (c.setting ? c.setting : "unset");
    }
}

TEST(TermCapsReplies, BytesAfterTheAnswerStayForTheKeyReader) {
    std::string bytes = "\x1b[?62;4cq", other;
    TermCaps caps;
    EXPECT_TRUE(term_caps_replies(bytes, caps, other));
    EXPECT_EQ(bytes, "q");
}

// ---- the graphics page in a terminal ----------------------------------------------------

// Braille patterns U+2801-U+28FF in UTF-8: E2 A0-A3 xx.
bool has_braille(const std::string& out) {
    for (size_t i = 0; i + 2 < out.size(); ++i)
        if (out[i] == '\xe2' && (static_cast<uint8_t>(out[i + 1]) & 0xFC) == 0xA0 && !(out[i + 1] == '\xa0' && out[i + 2] == '\x80'))
            return true;
    return false;
}

TEST_F(GraphicsDisplayTest, BrailleFrameShowsMessagesAndOnlyChanges) {
    TermGraphics graphics;
    TermCaps caps;  // no sixel
    kit_pen_colour(14);
    kit_move_to(8 * 2, 467);
    kit_draw_string("Zoom: move the cursor");
    std::string out;
    graphics.frame(caps, 80, 25, ColourMode::Palette16, out);
    EXPECT_NE(out.find("Zoom: move the cursor"), std::string::npos);
    out.clear();
    graphics.frame(caps, 80, 25, ColourMode::Palette16, out);
    EXPECT_EQ(out, "");  // nothing changed
    kit_move_to(100, 100);
    kit_line_to(500, 100);
    graphics.frame(caps, 80, 25, ColourMode::Palette16, out);
    EXPECT_TRUE(has_braille(out));
    EXPECT_EQ(out.find("Zoom"), std::string::npos);       // the unchanged row is not sent again
    out.clear();
    graphics.frame(caps, 100, 30, ColourMode::Palette16, out);  // a resize redraws all
    EXPECT_NE(out.find("Zoom"), std::string::npos);
}

// The last SGR sent before the frame erases the screen, empty when none.
std::string attribute_at_erase(const std::string& out) {
    const size_t erase = out.find("\x1b[2J");
    std::string last;
    for (size_t at = out.find("\x1b["); at < erase; at = out.find("\x1b[", at + 1)) {
        size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end < erase && out[end] == 'm') last = out.substr(at, end + 1 - at);
    }
    return last;
}

// The graphics page is drawn on black; the cells around the image or past the
// braille area must not keep the terminal's own background (white in many).
TEST_F(GraphicsDisplayTest, FrameErasesTheScreenInBlack) {
    struct Case {
        const char* name;
        TermCaps caps;
        ColourMode mode;
        const char* background;
    };
    const Case cases[] = {
        {"sixel", TermCaps{true, 800, 600, 10, 20}, ColourMode::Palette16, ";40m"},
        {"braille", TermCaps{}, ColourMode::Palette16, ";40m"},
        {"braille in true colour", TermCaps{}, ColourMode::TrueColour, ";48;2;0;0;0m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TermGraphics graphics;
        std::string out;
        graphics.frame(c.caps, 100, 30, c.mode, out);
        const std::string sgr = attribute_at_erase(out);
        ASSERT_FALSE(sgr.empty()) << "no attribute set before the erase";
        EXPECT_TRUE(sgr.ends_with(c.background)) << sgr;
    }
}

TEST_F(GraphicsDisplayTest, SixelFrameFitsTheTextArea) {
    struct Case {
        const char* name;
        TermCaps caps;
        int rows;
        int width, height;
    };
    const Case cases[] = {
        {"area told", TermCaps{true, 800, 500, 10, 20}, 25, 640, 480},  // 480 rows of room: 500 less a cell row
        {"large area", TermCaps{true, 1600, 1240, 20, 48}, 25, 1536, 1152},  // the cells hold 1200 rows
        {"cell size only", TermCaps{true, 0, 0, 8, 16}, 25, 512, 384},  // 640 x 400 less a row
        {"no size", TermCaps{true, 0, 0, 0, 0}, 25, 640, 480},
        // xterm at 80 x 24 with 6 x 13 cells gives a window size with its
        // border, 484 x 316: the cells hold 312 rows, 299 above the bottom
        // text row, and whole sixel bands of those stop at 294.
        {"window size with a border", TermCaps{true, 484, 316, 6, 13}, 24, 392, 294},
        {"room not a whole number of bands", TermCaps{true, 480, 312, 6, 13}, 24, 392, 294},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TermGraphics graphics;
        std::string out;
        graphics.frame(c.caps, 80, c.rows, ColourMode::Palette16, out);
        SixelImage image = decode_sixel(out.substr(out.find("\x1bP")));
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        // The terminal puts the cursor under the last six-row band; it must
        // stay above the bottom text row or the screen scrolls.
        if (c.caps.cell_height > 0) {
            EXPECT_LE((image.height + 5) / 6 * 6, c.caps.cell_height * (c.rows - 1));
        }
    }
}

// A kitty image is the page itself, placed over the cells the sixel image
// would take (or at its own size when the cells are not known); a new
// frame replaces it under the same id.
TEST_F(GraphicsDisplayTest, KittyFrameIsThePageOverTheDrawingsCells) {
    typical_drawing();
    const struct {
        const char* name;
        TermCaps caps;
        const char* columns;
        const char* rows;
    } cases[] = {
        {"area told", TermCaps{false, 800, 500, 10, 20, true}, "64", "24"},
        {"cell size only", TermCaps{false, 0, 0, 8, 16, true}, "64", "24"},
        {"no size", TermCaps{false, 0, 0, 0, 0, true}, "", ""},
    };
    const KitPage page = kit_page();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TermGraphics graphics;
        std::string out;
        graphics.frame(c.caps, 80, 25, ColourMode::Palette16, out);
        EXPECT_FALSE(has_braille(out));
        const std::vector<test::KittyImage> images = test::kitty_images(out);
        ASSERT_EQ(images.size(), 1u);
        const test::KittyImage& image = images[0];
        EXPECT_EQ(image.keys.at("f"), "100");
        EXPECT_EQ(image.keys.at("i"), "1");
        EXPECT_EQ(image.keys.at("q"), "2");
        EXPECT_EQ(image.keys.count("c") ? image.keys.at("c") : "", c.columns);
        EXPECT_EQ(image.keys.count("r") ? image.keys.at("r") : "", c.rows);
        ASSERT_TRUE(image.png.ok);
        ASSERT_EQ(image.png.width, page.width);
        ASSERT_EQ(image.png.height, page.height);
        EXPECT_TRUE(std::equal(image.png.pixels.begin(), image.png.pixels.end(), page.pixels));
        // The next change of the page is sent again as the same image.
        kit_pen_colour(12);
        kit_move_to(0, 0);
        kit_line_to(639, 0);
        out.clear();
        graphics.frame(c.caps, 80, 25, ColourMode::Palette16, out);
        const std::vector<test::KittyImage> again = test::kitty_images(out);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].keys.at("i"), "1");
        EXPECT_EQ(again[0].png.at(0, page.height - 1), 12);
        std::string left;
        graphics.leave(left);
        EXPECT_EQ(left, "\x1b_Ga=d,d=A,q=2\x1b\\") << "the image stays over the text page";
    }
}

TEST_F(GraphicsDisplayTest, PointerCellsMapToPagePixels) {
    TermGraphics graphics;
    std::string out;
    graphics.frame(TermCaps{}, 80, 25, ColourMode::Palette16, out);
    struct Case {
        int column, row;        // 1-based terminal cell
        int x_low, x_high, y_low, y_high;
    };
    const Case cases[] = {
        {1, 25, 0, 7, 0, 19},          // bottom-left of the drawing area
        {80, 3, 632, 639, 422, 441},   // top-right of the drawing area
        {1, 1, 0, 7, 461, 479},        // message row 1
        {40, 2, 312, 327, 442, 460},   // message row 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        PointerState pointer;
        graphics.map_pointer(pointer, c.column, c.row);
        ASSERT_TRUE(pointer.on_page);
        EXPECT_GE(pointer.page_x, c.x_low);
        EXPECT_LE(pointer.page_x, c.x_high);
        EXPECT_GE(pointer.page_y, c.y_low);
        EXPECT_LE(pointer.page_y, c.y_high);
    }
}

// ---- headless screen dumps ------------------------------------------------------------------

TEST_F(GraphicsDisplayTest, HeadlessKeyWaitWritesPageAndMessageRows) {
    test::WorkFolder folder("graphics-dump");
    setenv("RAVO_SCREEN", (folder / "screen").c_str(), 1);
    std::unique_ptr<DisplayBackend> backend = make_headless_backend(nullptr);
    unsetenv("RAVO_SCREEN");
    kit_init(kDeviceEgaHigh);
    kit_pen_colour(3);
    kit_move_to(0, 0);
    kit_line_to(639, 0);
    kit_move_to(8 * 4, 339);  // message row 1 on a 640 x 350 page
    kit_draw_string("Point 10");
    kit_select_display(kKitGraphicsPage);
    backend->key_wait(Frame{video_page(), 0, 0, true});

    test::PngRead png = test::png_read((folder / "screen.png").string());
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 350);
    EXPECT_EQ(png.at(100, 349), 3);
    EXPECT_EQ(png.at(100, 200), 0);
    std::ifstream text(folder / "screen.txt");
    std::stringstream all;
    all << text.rdbuf();
    EXPECT_EQ(all.str(), "    Point 10\n" + std::string(24, '\n'));
}

}  // namespace
}  // namespace ravo
