#include "platform/kit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fresh_context.h"
#include "platform/kit_font.h"
#include "png_read.h"
#include "work_folder.h"

namespace ravo {
namespace {

using Pixels = std::vector<uint8_t>;
using PixelSet = std::set<std::pair<int, int>>;

Pixels snapshot() {
    KitPage page = kit_page();
    return Pixels(page.pixels, page.pixels + static_cast<size_t>(page.width) * page.height);
}

PixelSet lit_pixels() {
    PixelSet lit;
    KitLimits limits = kit_screen_limits();
    for (int y = 0; y <= limits.y; ++y)
        for (int x = 0; x <= limits.x; ++x)
            if (kit_pixel(x, y) != 0) lit.insert({x, y});
    return lit;
}

class KitTest : public ::testing::Test {
    FreshContext fresh_context_;
};

// ---- devices ------------------------------------------------------------------

TEST_F(KitTest, EveryAdapterGetsItsResolution) {
    struct Case {
        int code, width, height, colours;
    };
    const Case cases[] = {
        {6, 640, 200, 2},    {4, 320, 200, 4},     {560, 640, 350, 16}, {528, 640, 200, 16},
        {561, 640, 350, 2},  {562, 640, 480, 16},  {563, 640, 480, 2},  {8, 720, 348, 2},
        {128, 640, 400, 2},  {130, 640, 400, 16},  {64, 1280, 800, 2},  {65, 1280, 400, 2},
        {66, 640, 400, 2},   {533, 800, 600, 16},  {535, 1024, 768, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(kit_init(c.code));
        KitLimits limits = kit_screen_limits();
        EXPECT_EQ(limits.x, c.width - 1);
        EXPECT_EQ(limits.y, c.height - 1);
        EXPECT_EQ(kit_current_device().colours, c.colours);
        EXPECT_EQ(kit_query_error(), 0);
    }
}

// A chosen page size is served to every device, which keeps its colours;
// a size outside the limits, 0 x 0 and the reset give the devices their own.
TEST_F(KitTest, AServedPageSizeStandsForEveryDevicesOwn) {
    const struct {
        int width, height;
        int device;
        int served_x, served_y;
    } cases[] = {
        {800, 600, kDeviceVga, 799, 599},
        {1000, 300, kDeviceCga2, 999, 299},
        {kKitMinPage, kKitMaxPage, kDeviceVga, kKitMinPage - 1, kKitMaxPage - 1},
        {kKitMinPage - 1, 480, kDeviceEgaHigh, 639, 349},
        {640, kKitMaxPage + 1, kDeviceVga, 639, 479},
        {0, 0, kDeviceHercules, 719, 347},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        kit_serve_page_size(c.width, c.height);
        EXPECT_TRUE(kit_init(c.device));
        EXPECT_EQ(kit_screen_limits().x, c.served_x);
        EXPECT_EQ(kit_screen_limits().y, c.served_y);
        EXPECT_EQ(kit_current_device().colours, kit_device(c.device).colours);
        EXPECT_EQ(kit_page().width * kit_page().height, (c.served_x + 1) * (c.served_y + 1));
    }
    kit_serve_page_size(320, 240);
    FreshContext another;  // the page size served belongs to its context
    EXPECT_EQ(kit_screen_limits().x, 639);
}

TEST_F(KitTest, UnknownDeviceGetsVgaPageAndReportsIt) {
    EXPECT_FALSE(kit_init(12345));
    EXPECT_EQ(kit_screen_limits().x, 639);
    EXPECT_EQ(kit_screen_limits().y, 479);
    EXPECT_EQ(kit_query_error(), kKitErrorDevice);
    EXPECT_EQ(kit_query_error(), 0);  // cleared by the query
}

TEST_F(KitTest, TwoColourDeviceMasksColoursAndShowsWhite) {
    kit_init(kDeviceHercules);
    kit_pen_colour(9);
    EXPECT_EQ(kit_current_pen_colour(), 1);
    const KitRgb* palette = kit_palette();
    EXPECT_EQ(palette[1].r, 0xFF);
    EXPECT_EQ(palette[0].g, 0x00);
}

// ---- lines ----------------------------------------------------------------------

TEST_F(KitTest, LinesInEveryOctantHitBothEndsAndStayConnected) {
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {100, 100, 140, 110}, {100, 100, 110, 140}, {100, 100, 90, 140},  {100, 100, 60, 110},
        {100, 100, 60, 90},   {100, 100, 90, 60},   {100, 100, 110, 60},  {100, 100, 140, 90},
        {100, 100, 140, 100}, {100, 100, 100, 140}, {100, 100, 130, 130}, {100, 100, 100, 100},
        {100, 100, 70, 130},  {0, 0, 639, 479},     {639, 0, 0, 479},     {5, 7, 6, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        FreshContext fresh;
        kit_move_to(c.x0, c.y0);
        kit_line_to(c.x1, c.y1);
        EXPECT_EQ(kit_pen_position().x, c.x1);
        EXPECT_EQ(kit_pen_position().y, c.y1);
        PixelSet lit = lit_pixels();
        EXPECT_TRUE(lit.count({c.x0, c.y0}));
        EXPECT_TRUE(lit.count({c.x1, c.y1}));
        int dx = c.x1 - c.x0, dy = c.y1 - c.y0;
        int steps = std::max(std::abs(dx), std::abs(dy));
        EXPECT_EQ(static_cast<int>(lit.size()), steps + 1);
        // One pixel per step of the long axis, each within half a pixel of
        // the true line, so the line has no gaps and no doubled pixels.
        for (auto [x, y] : lit) {
            double distance = steps == 0 ? 0
                              : std::abs(dx) >= std::abs(dy)
                                  ? std::abs(c.y0 + double(dy) * (x - c.x0) / dx - y)
                                  : std::abs(c.x0 + double(dx) * (y - c.y0) / dy - x);
            EXPECT_LE(distance, 0.5) << x << "," << y;
        }
    }
}

TEST_F(KitTest, ClippedLineKeepsTheSamePixelsInside) {
    kit_move_to(3, 2);
    kit_line_to(600, 451);
    PixelSet full = lit_pixels();
    FreshContext fresh;
    KitRect clip = kit_rect(200, 100, 400, 300);
    kit_clip_rect(clip);
    kit_move_to(3, 2);
    kit_line_to(600, 451);
    PixelSet clipped = lit_pixels();
    PixelSet expected;
    for (auto [x, y] : full)
        if (x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2) expected.insert({x, y});
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(clipped, expected);
}

TEST_F(KitTest, CoordinatesBeyondSixteenBitsAreClippedNotWrapped) {
    struct Case {
        int x0, y0, x1, y1;
        int row;  // the page row the line must fill from x = 0 to 639
    };
    const Case cases[] = {
        {-100000, 240, 100000, 240, 240},
        {100, 50, 70000, 50, -1},            // wrapped, 70000 would land on 4464
        {-2000000000, 10, 2000000000, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x1);
        FreshContext fresh;
        kit_move_to(c.x0, c.y0);
        kit_line_to(c.x1, c.y1);
        int from = c.row >= 0 ? 0 : c.x0;
        int y = c.row >= 0 ? c.row : c.y0;
        for (int x = from; x <= 639; ++x) ASSERT_NE(kit_pixel(x, y), 0) << x;
        EXPECT_EQ(static_cast<int>(lit_pixels().size()), 640 - from);
    }
}

// End points so far off that a step times the minor delta passes 64 bits:
// the pixels on the page are still round(i * delta / n), halves rounded up.
TEST_F(KitTest, FarOffSlopedLinesKeepTheirExactPixels) {
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {-2000000000, -1500000000, 2000000000, 1500000239},  // rising, x the long axis
        {2100000000, 2000000000, -2100000000, -1999999521},  // drawn right to left
        {-1999999999, 2000000000, 1999999999, -1999999521},  // falling
        {320, -2000000000, 321, 2000000000},                 // y the long axis, a tie at y = 0
        {340, 2000000001, 300, -2000000000},
    };
    __extension__ using Wide = __int128;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        FreshContext fresh;
        kit_move_to(c.x0, c.y0);
        kit_line_to(c.x1, c.y1);
        const long long dx = static_cast<long long>(c.x1) - c.x0, dy = static_cast<long long>(c.y1) - c.y0;
        const bool x_major = std::llabs(dx) >= std::llabs(dy);
        const long long n = std::max(std::llabs(dx), std::llabs(dy));
        const long long major0 = x_major ? c.x0 : c.y0, minor0 = x_major ? c.y0 : c.x0;
        const long long delta = x_major ? dy : dx, size = x_major ? 640 : 480;
        PixelSet expected;
        for (long long major = 0; major < size; ++major) {
            const long long i = std::llabs(major - major0);
            const Wide a = Wide{2} * i * delta + n, b = Wide{2} * n;
            const long long minor = minor0 + static_cast<long long>(a / b - (a % b < 0 ? 1 : 0));
            const long long x = x_major ? major : minor, y = x_major ? minor : major;
            if (x >= 0 && x < 640 && y >= 0 && y < 480) expected.insert({static_cast<int>(x), static_cast<int>(y)});
        }
        EXPECT_GT(expected.size(), 100u);
        EXPECT_EQ(lit_pixels(), expected);
    }
}

// A dashed line draws 8 pixels and leaves 4, over and over, counted along
// its longer axis from the pen whichever way it runs; the end point cuts the
// last dash. A solid line has no gaps.
TEST_F(KitTest, DashedLinesDrawEightPixelsAndLeaveFour) {
    const struct {
        int x0, y0, x1, y1;
    } cases[] = {
        {10, 10, 109, 10},    // rightward
        {109, 30, 10, 30},    // leftward
        {30, 400, 30, 301},   // downward
        {200, 100, 299, 160}, // steep in x
        {400, 300, 360, 100}, // steep in y
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
        kit_erase_rect(kit_rect(0, 0, 639, 479));
        kit_line_style(kKitDashed);
        kit_move_to(c.x0, c.y0);
        kit_line_to(c.x1, c.y1);
        // Which steps along the longer axis got a pixel (anywhere across it).
        const bool x_major = std::abs(c.x1 - c.x0) >= std::abs(c.y1 - c.y0);
        const int from = x_major ? c.x0 : c.y0, to = x_major ? c.x1 : c.y1;
        const int step = to >= from ? 1 : -1;
        std::string drawn;
        for (int major = from; major != to + step; major += step) {
            bool lit = false;
            for (int across = 0; across < 640 && !lit; ++across)
                lit = (x_major ? kit_pixel(major, across) : kit_pixel(across, major)) != 0;
            drawn += lit ? '#' : '.';
        }
        std::string dashes;
        while (dashes.size() < drawn.size()) dashes += "########....";
        dashes.resize(drawn.size());
        EXPECT_EQ(drawn, dashes);
    }
    kit_erase_rect(kit_rect(0, 0, 639, 479));
    kit_line_style(kKitSolid);
    kit_move_to(10, 20);
    kit_line_to(109, 20);
    for (int x = 10; x <= 109; ++x) EXPECT_NE(kit_pixel(x, 20), 0);
}

// ---- exclusive-or, frames, rectangles -------------------------------------------------

void xor_drawing() {
    kit_transfer_mode(kKitXor);
    kit_pen_colour(14);
    kit_move_to(10, 10);
    kit_line_to(300, 200);
    kit_line_to(20, 400);
    kit_frame_rect(kit_rect(50, 60, 250, 160));
    kit_frame_rect(kit_rect(70, 70, 70, 90));   // no width
    kit_frame_rect(kit_rect(80, 80, 120, 80));  // no height
    kit_move_to(100, 300);
    kit_draw_string("Rubber box");
}

TEST_F(KitTest, ExclusiveOrDrawnTwiceRestoresThePage) {
    kit_pen_colour(3);
    kit_erase_rect(kit_rect(0, 0, 639, 479));
    kit_frame_rect(kit_rect(0, 0, 639, 441));
    kit_move_to(0, 0);
    kit_line_to(639, 441);
    Pixels before = snapshot();
    xor_drawing();
    EXPECT_NE(snapshot(), before);
    xor_drawing();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(KitTest, RectanglesAreOrderedAndCentred) {
    KitRect r = kit_rect(30, 40, 10, 5);
    EXPECT_EQ(r.x1, 10);
    EXPECT_EQ(r.y1, 5);
    EXPECT_EQ(r.x2, 30);
    EXPECT_EQ(r.y2, 40);
    KitRect marker = kit_centred_rect(100, 100, 6, 5);  // a size-5 marker on 640 x 480
    EXPECT_EQ(marker.x1, 97);
    EXPECT_EQ(marker.x2, 102);
    EXPECT_EQ(marker.y1, 98);
    EXPECT_EQ(marker.y2, 102);
    KitRect copy = kit_copy_rect(marker);
    EXPECT_EQ(copy.x1, marker.x1);
    EXPECT_EQ(copy.y2, marker.y2);
}

TEST_F(KitTest, FrameOutlinesAndEraseFillsInsideTheClip) {
    struct Case {
        int mode;
        KitRect rect;
        size_t pixels;
    };
    const Case cases[] = {
        {kKitReplace, kit_rect(10, 20, 19, 29), 36},  // 10 x 10 outline
        {kKitXor, kit_rect(10, 20, 19, 29), 36},      // every corner flipped once
        {kKitXor, kit_rect(10, 20, 10, 29), 10},      // no width: one column
        {kKitXor, kit_rect(10, 20, 19, 20), 10},      // no height: one row
        {kKitXor, kit_rect(10, 20, 10, 20), 1},
    };
    for (const Case& c : cases) {
        FreshContext fresh;
        kit_transfer_mode(c.mode);
        kit_frame_rect(c.rect);
        PixelSet lit = lit_pixels();
        EXPECT_EQ(lit.size(), c.pixels);
        EXPECT_TRUE(lit.count({c.rect.x1, c.rect.y1}) && lit.count({c.rect.x2, c.rect.y2}) &&
                    lit.count({c.rect.x1, c.rect.y2}) && lit.count({c.rect.x2, c.rect.y1}));
    }
    FreshContext fresh;
    kit_frame_rect(kit_rect(10, 20, 19, 29));
    EXPECT_EQ(kit_pixel(15, 25), 0);

    kit_pen_colour(4);
    kit_move_to(0, 50);
    kit_line_to(100, 50);
    kit_clip_rect(kit_rect(0, 0, 49, 479));
    kit_erase_rect(kit_rect(0, 0, 639, 479));
    EXPECT_EQ(kit_pixel(30, 50), 0);
    EXPECT_EQ(kit_pixel(60, 50), 4);  // outside the clip, untouched
}

// ---- strings and message rows -----------------------------------------------------------

TEST_F(KitTest, StringIsTheFontsGlyphsAtThePen) {
    KitFontMetrics m = kit_font_metrics();
    KitFont font = kit_font_for_cell(8, 19);
    kit_pen_colour(12);
    kit_move_to(40, 100);
    kit_draw_string("Ag");
    EXPECT_EQ(kit_pen_position().x, 40 + 2 * m.width);
    for (int i = 0; i < 2; ++i)
        for (int row = 0; row < m.height; ++row)
            for (int column = 0; column < m.width; ++column) {
                int x = 40 + i * m.width + column, y = 100 - m.descent + m.height - 1 - row;
                EXPECT_EQ(kit_pixel(x, y), font.lit("Ag"[i], column, row) ? 12 : 0) << x << "," << y;
            }
}

TEST_F(KitTest, InvertedTextPaintsTheCellInThePenColour) {
    kit_pen_colour(15);
    kit_text_transfer_mode(kKitInvertedText);
    kit_move_to(40, 100);
    kit_draw_string(" ");
    KitFontMetrics m = kit_font_metrics();
    for (int row = 0; row < m.height; ++row)
        for (int column = 0; column < m.width; ++column)
            EXPECT_EQ(kit_pixel(40 + column, 100 - m.descent + row), 15);
}

TEST_F(KitTest, StringsAreCutAt255Characters) {
    std::string text(300, 'x');
    kit_move_to(0, 100);
    kit_draw_string(text);
    EXPECT_EQ(kit_pen_position().x, 255 * kit_font_metrics().width);
    EXPECT_EQ(kit_query_error(), kKitErrorString);
}

// A message written at a message row's pen position lies within that row,
// on every screen size.
TEST_F(KitTest, MessagesStayInsideTheirRowOnEveryDevice) {
    for (int code : {6, 4, 560, 528, 562, 8, 128, 64, 65, 533, 535}) {
        for (int row = 1; row <= 2; ++row) {
            SCOPED_TRACE(testing::Message() << "device " << code << " row " << row);
            kit_init(code);
            KitLimits limits = kit_screen_limits();
            int cell_width = (limits.x + 3) / 80, cell_height = (limits.y + 3) / 25;
            int y = cell_height * (1 - row) + limits.y - cell_height / 2 - 3;
            kit_text_transfer_mode(kKitInvertedText);  // lights the whole cell
            kit_move_to(10 * cell_width, y);
            kit_draw_string("Wg");
            int top = limits.y - (row - 1) * cell_height, bottom = top - cell_height + 1;
            PixelSet lit = lit_pixels();
            ASSERT_FALSE(lit.empty());
            for (auto [px, py] : lit) ASSERT_TRUE(py >= bottom && py <= top) << px << "," << py;
            EXPECT_EQ(kit_text_row(row).text.substr(10, 2), "Wg");
        }
    }
}

TEST_F(KitTest, MessageRowsKeepTheirTextUntilErased) {
    // 640 x 480: rows of 19 pixels, row 1 from y 461 to 479, row 2 below it.
    kit_move_to(8 * 3, 467);
    kit_draw_string("Zoom");
    kit_text_transfer_mode(kKitInvertedText);
    kit_move_to(8 * 5, 448);
    kit_draw_string("OK");
    kit_move_to(8 * 5, 200);  // in the drawing area: no message
    kit_draw_string("label");
    EXPECT_EQ(kit_text_row(1).text.substr(0, 10), "   Zoom   ");
    EXPECT_EQ(kit_text_row(2).text.substr(0, 8), "     OK ");
    EXPECT_EQ(kit_text_row(2).highlighted[5], 1);
    EXPECT_EQ(kit_text_row(1).highlighted[3], 0);
    EXPECT_EQ(kit_text_row(1).text.find("label"), std::string::npos);
    EXPECT_EQ(kit_text_row(2).text.find("label"), std::string::npos);

    kit_erase_rect(kit_rect(0, 461, 639, 479));
    EXPECT_EQ(kit_text_row(1).text, std::string(80, ' '));
    EXPECT_EQ(kit_text_row(2).text.substr(5, 2), "OK");
}

TEST_F(KitTest, UnseenDrawingMovesThePenAndKeepsTheMessagesButNotThePixels) {
    kit_move_to(5, 5);
    kit_line_to(50, 60);
    const Pixels drawn = snapshot();
    kit_draw_unseen(true);
    const uint64_t version = kit_page_version();
    kit_line_to(300, 20);
    EXPECT_EQ(kit_pen_position().x, 300);
    EXPECT_EQ(kit_pen_position().y, 20);
    kit_frame_rect(kit_rect(100, 100, 200, 200));
    kit_erase_rect(kit_rect(0, 0, 100, 100));
    kit_move_to(8 * 3, 467);
    kit_draw_string("Zoom");
    EXPECT_EQ(kit_pen_position().x, 8 * 7);
    EXPECT_EQ(kit_text_row(1).text.substr(3, 4), "Zoom");
    EXPECT_GT(kit_page_version(), version);
    EXPECT_EQ(snapshot(), drawn);

    kit_draw_unseen(false);
    kit_line_to(100, 467);
    EXPECT_NE(snapshot(), drawn);
}

// ---- the cursor --------------------------------------------------------------------------

TEST_F(KitTest, HidingTheCursorRestoresThePage) {
    kit_pen_colour(2);
    kit_move_to(0, 0);
    kit_line_to(639, 479);
    Pixels before = snapshot();
    kit_cursor_move(320, 240);
    kit_cursor_show();
    EXPECT_NE(snapshot(), before);
    kit_cursor_move(2, 3);  // partly off the page
    kit_cursor_hide();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(KitTest, DrawingGoesUnderTheShownCursor) {
    auto drawing = [] {
        kit_pen_colour(5);
        kit_move_to(300, 200);
        kit_line_to(340, 280);
        kit_erase_rect(kit_rect(310, 230, 330, 250));
        kit_move_to(300, 240);
        kit_draw_string("x");
    };
    drawing();
    Pixels without_cursor = snapshot();
    FreshContext fresh;
    kit_cursor_move(320, 240);
    kit_cursor_show();
    drawing();
    kit_cursor_hide();
    EXPECT_EQ(snapshot(), without_cursor);
}

// ---- files and fonts -----------------------------------------------------------------------

TEST_F(KitTest, ReadFileResultTellsShortFullAndMissing) {
    test::WorkFolder folder("kit-read");
    struct Case {
        const char* name;
        size_t size;  // bytes written, or 0 for no file
        int result;
    };
    const Case cases[] = {
        {"short.bin", 100, 100},
        {"exact.bin", 6000, 0},
        {"long.bin", 7000, 0},
        {"missing.bin", 0, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.size) std::ofstream(c.name, std::ios::binary) << std::string(c.size, 'q');
        std::vector<uint8_t> buffer(6000);
        EXPECT_EQ(kit_read_file(c.name, buffer.data(), 6000), c.result);
    }
}

TEST_F(KitTest, GeneratedFontsLoadAndStayUnderTheBufferSize) {
    for (int number : {8, 14, 16, 19, 48}) {
        SCOPED_TRACE(number);
        std::string path = std::string(RAVO_DATA_DIR) + "/SYSTEM" + std::to_string(number) + ".FNT";
        std::vector<uint8_t> buffer(6000);
        int got = kit_read_file(path, buffer.data(), 6000);
        ASSERT_GT(got, 0);  // shorter than the buffer
        EXPECT_EQ(kit_use_font(buffer.data(), got), 0);
        EXPECT_GE(kit_font_metrics().height, 8);
        // the glyphs are there: an 'H' lights pixels
        kit_erase_rect(kit_rect(0, 0, 639, 479));
        kit_move_to(100, 100);
        kit_draw_string("H");
        EXPECT_FALSE(lit_pixels().empty());
    }
}

// The rows from the top of the cell that a glyph lights, first and last;
// {-1, -1} for a blank glyph.
std::pair<int, int> lit_rows(const KitFont& font, char code) {
    int first = -1, last = -1;
    for (int row = 0; row < font.height; ++row)
        for (int column = 0; column < font.width; ++column)
            if (font.lit(static_cast<uint8_t>(code), column, row)) {
                if (first < 0) first = row;
                last = row;
            }
    return {first, last};
}

// Lower-case letters stand on the capitals' baseline; g, p, q and y are as
// tall as 'o' above it and hang their tails below it, and j hangs below it
// too, in the built-in font of every cell size and in every generated font.
TEST_F(KitTest, LowerCaseTailsHangBelowTheBaseline) {
    std::vector<std::pair<std::string, KitFont>> fonts;
    for (auto [width, height] : {std::pair{8, 8}, {8, 14}, {8, 16}, {8, 19}, {16, 30}, {12, 40}, {16, 41}})
        fonts.emplace_back(std::to_string(width) + "x" + std::to_string(height), kit_font_for_cell(width, height));
    for (int number : {8, 14, 16, 19, 48}) {
        std::string path = std::string(RAVO_DATA_DIR) + "/SYSTEM" + std::to_string(number) + ".FNT";
        std::vector<uint8_t> buffer(6000);
        int got = kit_read_file(path, buffer.data(), 6000);
        ASSERT_GT(got, 0) << path;
        std::optional<KitFont> font = kit_font_parse(buffer.data(), static_cast<size_t>(got));
        ASSERT_TRUE(font) << path;
        fonts.emplace_back("SYSTEM" + std::to_string(number), *font);
    }
    for (const auto& [name, font] : fonts) {
        SCOPED_TRACE(name);
        auto [x_top, baseline] = lit_rows(font, 'o');
        EXPECT_EQ(lit_rows(font, 'H').second, baseline);
        EXPECT_EQ(lit_rows(font, 'n').second, baseline);
        for (char letter : {'g', 'p', 'q', 'y'}) {
            SCOPED_TRACE(letter);
            EXPECT_EQ(lit_rows(font, letter).first, x_top);
            EXPECT_GT(lit_rows(font, letter).second, baseline);
        }
        EXPECT_GT(lit_rows(font, 'j').second, baseline);
        EXPECT_NE(lit_rows(font, 'p'), lit_rows(font, 'P'));
    }
}

// The built-in font fits the character cell of every page, down to the
// smallest a page may have: a string never reaches past its cells, the
// letters keep a blank column after them and stay visible.
TEST_F(KitTest, TheBuiltInFontFitsTheCellOfEveryPage) {
    for (auto [width, height] : {std::pair{1, 3}, {2, 4}, {3, 5}, {4, 8}, {5, 7}, {5, 9}, {6, 8}, {8, 19}, {16, 30}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const KitFont font = kit_font_for_cell(width, height);
        EXPECT_LE(font.width, width);
        EXPECT_LE(font.height, height);
        for (char letter : {'A', 'M', 'W', 'g', '|'}) {
            bool lit = false, last_column = false;
            for (int row = 0; row < font.height; ++row)
                for (int column = 0; column < font.width; ++column) {
                    lit = lit || font.lit(static_cast<uint8_t>(letter), column, row);
                    if (column == font.width - 1)
                        last_column = last_column || font.lit(static_cast<uint8_t>(letter), column, row);
                }
            EXPECT_TRUE(lit) << letter;
            if (width >= 2) {
                EXPECT_FALSE(last_column) << letter;
            }
        }
    }
    // The CGA4 page, 320 x 200: four text columns hold four letters.
    kit_init(4);
    kit_move_to(0, 100);
    kit_draw_string("WWWW");
    for (auto [x, y] : lit_pixels()) EXPECT_LT(x, 4 * 4) << x << "," << y;
}

TEST_F(KitTest, FontBytesRoundTrip) {
    KitFont font = kit_font_for_cell(16, 30);
    std::vector<uint8_t> bytes = kit_font_bytes(font);
    std::optional<KitFont> back = kit_font_parse(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 16);
    EXPECT_EQ(back->height, 30);
    EXPECT_EQ(back->descent, font.descent);
    EXPECT_EQ(back->first, 32);
    EXPECT_EQ(back->count, 95);
    EXPECT_EQ(back->rows, font.rows);
}

TEST_F(KitTest, BadFontBytesKeepThePreviousFont) {
    std::vector<uint8_t> good = kit_font_bytes(kit_font_for_cell(8, 8));
    ASSERT_EQ(kit_use_font(good.data(), static_cast<int>(good.size())), 0);
    auto changed = [&](auto change) {
        std::vector<uint8_t> bad = good;
        change(bad);
        return bad;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"truncated", changed([](auto& b) { b.pop_back(); })},
        {"one byte too many", changed([](auto& b) { b.push_back(0); })},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"other magic", changed([](auto& b) { b[0] = 'X'; })},
        {"zero width", changed([](auto& b) { b[4] = 0; })},
        {"descent below the cell", changed([](auto& b) { b[6] = b[5]; })},
        {"glyphs past code 255", changed([](auto& b) { b[7] = 200; })},
        {"text file", {'h', 'e', 'l', 'l', 'o', '\n'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit_use_font(c.bytes.data(), static_cast<int>(c.bytes.size())), kKitFontInvalid);
        EXPECT_EQ(kit_query_error(), kKitErrorFont);
        EXPECT_EQ(kit_font_metrics().height, 8);
    }
}

// ---- print screen --------------------------------------------------------------------------

TEST_F(KitTest, PrintScreenTakesTheFirstFreeNameAndWritesThePage) {
    test::WorkFolder folder("kit-print");
    std::ofstream("ravo0001.png") << "not mine";
    std::ofstream("RAVO0002.PNG") << "not mine either";
    kit_pen_colour(14);
    kit_move_to(0, 0);
    kit_line_to(639, 0);
    kit_cursor_move(320, 240);
    kit_cursor_show();
    EXPECT_EQ(kit_print_screen(), 0);
    EXPECT_EQ(kit_last_print_file(), "ravo0003.png");
    std::ifstream mine("ravo0001.png");
    std::string text;
    std::getline(mine, text);
    EXPECT_EQ(text, "not mine");
    test::PngRead png = test::png_read("ravo0003.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 480);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.at(5, 479), 14);  // the bottom row
    EXPECT_EQ(png.at(320, 240), 0);  // no cursor in the printout
    ASSERT_GE(png.palette.size(), 15u);
    EXPECT_EQ(png.palette[14], (std::array<uint8_t, 3>{0xFF, 0xFF, 0x55}));
    EXPECT_FALSE(std::filesystem::exists("ravo0003.png.part"));
    EXPECT_EQ(kit_print_screen(), 0);
    EXPECT_EQ(kit_last_print_file(), "ravo0004.png");
}

TEST_F(KitTest, PrintScreenFailureSetsBit0x100) {
    test::WorkFolder folder("kit-print-fail");
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    std::filesystem::remove(folder / "gone");  // the current directory no longer exists
    int result = kit_print_screen();
    std::filesystem::current_path(folder.path());
    EXPECT_NE(result & kKitPrintFailed, 0);
    EXPECT_EQ(kit_query_error(), kKitErrorPrint);
}

// ---- display page and pointer ---------------------------------------------------------------

TEST_F(KitTest, SelectDisplayAndVersionFollowChanges) {
    EXPECT_FALSE(kit_graphics_shown());
    kit_select_display(kKitGraphicsPage);
    EXPECT_TRUE(kit_graphics_shown());
    uint64_t version = kit_page_version();
    kit_move_to(1, 1);  // moving the pen draws nothing
    EXPECT_EQ(kit_page_version(), version);
    kit_line_to(5, 5);
    EXPECT_GT(kit_page_version(), version);
    kit_select_display(kKitTextPage);
    EXPECT_FALSE(kit_graphics_shown());
}

}  // namespace
}  // namespace ravo
