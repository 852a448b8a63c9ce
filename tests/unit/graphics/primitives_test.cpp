// The screen primitives: lines with a width, markers, texts, the rubber box
// and the outputs they feed.
#include <vector>

#include "graphics_fixture.h"

namespace ravo::test {
namespace {

class PrimitivesTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        enter_vga();
        // One view unit per pixel: view (x, y) is pixel (x, y).
        GraphicSettings g = graphic_settings();
        for (int i = 0; i < 2; ++i) g.set_real(grec::kWindow, i, 0.0f);
        g.set_real(grec::kUnitsPerPixel, 0, 1.0f);
        g.set_real(grec::kUnitsPerPixel, 1, 1.0f);
        clear_screen(-1);
        set_drawing_colour(15);
    }
};

TEST_F(PrimitivesTest, LineWidthThreeCoversTheNeighbourhoodOfTheThinLine) {
    struct Case {
        int width;
        int covered;  // pixels lit around one point of a horizontal line
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        clear_screen(-1);
        set_line_width(c.width);
        move({100, 100});
        line({200, 100});
        // A column through the middle of the line: 1, 2 or 3 pixels.
        EXPECT_EQ(count_colour(15, 150, 95, 150, 105), c.covered) << c.width;
    }
    // Width 3 lights the whole 3 x 3 square around every pixel of the line.
    EXPECT_EQ(count_colour(15, 99, 99, 201, 101), 103 * 3);
    set_line_width(9);
    EXPECT_EQ(line_width(), 3);
}

TEST_F(PrimitivesTest, AMarkerOfSizeFiveIsSixWideAndFiveHighOnVga) {
    graphic_settings().set_marker_size(5.0f);
    marker({300, 200});
    // Outline only: the frame's pixels from x 297 to 302 and y 198 to 202.
    EXPECT_EQ(count_colour(15, 290, 190, 310, 210), 2 * 6 + 2 * 3);
    EXPECT_EQ(kit_pixel(297, 198), 15);
    EXPECT_EQ(kit_pixel(302, 202), 15);
    EXPECT_EQ(kit_pixel(303, 202), 0);
    EXPECT_EQ(kit_pixel(300, 200), 0);
}

TEST_F(PrimitivesTest, ARubberBoxDrawnTwiceLeavesThePageAsItWas) {
    move({50, 50});
    line({400, 300});
    const std::vector<uint8_t> before = page_copy();
    rubber_box(kRubberShow, {100, 100}, {300, 250});
    EXPECT_TRUE(rubber_box_shown());
    EXPECT_NE(page_copy(), before);
    rubber_box(kRubberShow, {120, 100}, {300, 260});  // removes the first box
    rubber_box(kRubberRemove, {}, {});
    EXPECT_FALSE(rubber_box_shown());
    EXPECT_EQ(page_copy(), before);
    // A box without height is a single line, and goes the same way.
    rubber_box(kRubberShow, {100, 100}, {300, 100});
    EXPECT_EQ(count_colour(14, 100, 100, 300, 100) + count_colour(14 ^ 15, 100, 100, 300, 100), 201);
    rubber_box(kRubberRemove, {}, {});
    EXPECT_EQ(page_copy(), before);
}

TEST_F(PrimitivesTest, MovesAndLinesKeepThePenInViewUnits) {
    move({10, 20});
    move_relative({5, 5});
    EXPECT_EQ(pen_position().x, 15.0f);
    line_relative({10, 0});
    EXPECT_EQ(pen_position().x, 25.0f);
    EXPECT_EQ(kit_pixel(20, 25), 15);
    dashed_line({25, 125});
    const int lit = count_colour(15, 25, 26, 25, 125);
    EXPECT_GT(lit, 20);
    EXPECT_LT(lit, 100);  // dashed: gaps along it
}

TEST_F(PrimitivesTest, PointsOfTheModelAreProjectedBeforeTheyAreReached) {
    choose_preset(3);  // a Y-up model seen from above: view y = -Z
    const vec2 start = move_to_point({100, 7, -50});
    EXPECT_EQ(start.x, 100.0f);
    EXPECT_EQ(start.y, 50.0f);
    const vec2 end = line_to_point({200, -3, -50});
    EXPECT_EQ(end.x, 200.0f);
    EXPECT_EQ(count_colour(15, 100, 50, 200, 50), 101);
    EXPECT_EQ(pen_position().x, 200.0f);
}

TEST_F(PrimitivesTest, TextStandsHalfAColumnRightOfItsPoint) {
    GraphicSettings g = graphic_settings();
    g.set_real(grec::kTextCell, 0, 16.0f);
    g.set_real(grec::kTextCell, 1, 10.0f);
    text_at({100, 100}, "X");
    EXPECT_EQ(count_colour(15, 90, 80, 107, 130), 0);
    EXPECT_GT(count_colour(15, 108, 90, 130, 130), 0);
}

// An output that writes down what it is handed.
class Recorder : public DrawOutput {
public:
    OutputKind kind() const override { return OutputKind::Svg; }
    void move_to_point(const ModelSpot& s) override { step('M', int(s.model.x)); }
    void line_to_point(const ModelSpot& s) override { step('L', int(s.model.x)); }
    void line_relative(vec2 d) override { step('l', int(d.x)); }
    void line_width(int n) override { step('W', n); }
    std::vector<std::string> steps;

private:
    void step(char what, int n) {
        std::string text(1, what);
        text += std::to_string(n);
        steps.push_back(text);
    }
};

TEST_F(PrimitivesTest, TheFanOutHandsEveryStepToTheActiveOutputsOnly) {
    Recorder r;
    fan_move_to_spot({{3, 0, 0}, {10, 10}});
    output_add(&r);
    EXPECT_TRUE(output_active(OutputKind::Svg));
    EXPECT_FALSE(output_active(OutputKind::Ekm));
    fan_line_width(2, 10);
    fan_line_to_spot({{7, 0, 0}, {50, 10}});
    fan_dashed_line_to_spot({{9, 0, 0}, {90, 10}});
    fan_line_relative({4, 0});
    output_remove(&r);
    fan_line_to_spot({{11, 0, 0}, {120, 10}});
    EXPECT_EQ(r.steps, (std::vector<std::string>{"W10", "L7", "L9", "l4"}));
    EXPECT_EQ(kit_pixel(30, 10), 15);  // the screen is drawn all the same
}

}  // namespace
}  // namespace ravo::test
