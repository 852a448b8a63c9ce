// The symbols of a model's rows: where each kind stands, how it is turned,
// which rows are passed over, and what the kind routine announces.
#include <cmath>
#include <cstring>

#include "model_fixture.h"

namespace ravo {
namespace {

using test::ModelTest;
using test::tnf_text;

const std::string kHeader = "UNIT      English";

std::string straight_run(std::initializer_list<std::string> extra) {
    std::string t = tnf_text({kHeader, "PIPE      P6  6  40", "PIPE      P4  4  40",
                              "FROM      A    0  0  0  P6", "TO        B    10 *  *"});
    for (const std::string& e : extra) t += e + "\r\n";
    return t;
}

double len(vec2 v) { return std::hypot(v.x, v.y); }
void expect_near(vec2 a, vec2 b, double tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

class SymbolDraw : public ModelTest {
protected:
    // Draws the kind of this item and returns the one symbol it drew.
    test::SymbolRecord only_symbol(int item) {
        out.symbols.clear();
        draw_kind(tables, item);
        EXPECT_EQ(out.symbols.size(), 1u);
        return out.symbols.empty() ? test::SymbolRecord{} : out.symbols[0];
    }
    // The first row of the supports list.
    Support support_on() { return Support(db_ptr(list_rows(gcr::kSupportHead).at(0))); }
};

// In the X view the valve lies in the screen plane across the pipe; in the
// isometric view its v axis follows the orientation slot.
TEST_F(SymbolDraw, ValveSpansItsSegmentInTheScreenPlaneOfAnAxisView) {
    // The default slot (1, 1, 1) is seen end on in the isometric view.
    tables.slot = {0, 0, 1};
    for (int preset : {1, 0}) {
        load(straight_run({"VALVE     A  1  310  1.5"}), preset);
        const vec2 p = view_of("A"), q = view_of("B");
        test::SymbolRecord s = only_symbol(17);
        const vec2 u{(q.x - p.x) * 0.1f, (q.y - p.y) * 0.1f};
        expect_near(s.frame.origin, p, 1e-6, "origin");
        expect_near(s.frame.u, u, 1e-6, "u");
        EXPECT_NEAR(len(s.frame.v), len(u), 1e-6);  // size 10: 10 x |u| x 0.1
        if (preset == 1) {
            EXPECT_NEAR(s.frame.u.x * s.frame.v.x + s.frame.u.y * s.frame.v.y, 0, 1e-9);
            EXPECT_LT(s.frame.v.y, 0);  // a right angle clockwise
        } else {
            const vec2 slot = project_direction(tables.slot);
            EXPECT_NEAR(s.frame.v.x * slot.y - s.frame.v.y * slot.x, 0, 1e-6);
        }
        // The pen ends on the next point.
        ASSERT_FALSE(out.moves.empty());
        expect_near(out.moves.back(), q, 1e-6, "pen at the next point");
    }
}

// The reducer's wide end stands at the larger pipe whichever way the run goes.
TEST_F(SymbolDraw, ReducerPointsItsWideEndAtTheLargerSection) {
    const struct {
        const char* from_pipe;
        const char* to_pipe;
        bool turned;
    } cases[] = {{"P6", "P4", false}, {"P4", "P6", true}, {"P6", "P6", false}};
    for (const auto& c : cases) {
        load(tnf_text({kHeader, "PIPE      P6  6  40", "PIPE      P4  4  40",
                       std::string("FROM      A    0  0  0  ") + c.from_pipe,
                       std::string("TO        B    10 *  *  *  ") + c.to_pipe, "REDUCER   A"}),
             1);
        test::SymbolRecord s = only_symbol(19);
        const vec2 p = view_of("A"), q = view_of("B");
        expect_near(s.frame.origin, c.turned ? q : p, 1e-6, c.from_pipe);
        EXPECT_EQ(s.frame.u.x < 0, c.turned) << c.from_pipe;
    }
}

TEST_F(SymbolDraw, ReducerWithoutUsableSectionsIsDrawnFromItsHost) {
    load(straight_run({"REDUCER   A"}), 1);
    // The end line's section loses its diameter: no comparison is made.
    for (const char* diameter : {"", "abc"}) {
        const LineRow b(db_ptr(line_row(line_of("B"))));
        PipeSection(db_ptr(b.pipe_section())).set_outside_diameter(diameter);
        test::SymbolRecord s = only_symbol(19);
        expect_near(s.frame.origin, view_of("A"), 1e-6, diameter);
        EXPECT_GT(s.frame.u.x, 0);
    }
    EXPECT_TRUE(boxes->empty());
}

// One-way index 4 pushes along +Y: the arrow's v axis points up the screen.
TEST_F(SymbolDraw, OneWayIndexFourAlongPlusY) {
    load(straight_run({"ONEWAY    A  *  -Y"}));
    ASSERT_EQ(support_on().direction(), 4);
    test::SymbolRecord s = only_symbol(2);
    const double m = 10 * symbol_unit() * 0.1;
    EXPECT_NEAR(s.frame.v.x, 0, 1e-6);
    EXPECT_NEAR(s.frame.v.y, m, 1e-6);
    EXPECT_NEAR(len(s.frame.u), m, 1e-6);
}

// A limit stop acting along the pipe is seen end on: its v axis comes from
// the orientation slot instead; given an axis by its index it follows it.
TEST_F(SymbolDraw, LimitStopDirections) {
    const struct {
        const char* what;
        int index;
        const char* cosines[3];
        vec3 expected;  // model direction of v
    } cases[] = {
        {"cosines along the pipe", 4, {"1", "0", "0"}, {0.57735f, 0.57735f, 0.57735f}},
        {"cosines across it", 4, {"0", "0", "1"}, {0, 0, 1}},
        {"index 2: the Y axis", 2, {"1", "0", "0"}, {0, 1, 0}},
        {"index 3: the Z axis", 3, {"", "", ""}, {0, 0, 1}},
    };
    load(straight_run({"LIMITSTOP A  *  1E12  0.1  0.1  *  0 0 1"}));
    for (const auto& c : cases) {
        Support s = support_on();
        s.set_direction(c.index);
        for (int i = 0; i < 3; ++i) s.set_cosine(i, c.cosines[i]);
        test::SymbolRecord r = only_symbol(2);
        vec2 want = project_direction(c.expected);
        vnorm2(want);
        const double m = 10 * symbol_unit() * 0.1;
        expect_near(r.frame.v, {static_cast<float>(want.x * m), static_cast<float>(want.y * m)}, 1e-6,
                    c.what);
    }
}

// Rigid supports stand on the model's vertical, letters straight up the
// screen, both with u running left to right.
TEST_F(SymbolDraw, VerticalAndLetterFrames) {
    load(tnf_text({kHeader, "FROM      A    0  0  0", "TO        B    -10 *  *", "RIGID     A  *  1E12",
                   "SIF       A  2.1  2.1"}));
    const double m = 10 * symbol_unit() * 0.1;
    test::SymbolRecord rigid = only_symbol(2);
    EXPECT_GT(rigid.frame.u.x, 0);
    vec2 up = project_direction({0, 1, 0});
    vnorm2(up);
    expect_near(rigid.frame.v, {static_cast<float>(up.x * m), static_cast<float>(up.y * m)}, 1e-6,
                "rigid v");
    test::SymbolRecord sif = only_symbol(12);
    EXPECT_GT(sif.frame.u.x, 0);
    expect_near(sif.frame.v, {0, static_cast<float>(m)}, 1e-6, "SIF v");
}

// On a bend with computed geometry the position picks the node, and near
// and mid turn by the line behind, far by the line ahead.
TEST_F(SymbolDraw, BendPositionsPickTheirNode) {
    const struct {
        const char* position;
        int node;
        vec2 along;  // the direction of u
    } cases[] = {{"Near", kNodeNear, {1, 0}}, {"Mid", kNodeMiddle, {1, 0}}, {"Far", kNodeFar, {0, -1}}};
    for (const auto& c : cases) {
        load(tnf_text({kHeader, "PIPE      P6  6  40", "FROM      A    0  0  0  P6",
                       "TO        B    10 *  *  Long", "TO        C    *  10 *",
                       std::string("FLANGE    B  ") + c.position + "  Weld  150  35"}),
             1);
        const BendPointLineRow b(db_ptr(line_row(line_of("B"))));
        ASSERT_TRUE(b.flags() & kLineBendComputed);
        const int node = c.node == kNodeNear ? b.near_node() : c.node == kNodeMiddle ? b.mid_node() : b.far_node();
        ASSERT_NE(node, 0) << c.position;
        const BendNode n(db_ptr(node));
        const vec2 at = project_point({n.coord(0), n.coord(1), n.coord(2)});
        // A flange lies along its pipe: u runs from the neighbour to B.
        test::SymbolRecord s = only_symbol(18);
        expect_near(s.frame.origin, at, 1e-5, c.position);
        vec2 u = s.frame.u;
        vnorm2(u);
        expect_near(u, c.along, 1e-5, c.position);
    }
}

TEST_F(SymbolDraw, BadRowsAreReportedOrPassedOver) {
    const struct {
        const char* what;
        void (*damage)();
        int item;
        const char* internal;  // the internal error, or nullptr for none
    } cases[] = {
        {"support type 0", [] { Support(db_ptr(list_rows(gcr::kSupportHead)[0])).set_type(0); }, 2,
         "Code plotsymb-1, please notify us"},
        {"support type 12", [] { Support(db_ptr(list_rows(gcr::kSupportHead)[0])).set_type(12); }, 2,
         "Code plotsymb-1, please notify us"},
        {"pipe support type 27",
         [] {
             Support s(db_ptr(list_rows(gcr::kSupportHead)[0]));
             s.set_kind(kPipeSupportRow);
             s.set_flags(kPipeSupportStyle);
             s.set_type(27);
         },
         2, "Code plotsymb-2, please notify us"},
        {"a weight on the anchor list", [] { Row(db_ptr(list_rows(gcr::kAnchorHead)[0])).set_kind(kWeightRow); },
         1, "Code plotsymb-3, please notify us"},
        {"a pipe support shown in the listing's other style",
         [] {
             Support s(db_ptr(list_rows(gcr::kSupportHead)[0]));
             s.set_kind(kPipeSupportRow);
             s.set_flags(0);
             s.set_type(21);
         },
         2, nullptr},
        {"snubber direction not numbers",
         [] {
             Support s(db_ptr(list_rows(gcr::kSupportHead)[0]));
             s.set_type(kSnubber);
             s.set_cosine(0, "abc");
         },
         2, nullptr},
        {"snubber direction of no length",
         [] {
             Support s(db_ptr(list_rows(gcr::kSupportHead)[0]));
             s.set_type(kSnubber);
             for (int i = 0; i < 3; ++i) s.set_cosine(i, "0");
         },
         2, nullptr},
        {"one-way index 9",
         [] {
             Support s(db_ptr(list_rows(gcr::kSupportHead)[0]));
             s.set_type(kOneWay);
             s.set_direction(9);
         },
         2, nullptr},
        {"anchor on a material row",
         [] { AttachedRow(db_ptr(list_rows(gcr::kAnchorHead)[0])).set_line_row(get_i16(model().global, gcr::kMaterialHead)); },
         1, nullptr},
        {"anchor on a row past the model",
         [] { AttachedRow(db_ptr(list_rows(gcr::kAnchorHead)[0])).set_line_row(30000); }, 1, nullptr},
    };
    for (const auto& c : cases) {
        load(tnf_text({kHeader, "MATERIAL  CS  CS", "FROM      A    0  0  0  *  CS", "TO        B    10 *  *",
                       "ANCHOR    A", "RIGID     B  *  1E12"}));
        c.damage();
        out.symbols.clear();
        draw_kind(tables, c.item);
        EXPECT_TRUE(out.symbols.empty()) << c.what;
        if (c.internal) {
            ASSERT_EQ(boxes->boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes->boxes[0].kind, BoxKind::Internal) << c.what;
            EXPECT_EQ(boxes->boxes[0].text, c.internal) << c.what;
        } else {
            EXPECT_TRUE(boxes->empty()) << c.what;
        }
    }
}

TEST_F(SymbolDraw, BendPositionThatIsNoKeywordIsPassedOver) {
    load(tnf_text({kHeader, "PIPE      P6  6  40", "FROM      A    0  0  0  P6", "TO        B    10 *  *  Long",
                   "TO        C    *  10 *", "WEIGHT    B  Near  40"}));
    AttachedRow(db_ptr(list_rows(gcr::kWeightHead)[0])).set_bend_position("abc");
    out.symbols.clear();
    draw_kind(tables, 13);
    EXPECT_TRUE(out.symbols.empty());
    EXPECT_TRUE(boxes->empty());
}

// A bend that lost its radius row counts as a bend without geometry: its
// symbols stand on its point, and the valve before it runs to that point.
TEST_F(SymbolDraw, ABendWithoutItsRadiusRowCarriesItsSymbolsAtItsPoint) {
    load(tnf_text({kHeader, "PIPE      P6  6  40", "FROM      A    0  0  0  P6", "TO        B    10 *  *  Long",
                   "TO        C    *  10 *", "VALVE     A  1  310  1.5", "FLANGE    B  Near  Weld  150  35"}),
         1);
    BendPointLineRow(db_ptr(line_row(line_of("B")))).set_radius_row(0);
    test::SymbolRecord flange = only_symbol(18);
    expect_near(flange.frame.origin, view_of("B"), 1e-6, "flange");
    test::SymbolRecord valve = only_symbol(17);
    expect_near(frame_point(valve.frame, {10, 0}), view_of("B"), 1e-5, "valve end");
    EXPECT_TRUE(boxes->empty());
}

// Sizes the Size screen cannot give: 0 lays the symbol flat on its pipe,
// a text that is no size from 0 to 999 draws at the default size.
TEST_F(SymbolDraw, OddSymbolSizes) {
    load(straight_run({"VALVE     A  1  310  1.5"}), 1);
    const double segment = len({view_of("B").x - view_of("A").x, view_of("B").y - view_of("A").y});
    const struct {
        const char* text;
        double half_width;  // of the valve, 0.4 x size / 10 of the segment
    } cases[] = {{"0", 0}, {"9999", 0.4}, {"x", 0.4}, {"20", 0.8}};
    for (const auto& c : cases) {
        // The whole 4-byte field, without a NUL when the text fills it.
        uint8_t* field = graphic_settings().record() + grec::kItems + grec::kItemSize * 17 + 2;
        std::memset(field, 0, kItemSizeTextWidth);
        std::memcpy(field, c.text, std::strlen(c.text));
        test::SymbolRecord s = only_symbol(17);
        EXPECT_NEAR(4 * len(s.frame.v), c.half_width * segment, 1e-5) << c.text;
    }
}

// Outside the drawn range neither in-line nor attached symbols are drawn.
TEST_F(SymbolDraw, SymbolsOutsideTheDrawnRangeAreLeftOut) {
    load(straight_run({"VALVE     A  1  310  1.5", "ANCHOR    A"}));
    for (int first : {1, 2}) {
        tables.first = first;
        out.symbols.clear();
        draw_kind(tables, 17);
        draw_kind(tables, 1);
        EXPECT_EQ(out.symbols.size(), first == 1 ? 2u : 0u) << first;
    }
}

TEST_F(SymbolDraw, KindRoutineAnnouncesItsLayerOnlyWithRows) {
    load(straight_run({"ANCHOR    A"}));
    GraphicSettings g = graphic_settings();
    g.set_item_colour(1, 9);
    g.set_item_colour(17, 5);
    draw_kind(tables, 1);
    draw_kind(tables, 17);  // no valves
    ASSERT_EQ(out.layers.size(), 1u);
    EXPECT_EQ(out.layers[0].category, 11);
    EXPECT_EQ(out.layers[0].colour, 9);
    EXPECT_EQ(out.layers[0].shown, 1);
    EXPECT_EQ(kit_current_pen_colour(), 5);  // the valves' colour, though none is drawn
}

TEST_F(SymbolDraw, ThePassDrawsTheShownKindsInLineFirst) {
    load(straight_run({"ANCHOR    A", "VALVE     A  1  310  1.5", "SIF       B  2.1  2.1"}));
    GraphicSettings g = graphic_settings();
    g.set_item_shown(12, 0);  // SIFs off
    draw_symbol_kinds(tables);
    EXPECT_EQ(out.groups, (std::vector<int>{3, 4}));
    ASSERT_EQ(out.symbols.size(), 2u);
    EXPECT_EQ(out.symbols[0].strokes.data(), symbol_strokes(Symbol::Valve).data());
    EXPECT_EQ(out.symbols[1].strokes.data(), symbol_strokes(Symbol::Anchor).data());
}

// A single run without corners leaves every orientation slot at its
// default, and the symbols take it from the drawing tables.
TEST_F(SymbolDraw, ASingleRunWithoutCornersGivesTheDefaultDirection) {
    load(tnf_text({kHeader, "FROM      A    0  0  0", "TO        B    10 *  *", "TO        C    20 *  *",
                   "VALVE     A  1  310  1.5", "ANCHOR    C", "WEIGHT    B  *  120"}));
    ASSERT_EQ(build_tables(), 0);
    for (int head : {gcr::kValveHead, gcr::kAnchorHead, gcr::kWeightHead}) {
        const vec3 d = drawing_tables().orientation(list_rows(head).at(0));
        EXPECT_FLOAT_EQ(d.x, 0.57735f) << head;
        EXPECT_FLOAT_EQ(d.y, 0.57735f) << head;
        EXPECT_FLOAT_EQ(d.z, 0.57735f) << head;
    }
    // Seen from a turned eye (the isometric view looks straight along it) the
    // valve's v axis is that direction on the screen.
    turn_view(30);
    tilt_view(20);
    out.symbols.clear();
    draw_kind(drawing_tables(), 17);
    ASSERT_EQ(out.symbols.size(), 1u);
    vec2 want = project_direction({0.57735f, 0.57735f, 0.57735f});
    vnorm2(want);
    vec2 v = out.symbols[0].frame.v;
    vnorm2(v);
    expect_near(v, want, 1e-6, "valve v");
}

// Each segment gets the dimension beside it, turned away from the pipe on
// the side its direction gives, with the end line's offsets at the marker.
TEST_F(SymbolDraw, DimensionsCarryTheOffsetsOfTheirSegment) {
    load(tnf_text({kHeader, "FROM      A    0  0  0", "TO        B    10", "TO        C    *  5",
                   "TO        D    3  4", "TO        E    -8"}),
         1);
    ASSERT_EQ(build_tables(), 0);
    tables.slot = {0, 0, 1};
    out.symbols.clear();
    draw_dimensions(tables);
    ASSERT_EQ(out.symbols.size(), 4u);
    const std::span<const Stroke> beside = symbol_strokes(Symbol::Dimension120);
    const bool variants[] = {false, false, false, true};  // only E, running left, turns over
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(out.symbols[i].strokes.data() == beside.data(), variants[i]) << i;
    // A single offset alone, several with their axes, one per line.
    ASSERT_EQ(out.texts.size(), 5u);
    const std::vector<std::string> lines = {"10", "5", "X=3", "Y=4", "8"};
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(out.texts[i].text, lines[i]) << i;
    EXPECT_FALSE(out.texts[3].first);
    // The first text stands at the marker along the segment's tenth.
    const SymbolFrame& f = out.symbols[0].frame;
    expect_near(out.texts[0].at, frame_point(f, dimension_symbol(0).marker_step), 1e-6, "marker");
    expect_near(out.texts[0].direction, f.u, 1e-6, "direction");
    EXPECT_FLOAT_EQ(out.texts[0].size, 1.0f);
}

TEST_F(SymbolDraw, ASegmentWithoutOffsetsGetsNoDimensionText) {
    load(tnf_text({kHeader, "FROM      A    0  0  0", "TO        B    10"}), 1);
    ASSERT_EQ(build_tables(), 0);
    LineRow b(db_ptr(line_row(line_of("B"))));
    for (int i = 0; i < 3; ++i) b.set_offset_text(i, "");
    draw_dimensions(tables);
    EXPECT_EQ(out.symbols.size(), 1u);
    EXPECT_TRUE(out.texts.empty());
}

// Only the CAD script marks the bends, in the frame of their tangent points.
TEST_F(SymbolDraw, BendMarksGoToTheCadScriptOnly) {
    test::RecordingOutput cad(OutputKind::CadScript);
    output_add(&cad);
    load(tnf_text({kHeader, "PIPE      P6  6  40", "FROM      A    0  0  0  P6", "TO        B    10 *  *  Long",
                   "TO        C    *  10 *"}),
         1);
    ASSERT_EQ(build_tables(), 0);
    draw_dimensions(tables);
    auto marks = [](const test::RecordingOutput& o) {
        return std::count_if(o.symbols.begin(), o.symbols.end(), [](const test::SymbolRecord& r) {
            return r.strokes.data() == symbol_strokes(Symbol::BendMark).data();
        });
    };
    EXPECT_EQ(marks(cad), 1);
    EXPECT_EQ(marks(out), 0);
    output_remove(&cad);
}

// The CAD script and the EKM file get the placement instead of strokes.
TEST_F(SymbolDraw, BlockOutputsGetThePlacement) {
    test::RecordingOutput cad(OutputKind::CadScript);
    output_add(&cad);
    load(straight_run({"SPRING    B  *  850  1400"}));
    draw_kind(tables, 2);
    ASSERT_EQ(cad.symbols.size(), 1u);
    const SymbolPlacement& p = cad.symbols[0].placement;
    EXPECT_TRUE(cad.symbols[0].whole);
    EXPECT_EQ(p.category, 12);
    EXPECT_EQ(p.sub_type, 2);
    EXPECT_EQ(p.size_text, "10");
    expect_near(p.pipe_direction, p.frame.u, 0, "pipe direction");
    EXPECT_EQ(p.row, list_rows(gcr::kSupportHead).at(0));
    EXPECT_FLOAT_EQ(p.model_orientation.x, tables.slot.x);
    EXPECT_FLOAT_EQ(p.model_orientation.z, tables.slot.z);
    output_remove(&cad);
}

}  // namespace
}  // namespace ravo
