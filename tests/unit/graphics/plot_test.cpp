// The drawing tables, the fit and the draw pass, seen through the steps an
// output receives and the pixels of the page.
#include <cmath>
#include <limits>
#include <vector>

#include "graphics_fixture.h"

namespace ravo::test {
namespace {

// An output that writes down what it is handed, as one word a step.
class Recorder : public DrawOutput {
public:
    // The kind is chosen by each test because the draw pass treats outputs differently: with a
    // valve in the run, an Hpgl and an Ekm recorder receive different lines.
    explicit Recorder(OutputKind k) : kind_(k) {}
    OutputKind kind() const override { return kind_; }
    // Steps keep the model coordinates of a spot, not its view position, so the expected texts do
    // not depend on the preset or the fitted window.
    void move_to_point(const ModelSpot& s) override { add("M", s.model); }
    void line_to_point(const ModelSpot& s) override { add("L", s.model); }
    void dashed_line_to_point(const ModelSpot& s) override { add("D", s.model); }
    // The vertices go into their own list in arcs, while the step itself names just the far node,
    // where the arc ends.
    void bend_arc(const BendArc& arc) override {
        arcs.push_back(std::vector<vec3>());
        for (const ModelSpot& v : arc.vertices) arcs.back().push_back(v.model);
        add("A", arc.far_node);
    }
    void point_mark(const ModelSpot& s, float) override { add("P", s.model); }
    void name_label(const NameLabel& n) override { names.emplace_back(n.text); }
    // Colour and shown flag are dropped; what is left is the order in which the pass opens its
    // layers.
    void layer(int category, int, bool) override { layers.push_back(category); }
    // Each fit overwrites the one before, so a test reads the result of the latest
    // fit_to_drawn_range().
    void set_view(const ViewFit& f) override { fit = f; }

    // Picks steps by their leading letter and keeps their order, so index 1 of "L" is the second
    // solid line drawn.
    std::vector<std::string> steps_of(const std::string& kind) const {
        std::vector<std::string> out;
        for (const std::string& s : steps)
            if (s.starts_with(kind)) out.push_back(s);
        return out;
    }
    std::vector<std::string> steps, names;
    std::vector<std::vector<vec3>> arcs;
    std::vector<int> layers;
    ViewFit fit;

private:
    // %g drops trailing zeros, which is why (10, 0, 0) after a line step reads "L10,0,0". Values
    // are rounded to six significant digits.
    void add(const char* what, const vec3& p) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%g,%g,%g", what, p.x, p.y, p.z);
        steps.emplace_back(text);
    }
    OutputKind kind_;
};

class PlotTest : public GraphicsTest {
protected:
    // Runs the whole path from tables to strokes. The tables come first, and the output is added
    // before the fit so that it also receives set_view(). It is removed at the end because it is a
    // local of the test. A failed assertion in here leaves this helper only, and the test body
    // goes on.
    void draw(DrawOutput& out) {
        ASSERT_EQ(build_tables(), 0);
        output_add(&out);
        enter_vga();
        fit_to_drawn_range();
        draw_pass();
        output_remove(&out);
    }
    // Goes from the line to its k-th attached row, counted from 0, and from the slot number kept
    // there to the orientation table. The table must have been built by build_tables() before.
    static const OrientationSlot& slot_of(int line, int k) {
        const int row = LineRow(db_ptr(line_row(line))).attached(k);
        return orientation_table()[static_cast<size_t>(AttachedRow(db_ptr(row)).slot())];
    }
};

TEST_F(PlotTest, BendArcsTakeOneSegmentPerFiveDegreesOfHalfAngleAndAtLeastSix) {
    struct Case {
        double degrees;
        int segments;
    };
    // A bend of 90 degrees has a half angle of 45, and 45 / 5 = 9 segments; for 135 degrees 67.5 /
    // 5 = 13.5 becomes 14. 60 degrees gives exactly 6, while 30 and 10 would give 3 and 1 and are
    // raised to 6.
    for (const Case c : {Case{90, 9}, Case{30, 6}, Case{135, 14}, Case{60, 6}, Case{10, 6}}) {
        const double half = c.degrees / 2 * M_PI / 180;
        // The first argument is half the chord between the bend's ends, which is radius x sin(half
        // angle).
        EXPECT_EQ(bend_arc_segments(2.0 * std::sin(half), 2.0), c.segments) << c.degrees;
        // The vertices of such a bend of radius 2 about the origin.
        const vec3 n{2, 0, 0};
        // The far end lies at the full bend angle from n, on the same circle about the origin.
        const vec3 f{static_cast<float>(2 * std::cos(2 * half)), static_cast<float>(2 * std::sin(2 * half)), 0};
        const std::vector<vec3> v = bend_arc_vertices(n, f, {0, 0, 0}, 2.0);
        // There are as many vertices as segments, not one more: each vertex ends a segment, so the
        // start n is not counted.
        ASSERT_EQ(static_cast<int>(v.size()), c.segments) << c.degrees;
        // Compared exactly, without a tolerance: the last vertex has to be the far end itself, so
        // that the pipe after the bend joins without a gap.
        EXPECT_EQ(v.back().x, f.x);
        EXPECT_EQ(v.back().y, f.y);
        for (const vec3& p : v) EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-5) << c.degrees;
    }
    // A half chord longer than the radius counts as a half bend of 90 degrees.
    EXPECT_EQ(bend_arc_segments(5.0, 2.0), 18);
}

TEST_F(PlotTest, ARunWithoutCornersGivesEverySymbolTheDiagonal) {
    import(std::string(kHeader) + "FROM      10  0  0  0  P6  CS  L1\nTO        20  10\nTO        30  10\n"
                                  "WEIGHT    20  *  120\nRIGID     30\n");
    ASSERT_EQ(build_tables(), 0);
    // Lines count from 1 with the FROM line, so 2 and 3 are points 20 and 30, which carry the
    // weight and the rigid. 0.57735 is 1 / sqrt(3), the unit vector with three equal parts.
    for (int line : {2, 3}) {
        const OrientationSlot& s = slot_of(line, 0);
        EXPECT_FLOAT_EQ(s.vector.x, 0.57735f) << line;
        EXPECT_FLOAT_EQ(s.vector.y, 0.57735f) << line;
        EXPECT_FLOAT_EQ(s.vector.z, 0.57735f) << line;
    }
    // Each line's pipe direction runs along the run.
    EXPECT_FLOAT_EQ(point_table()[2].direction.x, 1.0f);
    EXPECT_FLOAT_EQ(point_table()[3].direction.x, 1.0f);
}

TEST_F(PlotTest, ACornerGivesTheSymbolsBehindItTheDirectionOfTheLegBefore) {
    import(std::string(kHeader) + "FROM      10  0  0  0  P6  CS  L1\nTO        20  10\nTO        30  *  10\n"
                                  "WEIGHT    30  *  120\nWEIGHT    10  *  120\n");
    ASSERT_EQ(build_tables(), 0);
    // Coordinates in the text are offsets from the point before, so 20 is at (10, 0, 0) and 30 at
    // (10, 10, 0). From the corner at 20 the first leg points back along -x, and point 30 is 10
    // away from that corner.
    const OrientationSlot& end = slot_of(3, 0);
    EXPECT_FLOAT_EQ(end.vector.x, -1.0f);
    EXPECT_FLOAT_EQ(end.vector.y, 0.0f);
    EXPECT_FLOAT_EQ(end.distance, 10.0f);
    // Point 10 lies before the corner, so it takes the direction of the leg after it, 20 to 30,
    // which is +y.
    const OrientationSlot& start = slot_of(1, 0);
    EXPECT_FLOAT_EQ(start.vector.y, 1.0f);
    EXPECT_FLOAT_EQ(start.distance, 0.0f);  // measured from the corner itself
}

TEST_F(PlotTest, ABranchTakesItsCornerFromTheLinesNamingItsStartPoint) {
    import(std::string(kHeader) + "FROM      10  0  0  0  P6  CS  L1\nTO        20  10\nTO        30  10\n"
                                  "FROM      20\nTO        40  *  10\nWEIGHT    40  *  120\n");
    ASSERT_EQ(build_tables(), 0);
    // The branch 20-40 meets the header 10-20-30 at 20: its last
    // neighbour there, 30, gives the direction.
    const OrientationSlot& s = slot_of(5, 0);
    // Point 30 lies in +x from 20, and the distance of 10 is the length of the branch from 20 to
    // 40.
    EXPECT_FLOAT_EQ(s.vector.x, 1.0f);
    EXPECT_FLOAT_EQ(s.vector.y, 0.0f);
    EXPECT_FLOAT_EQ(s.distance, 10.0f);
}

TEST_F(PlotTest, DimensionSlotsFollowTheCornersOfTheirRun) {
    import(std::string(kHeader) + "FROM      10  0  0  0  P6  CS  L1\nTO        20  10\nTO        30  *  10\n");
    ASSERT_EQ(build_tables(), 0);
    struct Case {
        int line;
        vec3 vector;
    };
    // Walking forward the corner at 20 points back along the first leg;
    // walking back the first line takes the second leg's direction, as its
    // slot still held the distance of no corner at all.
    for (const Case& c : {Case{1, {0, 1, 0}}, Case{2, {-1, 0, 0}}, Case{3, {-1, 0, 0}}}) {
        // Dimension slots live in the same orientation table as those of the attached rows, but
        // are found by line number through dimension_slot().
        const OrientationSlot& s = orientation_table()[static_cast<size_t>(dimension_slot(c.line))];
        EXPECT_FLOAT_EQ(s.vector.x, c.vector.x) << c.line;
        EXPECT_FLOAT_EQ(s.vector.y, c.vector.y) << c.line;
    }
    // Measured from the corner at 20 to point 30.
    EXPECT_FLOAT_EQ(orientation_table()[static_cast<size_t>(dimension_slot(3))].distance, 10.0f);
}

TEST_F(PlotTest, ASegmentCarryingAValveIsLeftToTheValveExceptForTheModelFile) {
    import(std::string(kHeader) + "FROM      10  0  0  0  P6  CS  L1\nTO        20  10\nTO        30  10\n"
                                  "VALVE     20  1  310  1.5\n");
    Recorder screen_like(OutputKind::Hpgl);
    draw(screen_like);
    EXPECT_EQ(screen_like.steps_of("L"), (std::vector<std::string>{"L10,0,0"}));
    // The skipped segment from 20 to 30 still ends in a move, so the pen stands at point 30 for
    // whatever follows.
    EXPECT_EQ(screen_like.steps_of("M").back(), "M20,0,0");
    Recorder model_file(OutputKind::Ekm);
    draw(model_file);
    EXPECT_EQ(model_file.steps_of("L"), (std::vector<std::string>{"L10,0,0", "L20,0,0"}));
}

TEST_F(PlotTest, APointNamedOnTwoLinesGetsOneMarkerAndOneName) {
    import(std::string(kHeader) + "FROM      10  0  0  0  P6  CS  L1\nTO        20  10\nFROM      20\n"
                                  "TO        30  *  10\n");
    graphic_settings().set_item_shown(kItemNames, 2);
    Recorder out(OutputKind::CadScript);
    draw(out);
    // Four lines name points, but 20 stands on two of them, which leaves three markers.
    EXPECT_EQ(out.steps_of("P").size(), 3u);
    EXPECT_EQ(out.names, (std::vector<std::string>{"10", "20", "30"}));
    // Two runs, each begun with a move.
    EXPECT_EQ(out.steps_of("M").size(), 2u);
}

TEST_F(PlotTest, BendsAreArcsWithTheirNodesAndTheStraightPartsBetween) {
    import(std::string(kHeader) + "FROM      10  0  0  0  P6  CS  L1\nTO        20  100\nTO        30  *  100  *  Long\n"
                                  "TO        40  *  *  100\n");
    Recorder out(OutputKind::CadScript);
    draw(out);
    ASSERT_EQ(out.arcs.size(), 1u);
    EXPECT_EQ(out.arcs[0].size(), 9u);  // a bend of 90 degrees
    // The expected nodes are read back from the database, so the test does not depend on the bend
    // radius the importer worked out.
    const BendPointLineRow bend(db_ptr(line_row(3)));
    const BendNode far_node(db_ptr(bend.far_node()));
    EXPECT_EQ(out.arcs[0].back().x, far_node.coord(0));
    EXPECT_EQ(out.arcs[0].back().y, far_node.coord(1));
    EXPECT_EQ(out.arcs[0].back().z, far_node.coord(2));
    // The line before the bend ends at its near node; the markers of the
    // CAD script are at the point and the bend's nodes too.
    const BendNode near_node(db_ptr(bend.near_node()));
    char near_text[64];
    // This must use the same format as Recorder::add(), as the two texts are compared as strings.
    std::snprintf(near_text, sizeof near_text, "L%g,%g,%g", near_node.coord(0), near_node.coord(1), near_node.coord(2));
    // Step 0 is the line to point 20; step 1 is the straight part towards the bend at 30.
    EXPECT_EQ(out.steps_of("L")[1], near_text);
    EXPECT_EQ(out.steps_of("P").size(), 4u + 2u);
    // Layers in the order of the pass: pipes, points, axis.
    EXPECT_EQ(out.layers, (std::vector<int>{0, 1, 91}));
}

TEST_F(PlotTest, ABendWithoutGeometryIsDashed) {
    import(std::string(kHeader) + "FROM      10  0  0  0  P6  CS  L1\nTO        20  100\nTO        30  *  100  *  Long\n"
                                  "TO        40  *  *  100\n");
    BendPointLineRow bend(db_ptr(line_row(3)));
    // Clears this one flag and keeps the line's others. It is done before draw(), which builds the
    // tables and runs the pass.
    bend.set_flags(bend.flags() & ~kLineBendComputed);
    Recorder out(OutputKind::Hpgl);
    draw(out);
    // Both legs that meet at the bend are dashed, through the corner point itself: from 20 to 30
    // and on from 30 to 40.
    EXPECT_EQ(out.steps_of("D"), (std::vector<std::string>{"D100,100,0", "D100,100,100"}));
    EXPECT_TRUE(out.arcs.empty());
}

TEST_F(PlotTest, TheFitStoresTheDrawnExtentAndKeepsAZoomWhileItStays) {
    import(std::string(kHeader) + "FROM      10  0  0  0  P6  CS  L1\nTO        20  100\nTO        30  *  100\n");
    choose_preset(1);
    ASSERT_EQ(build_tables(), 0);
    Recorder out(OutputKind::Svg);
    // The output is added by hand because this test repeats the fit and needs no draw pass.
    output_add(&out);
    fit_to_drawn_range();
    GraphicSettings g = graphic_settings();
    // The extent is stored as x1, y1, x2, y2, so index 2 is the high x and index 3 the high y.
    EXPECT_EQ(g.real(grec::kFitExtent, 2), 100.0f);
    EXPECT_EQ(out.fit.all_points.x2, 100.0f);
    EXPECT_EQ(out.fit.drawn_range.y2, 100.0f);
    // A zoom stays while the drawn range's extent is the same...
    g.set_zoom_flag(1);
    const float zoom[4] = {10, 10, 20, 20};
    for (int i = 0; i < 4; ++i) g.set_real(grec::kZoomWindow, i, zoom[i]);
    fit_to_drawn_range();
    // The zoom is 10 wide and the whole model 100, so a width below 20 shows that the window came
    // from the zoom.
    EXPECT_LT(g.real(grec::kWindow, 2) - g.real(grec::kWindow, 0), 20.0f);
    EXPECT_EQ(g.zoom_flag(), 1);
    // ...and ends when the range changes.
    g.set_last_point(2);
    fit_to_drawn_range();
    EXPECT_EQ(g.zoom_flag(), 0);
    // Only points 10 and 20 are left in the range and both lie at y = 0, while all_points still
    // reaches up to point 30 at y = 100.
    EXPECT_EQ(g.real(grec::kFitExtent, 3), 0.0f);
    EXPECT_EQ(out.fit.all_points.y2, 100.0f);
    // An empty drawn range is fitted like the whole model.
    g.set_first_point(500);
    // The model has three lines, so a range from 500 to 600 holds none of them.
    g.set_last_point(600);
    fit_to_drawn_range();
    EXPECT_EQ(g.real(grec::kFitExtent, 3), 100.0f);
    output_remove(&out);
}

TEST_F(PlotTest, APointWithCoordinatesThatAreNoNumbersLeavesTheWindowToTheOthers) {
    import(std::string(kHeader) + "FROM      10  0  0  0  P6  CS  L1\nTO        20  100\nTO        30  *  100\n");
    // Spoils only the y of point 30, before the tables are built. Its 100 was the one y above
    // zero, so the high y of the fit has to drop to 0 instead of becoming NaN.
    LineRow(db_ptr(line_row(3))).set_coord(1, std::numeric_limits<float>::quiet_NaN());
    choose_preset(1);
    ASSERT_EQ(build_tables(), 0);
    fit_to_drawn_range();
    EXPECT_EQ(graphic_settings().real(grec::kFitExtent, 2), 100.0f);
    EXPECT_EQ(graphic_settings().real(grec::kFitExtent, 3), 0.0f);
}

TEST_F(PlotTest, PipesAreDrawnInTheirColourAndWidthWithinTheDrawingArea) {
    import(std::string(kHeader) + "FROM      10  0  0  0  P6  CS  L1\nTO        20  100\nTO        30  *  100\n");
    Recorder out(OutputKind::Svg);
    draw(out);
    // A lower bound, not an exact count, as the number of pixels depends on the scale of the fit.
    EXPECT_GT(count_colour(7, 1, 1, 638, 440), 300);
    // The rows from 442 down to the foot of the page lie outside the drawing area, so not one pipe
    // pixel may appear there.
    EXPECT_EQ(count_colour(7, 0, 442, 639, 479), 0);
}

}  // namespace
}  // namespace ravo::test
