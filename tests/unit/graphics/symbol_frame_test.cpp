// The frames symbols are laid in: in-line components between two points,
// attached symbols turned by their kind, the one-way directions and the
// arrowheads of a dimension.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/plotsymb.h"
#include "stroke_recorder.h"

namespace ravo {
namespace {

StrokeRecorder replay_in(Symbol id, const SymbolFrame& f) {
    StrokeRecorder rec;
    replay(symbol_strokes(id), f, rec);
    return rec;
}

double dot(vec2 a, vec2 b) { return double(a.x) * b.x + double(a.y) * b.y; }
double len(vec2 a) { return std::sqrt(dot(a, a)); }

// A valve of size 10 on a segment of 20 view units reaches 0.4 of the
// segment to each side, spans it, has its end bars on both points and its
// crossed triangles between 0.1 and 0.9 of its length.
TEST(InlineFrame, ValveSpansTheSegment) {
    struct Case {
        const char* what;
        bool axis_view;
        vec2 across;  // projected orientation slot
        vec2 v;       // expected v axis
    } cases[] = {
        {"axis view: v a right angle clockwise", true, {0.3f, 0.4f}, {0, -2}},
        {"isometric: v along the orientation", false, {0.3f, 0.4f}, {1.2f, 1.6f}},
    };
    for (const Case& c : cases) {
        SymbolFrame f = inline_frame({0, 0}, {20, 0}, c.axis_view, c.across, 10, false);
        EXPECT_FLOAT_EQ(f.u.x, 2) << c.what;
        EXPECT_FLOAT_EQ(f.u.y, 0) << c.what;
        EXPECT_NEAR(f.v.x, c.v.x, 1e-6) << c.what;
        EXPECT_NEAR(f.v.y, c.v.y, 1e-6) << c.what;
        StrokeRecorder rec = replay_in(Symbol::Valve, f);
        vec2 bar{4 * f.v.x, 4 * f.v.y};  // 0.4 x 20 from the pipe
        EXPECT_NEAR(len(bar), 8, 1e-5) << c.what;
        EXPECT_TRUE(rec.has_segment(bar.x, bar.y, -bar.x, -bar.y)) << c.what;
        EXPECT_TRUE(rec.has_segment(20 + bar.x, bar.y, 20 - bar.x, -bar.y)) << c.what;
        EXPECT_TRUE(rec.has_segment(2 + bar.x, bar.y, 18 - bar.x, -bar.y)) << c.what;
        EXPECT_TRUE(rec.has_segment(18 + bar.x, bar.y, 2 - bar.x, -bar.y)) << c.what;
    }
}

TEST(InlineFrame, ReducerTurnsItsWideEndToTheLargerPipe) {
    // The reducer's wide end (10 units tall) stands at the frame's origin.
    for (bool wide_at_q : {false, true}) {
        SymbolFrame f = inline_frame({1, 1}, {11, 1}, true, {0, 0}, 10, wide_at_q);
        StrokeRecorder rec = replay_in(Symbol::Reducer, f);
        const double wide_x = wide_at_q ? 11 : 1, narrow_x = wide_at_q ? 1 : 11;
        EXPECT_TRUE(rec.has_segment(wide_x, 1 - 5, wide_x, 1 + 5)) << wide_at_q;
        EXPECT_TRUE(rec.has_segment(narrow_x, 1 - 3, narrow_x, 1 + 3)) << wide_at_q;
    }
}

TEST(InlineFrame, SizeZeroLaysTheSymbolFlatOnThePipe) {
    SymbolFrame f = inline_frame({0, 0}, {10, 0}, false, {0, 1}, 0, false);
    EXPECT_EQ(f.v.x, 0);
    EXPECT_EQ(f.v.y, 0);
    StrokeRecorder rec = replay_in(Symbol::Valve, f);
    Box b = rec.drawn_box();
    EXPECT_EQ(b.ylo, 0);
    EXPECT_EQ(b.yhi, 0);
}

AttachedFrameInput standing(vec2 along, bool axis_view) {
    AttachedFrameInput in;
    in.origin = {5, 5};
    in.along = along;
    in.axis_view = axis_view;
    in.slot = {0.6f, -0.8f};
    in.unit = 0.5;
    in.vertical = {0, 0.8165f};
    in.direction = {0, 0};
    return in;
}

struct StyleCase {
    const char* what;
    FrameStyle style;
    vec2 along;
    bool axis_view;
    vec2 direction;
    vec2 u, v;
};

TEST(AttachedFrame, StylesTurnTheFrame) {
    const StyleCase cases[] = {
        {"plain, isometric: v from the orientation", FrameStyle::Plain, {3, 4}, false, {},
         {0.3f, 0.4f}, {0.3f, -0.4f}},
        // In an axis view the v axis lies across the pipe on the screen.
        {"plain, axis view: v across the pipe", FrameStyle::Plain, {3, 4}, true, {},
         {0.3f, 0.4f}, {0.4f, -0.3f}},
        {"vertical: u left to right, v up the model", FrameStyle::Vertical, {-3, 4}, false, {},
         {0.3f, -0.4f}, {0, 0.5f}},
        // A pipe straight up the screen: u takes v's place.
        {"vertical on an upright pipe", FrameStyle::Vertical, {0, -2}, false, {},
         {0.3f, -0.4f}, {0, 0.5f}},
        {"letter: v straight up the screen", FrameStyle::Letter, {-4, -3}, false, {},
         {0.4f, 0.3f}, {0, 0.5f}},
        {"direction across the pipe", FrameStyle::Direction, {1, 0}, false, {0, 2},
         {0.5f, 0}, {0, 0.5f}},
        // Within 0.05 of the pipe's line the orientation slot takes over.
        {"direction seen along the pipe", FrameStyle::Direction, {1, 0}, false, {-3, 0.1f},
         {0.5f, 0}, {0.3f, -0.4f}},
        {"fixed axis of a pipe support", FrameStyle::Fixed, {1, 0}, false, {0.7071f, -0.7071f},
         {0.5f, 0}, {0.35355f, -0.35355f}},
    };
    for (const StyleCase& c : cases) {
        AttachedFrameInput in = standing(c.along, c.axis_view);
        in.direction = c.direction;
        SymbolFrame f = attached_frame(c.style, in);
        EXPECT_NEAR(f.u.x, c.u.x, 1e-5) << c.what;
        EXPECT_NEAR(f.u.y, c.u.y, 1e-5) << c.what;
        EXPECT_NEAR(f.v.x, c.v.x, 1e-5) << c.what;
        EXPECT_NEAR(f.v.y, c.v.y, 1e-5) << c.what;
        EXPECT_EQ(f.origin.x, 5) << c.what;
        EXPECT_EQ(f.origin.y, 5) << c.what;
    }
}

TEST(AttachedFrame, OneWayDirectionsFollowTheirIndex) {
    const struct {
        int k;
        bool ok;
        vec3 w;
    } cases[] = {
        {1, true, {-1, 0, 0}}, {2, true, {1, 0, 0}},  {3, true, {0, -1, 0}}, {4, true, {0, 1, 0}},
        {5, true, {0, 0, -1}}, {6, true, {0, 0, 1}},  {0, false, {}},        {7, false, {}},
        {-1, false, {}},
    };
    for (const auto& c : cases) {
        vec3 w{9, 9, 9};
        ASSERT_EQ(one_way_direction(c.k, w), c.ok) << c.k;
        if (!c.ok) continue;
        EXPECT_EQ(w.x, c.w.x) << c.k;
        EXPECT_EQ(w.y, c.w.y) << c.k;
        EXPECT_EQ(w.z, c.w.z) << c.k;
    }
}

// Index 4 on a horizontal pipe of the Y-up isometric view: the arrow's tip
// sits on the point and its shaft comes from below, so it points up +Y.
TEST(AttachedFrame, OneWayIndexFourPointsUpTheYAxis) {
    vec3 w;
    ASSERT_TRUE(one_way_direction(4, w));
    AttachedFrameInput in = standing({0.70711f, 0.40825f}, false);  // the X axis on the screen
    in.direction = {0.70711f * w.x, 0.8165f * w.y};                   // +Y: straight up
    SymbolFrame f = attached_frame(FrameStyle::Direction, in);
    StrokeRecorder rec = replay_in(Symbol::OneWay, f);
    EXPECT_TRUE(rec.has_segment(5, 5, 5, 5 - 6 * 0.5));
    EXPECT_GT(f.v.y, 0);
    EXPECT_NEAR(f.v.x, 0, 1e-6);
}

TEST(AttachedFrame, SupportStylesBySubType) {
    const struct {
        int kind, sub_type;
        bool ok;
        FrameStyle style;
    } cases[] = {
        {12, 1, true, FrameStyle::Vertical},  {12, 4, true, FrameStyle::Vertical},
        {12, 5, true, FrameStyle::Direction}, {12, 6, true, FrameStyle::Plain},
        {12, 7, true, FrameStyle::Plain},     {12, 8, true, FrameStyle::Direction},
        {12, 9, true, FrameStyle::Direction}, {12, 10, true, FrameStyle::Direction},
        {12, 11, true, FrameStyle::Direction}, {12, 0, false, {}},
        {12, 12, false, {}},                  {26, 21, true, FrameStyle::Vertical},
        {26, 24, true, FrameStyle::Vertical}, {26, 25, true, FrameStyle::Fixed},
        {26, 26, true, FrameStyle::Fixed},    {26, 27, false, {}},
        {26, 5, false, {}},                   {11, 1, false, {}},
    };
    for (const auto& c : cases) {
        FrameStyle s = FrameStyle::Letter;
        ASSERT_EQ(support_frame_style(c.kind, c.sub_type, s), c.ok) << c.kind << "/" << c.sub_type;
        if (c.ok) {
            EXPECT_EQ(s, c.style) << c.kind << "/" << c.sub_type;
        }
    }
}

// Each arrowhead: from its place on the dimension line, out and back across
// the line with its tip pointing out of the dimension, then the pen home.
TEST(Dimension, ArrowheadsPointOutwardAndReturnHome) {
    const DimensionSymbol& d = dimension_symbol(0);
    SymbolFrame f{{1, 0}, {0, 0.4f}, {2, 3}};
    StrokeRecorder rec;
    dimension_arrowheads(d, f, 0.5, rec);
    ASSERT_EQ(rec.segments.size(), 6u);
    ASSERT_EQ(rec.moves.size(), 4u);
    // First end at (2, 3 - 2): tip 0.6 before it, the barbs +-0.1 across.
    EXPECT_TRUE(rec.has_segment(2, 1, 2.6, 1.1));
    EXPECT_TRUE(rec.has_segment(2.6, 1.1, 2.6, 0.9));
    EXPECT_TRUE(rec.has_segment(2.6, 0.9, 2, 1));
    // Second end at (12, 1): barbs towards the inside at 11.4.
    EXPECT_TRUE(rec.has_segment(12, 1, 11.4, 1.1));
    EXPECT_TRUE(rec.has_segment(11.4, 0.9, 12, 1));
    EXPECT_EQ(rec.moves[1].x, 2);
    EXPECT_EQ(rec.moves[1].y, 3);
    EXPECT_EQ(rec.moves[3].x, 2);
    EXPECT_EQ(rec.moves[3].y, 3);
    vec2 m = frame_point(f, d.marker_step);
    EXPECT_FLOAT_EQ(m.x, 7);
    EXPECT_FLOAT_EQ(m.y, 3 - 5.5f * 0.4f);
}

TEST(Dimension, TextsFromTheOffsetsOfTheSegment) {
    using Lines = std::vector<std::string>;
    const struct {
        std::string offsets[3];
        Lines lines;
    } cases[] = {
        {{"", "", ""}, {}},
        {{"        ", "   ", ""}, {}},
        {{"", "-12.5   ", ""}, {"12.5"}},
        {{"--3", "", ""}, {"-3"}},
        {{"", "", "  4"}, {"  4"}},
        {{"5", "-2", ""}, {"X=5", "Y=-2"}},
        {{"1", "2", "3"}, {"X=1", "Y=2", "Z=3"}},
        {{"7", "", "-1.5"}, {"X=7", "Z=-1.5"}},
        {{std::string("6\0xx", 4), "", ""}, {"6"}},
    };
    for (const auto& c : cases) EXPECT_EQ(dimension_texts(c.offsets), c.lines);
}

}  // namespace
}  // namespace ravo
