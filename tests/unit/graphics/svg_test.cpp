// The SVG drawing as an output of the draw pass: every vertex of its lines
// lies on a pixel the screen drew (the page's pixels, y downward), its page
// is the screen's size, its texts are escaped UTF-8, and a file that cannot
// be created is reported and leaves nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "graphics/svg.h"
#include "graphics_fixture.h"

namespace ravo {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SvgText, EscapesTheXmlSpecialsAndWritesTheCodePageAsUtf8) {
    const struct {
        std::string cp437, svg;
    } cases[] = {
        {"P-101", "P-101"},
        {"a<b>&c", "a&lt;b&gt;&amp;c"},
        {"\"x\" 'y'", "&quot;x&quot; &apos;y&apos;"},
        {"\x82t\xE9", "\xC3\xA9t\xCE\x98"},  // e acute, t, Theta
        {std::string("\x01 \x00", 3), "\xE2\x98\xBA  "},  // a face; NUL as a blank
    };
    for (const auto& c : cases) EXPECT_EQ(svg_text(c.cp437), c.svg) << c.cp437;
}

TEST(SvgColour, LightColoursAreDarkenedForTheWhitePage) {
    EXPECT_EQ(svg_colour(15), "#000000");  // white
    EXPECT_EQ(svg_colour(0), "#FFFFFF");   // the background
    EXPECT_EQ(svg_colour(4), "#AA0000");   // the screen's own red
    for (int light : {7, 10, 11, 12, 13, 14}) {
        const std::string c(svg_colour(light));
        int sum = 0;
        for (int i = 1; i < 7; i += 2) sum += std::stoi(c.substr(i, 2), nullptr, 16);
        EXPECT_LT(sum, 3 * 0xAA) << "colour " << light << " " << c;
    }
}

class SvgDrawing : public test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        import(std::string(test::kHeader) +
               "FROM      10  0  0  0  P6  CS  L1\n"
               "TO        20  10\n"
               "TO        30  *  6\n"
               "TO        40  *  *  -8\n");
    }
    // The drawing of the graphic command's first picture; `page` keeps the
    // screen's.
    std::string drawing() {
        EXPECT_TRUE(svg_open("plan.svg"));
        EXPECT_TRUE(show_drawing());
        page = page_copy();
        svg_close();
        return slurp("plan.svg");
    }
    std::vector<uint8_t> page;
};

// The pipes, drawn in replace mode and 3 pixels wide: each vertex of their
// path is a pixel the screen drew. (The symbols are drawn in exclusive-or,
// where the pixel two strokes share flips back.)
TEST_F(SvgDrawing, EveryPipeVertexLiesOnAPixelTheScreenDrew) {
    select_adapter(kDeviceVga, 16);
    const std::string svg = drawing();
    const KitPage p = kit_page();
    ASSERT_EQ(p.width, 640);
    EXPECT_NE(svg.find("width=\"640\" height=\"480\""), std::string::npos);
    std::smatch pipes;
    ASSERT_TRUE(std::regex_search(svg, pipes, std::regex("<path d=\"([^\"]*)\"[^>]*stroke-width=\"3\"")));
    const std::string d = pipes[1];
    const std::regex vertex("[ML](-?[0-9.]+) (-?[0-9.]+)");
    int vertices = 0;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), vertex); it != std::sregex_iterator(); ++it) {
        // A vertex stands at the centre of its pixel, rows counted downward.
        const int x = static_cast<int>(std::floor(std::stod((*it)[1]))), row = static_cast<int>(std::floor(std::stod((*it)[2])));
        ASSERT_GE(x, 0);
        ASSERT_GE(row, 0);
        EXPECT_NE(page[static_cast<size_t>(row) * p.width + x], 0) << "vertex at " << x << ", " << row;
        ++vertices;
    }
    EXPECT_GE(vertices, 4);  // the three pipes
    EXPECT_TRUE(boxes->empty());
    ASSERT_TRUE(graphics_active());
    leave_graphics();
}

// A point mark is the screen's marker square: its outline runs through the
// pixels the screen's marker drew, not a pixel wider or taller. Only the
// markers are drawn, so the pixels beside each outline stay dark.
TEST_F(SvgDrawing, PointMarksOutlineThePixelsOfTheScreensMarkers) {
    select_adapter(kDeviceVga, 16);
    GraphicSettings g = graphic_settings();
    for (int item : {kItemPipes, kItemNames, kItemAxis, kItemDimensions}) g.set_item_shown(item, 0);
    const std::string svg = drawing();
    const KitPage p = kit_page();
    // The pixels of the outline grown by `k` (shrunk for k < 0) that are lit, of all.
    struct Ring {
        int lit = 0, all = 0;
    };
    auto ring = [&](int left, int top, int right, int bottom, int k) {
        Ring r;
        for (int row = top - k; row <= bottom + k; ++row)
            for (int x = left - k; x <= right + k; ++x) {
                if (row != top - k && row != bottom + k && x != left - k && x != right + k) continue;
                ++r.all;
                r.lit += page[static_cast<size_t>(row) * p.width + x] != 0;
            }
        return r;
    };
    const std::regex mark("<rect x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9]+)\" height=\"([0-9]+)\" stroke=");
    int marks = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), mark); it != std::sregex_iterator(); ++it) {
        // The outline's edges stand at the centres of their pixels.
        const int left = static_cast<int>(std::floor(std::stod((*it)[1])));
        const int top = static_cast<int>(std::floor(std::stod((*it)[2])));
        const int right = left + std::stoi((*it)[3]), bottom = top + std::stoi((*it)[4]);
        SCOPED_TRACE(::testing::Message() << "mark " << left << "," << top << " to " << right << "," << bottom);
        ASSERT_GE(left, 1);
        ASSERT_GE(top, 1);
        ASSERT_LT(right + 1, p.width);
        ASSERT_LT(bottom + 1, p.height);
        const Ring outline = ring(left, top, right, bottom, 0);
        EXPECT_EQ(outline.lit, outline.all);
        EXPECT_EQ(ring(left, top, right, bottom, 1).lit, 0);
        if (right - left >= 2 && bottom - top >= 2) {
            EXPECT_EQ(ring(left, top, right, bottom, -1).lit, 0);
        }
        ++marks;
    }
    EXPECT_EQ(marks, 4);
    leave_graphics();
}

TEST_F(SvgDrawing, ThePageIsTheServedSize) {
    kit_serve_page_size(1000, 300);
    select_adapter(kDeviceVga, 16);
    const std::string svg = drawing();
    EXPECT_NE(svg.find("width=\"1000\" height=\"300\" viewBox=\"0 0 1000 300\""), std::string::npos);
    leave_graphics();
    kit_serve_page_size(0, 0);
}

TEST_F(SvgDrawing, AFileThatCannotBeCreatedIsReportedAndNothingIsLeft) {
    select_adapter(kDeviceVga, 16);
    std::filesystem::create_directory("plan.svg");
    EXPECT_FALSE(svg_open("plan.svg"));
    EXPECT_FALSE(svg_is_open());
    ASSERT_EQ(boxes->texts().size(), 1u);
    EXPECT_EQ(boxes->texts()[0], std::string(msg_text(15500)) + " plan.svg (is a folder)");
    EXPECT_TRUE(std::filesystem::is_directory("plan.svg"));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file() && e.path().string().find("plan.svg") != std::string::npos;
    EXPECT_EQ(files, 0);
}

}  // namespace
}  // namespace ravo
