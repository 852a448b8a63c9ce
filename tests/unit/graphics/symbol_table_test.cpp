// The symbol stroke table: what each symbol looks like when replayed in a
// plain frame, and which symbol each attached row gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/model.h"
#include "graphics/plotsymb.h"
#include "stroke_recorder.h"

namespace ravo {
namespace {

// Replays a symbol in the unit frame at the origin.
StrokeRecorder unit_replay(Symbol id) {
    StrokeRecorder rec;
    replay(symbol_def(id).strokes, SymbolFrame{{1, 0}, {0, 1}, {0, 0}}, rec);
    return rec;
}

TEST(SymbolTable, EverySymbolSitsAtItsIdAndHasStrokes) {
    auto table = symbol_table();
    ASSERT_EQ(static_cast<int>(table.size()), kSymbolCount);
    for (int i = 0; i < kSymbolCount; ++i) {
        EXPECT_EQ(static_cast<int>(table[i].id), i) << table[i].name;
        EXPECT_FALSE(table[i].strokes.empty()) << table[i].name;
    }
}

// The letter symbols draw a 4 x 4 square standing 2 units above the point
// and keep their letter inside it.
TEST(SymbolTable, LetterSymbolsStayInsideTheirBox) {
    for (Symbol id : {Symbol::Tee, Symbol::Forces, Symbol::Sif, Symbol::History,
                        Symbol::Frequency, Symbol::Spectrum, Symbol::Cut, Symbol::Weight,
                        Symbol::Mass}) {
        StrokeRecorder rec = unit_replay(id);
        Box box = rec.drawn_box();
        EXPECT_NEAR(box.xlo, -2, 1e-6) << symbol_def(id).name;
        EXPECT_NEAR(box.xhi, 2, 1e-6) << symbol_def(id).name;
        EXPECT_NEAR(box.ylo, 0, 1e-6) << symbol_def(id).name;
        EXPECT_NEAR(box.yhi, 6, 1e-6) << symbol_def(id).name;
        // The square's outline: its first six strokes.
        ASSERT_GE(rec.segments.size(), 6u);
        EXPECT_TRUE(rec.has_segment(2, 2, 2, 6)) << symbol_def(id).name;
        EXPECT_TRUE(rec.has_segment(-2, 6, -2, 2)) << symbol_def(id).name;
        // Everything after the square lies inside it.
        for (size_t i = 6; i < rec.segments.size(); ++i) {
            const Segment& s = rec.segments[i];
            for (double x : {s.x0, s.x1}) EXPECT_TRUE(x >= -2 - 1e-6 && x <= 2 + 1e-6);
            for (double y : {s.y0, s.y1}) EXPECT_TRUE(y >= 2 - 1e-6 && y <= 6 + 1e-6);
        }
    }
}

struct ExtentCase {
    Symbol id;
    Box box;  // of the drawn strokes in the unit frame
};

// The sizes of the symbols, one case each: a misplaced stroke changes its
// symbol's extent.
TEST(SymbolTable, ExtentsOfTheDrawnStrokes) {
    const ExtentCase cases[] = {
        {Symbol::Valve, {0, -4, 10, 4}},      {Symbol::Bellow, {0, -4, 10, 4}},
        {Symbol::Reducer, {0, -5, 10, 5}},    {Symbol::Anchor, {0, -4, 3, 4}},
        {Symbol::Flange, {-1, -3, 1, 3}},     {Symbol::Rigid, {-2, 0, 2, 8}},
        {Symbol::Spring, {-1.5, 0, 1.5, 9}},  {Symbol::Constant, {-2, 0, 2, 8}},
        {Symbol::Hanger, {-1.5, 0, 1.5, 9}},  {Symbol::Snubber, {-1.5, 0, 1.5, 10}},
        {Symbol::Guide, {-2.5, -1.5, 2.5, 1.5}}, {Symbol::LineStop, {-2.5, 1, 2.5, 3}},
        {Symbol::Rotation, {-1.5, 0, 1.5, 9}}, {Symbol::Inclined, {-1.5, 0, 1.5, 9}},
        {Symbol::OneWay, {-2, -6, 2, 0}},     {Symbol::LimitStop, {-1.5, -5, 1.5, 5}},
        {Symbol::AxisArrow, {-1.8, 0, 1.8, 9.6}}, {Symbol::Dimension0, {0, -6, 10, -1}},
        {Symbol::Dimension120, {0, -8, 10, -1}}, {Symbol::BendMark, {0, 0, 10, 10}},
    };
    for (const ExtentCase& c : cases) {
        Box b = unit_replay(c.id).drawn_box();
        EXPECT_NEAR(b.xlo, c.box.xlo, 1e-5) << symbol_def(c.id).name;
        EXPECT_NEAR(b.ylo, c.box.ylo, 1e-5) << symbol_def(c.id).name;
        EXPECT_NEAR(b.xhi, c.box.xhi, 1e-5) << symbol_def(c.id).name;
        EXPECT_NEAR(b.yhi, c.box.yhi, 1e-5) << symbol_def(c.id).name;
    }
}

TEST(SymbolTable, ValveHasEndBarsAndCrossedTrianglesBetweenTenthAndNineTenths) {
    StrokeRecorder rec = unit_replay(Symbol::Valve);
    EXPECT_TRUE(rec.has_segment(0, 4, 0, -4));    // bar at the host point
    EXPECT_TRUE(rec.has_segment(10, -4, 10, 4));  // bar at the next point
    EXPECT_TRUE(rec.has_segment(1, 4, 9, -4));
    EXPECT_TRUE(rec.has_segment(9, 4, 1, -4));
    EXPECT_TRUE(rec.has_segment(1, -4, 1, 4));
    EXPECT_TRUE(rec.has_segment(9, -4, 9, 4));
}

TEST(SymbolTable, ReplayScalesAndTurnsWithTheFrame) {
    // u along +Y, v along -X, origin (3, 1): the stroke L(10, 0) of the
    // dimension line runs 10 u.
    StrokeRecorder rec;
    replay(symbol_def(Symbol::Dimension0).strokes, SymbolFrame{{0, 0.5f}, {-0.25f, 0}, {3, 1}}, rec);
    ASSERT_EQ(rec.moves.front().x, 3);
    ASSERT_EQ(rec.moves.front().y, 1);
    // M(0,-1) L(0,-5): an extension line from (3.25, 1) across to (4.5, 1);
    // M(0,1) L(10,0): the dimension line from (4.25, 1) up to (4.25, 6).
    EXPECT_TRUE(rec.has_segment(3.25, 1, 4.5, 1));
    EXPECT_TRUE(rec.has_segment(4.25, 1, 4.25, 6));
}

TEST(SymbolTable, DimensionVariantsPlaceMarkerAndArrowsOnTheirLine) {
    for (int variant : {0, 120}) {
        const DimensionSymbol& d = dimension_symbol(variant);
        float depth = variant == 0 ? -5.0f : -7.0f;
        EXPECT_EQ(d.id, variant == 0 ? Symbol::Dimension0 : Symbol::Dimension120);
        EXPECT_EQ(d.arrow_steps[0].x, 0);
        EXPECT_EQ(d.arrow_steps[1].x, 10);
        EXPECT_EQ(d.arrow_steps[0].y, depth);
        EXPECT_EQ(d.arrow_steps[1].y, depth);
        EXPECT_EQ(d.marker_step.x, 5);
        EXPECT_EQ(std::fabs(d.marker_step.y - depth), 0.5f);
        // The dimension line drawn by the strokes is the one the arrows sit on.
        EXPECT_TRUE(unit_replay(d.id).has_segment(0, depth, 10, depth));
    }
}

struct RowCase {
    int kind;
    int sub_type;
    const char* symbol;  // nullptr: no symbol
};

TEST(SymbolTable, AttachedRowsFindTheirSymbol) {
    const RowCase cases[] = {
        {kAnchorRow, 0, "anchor"},      {kSifRow, 0, "SIF"},
        {kWeightRow, 0, "weight"},      {kForcesRow, 0, "forces"},
        {kMassRow, 0, "mass"},          {kCutRow, 0, "cut"},
        {kValveRow, 0, "valve"},        {kFlangeRow, 0, "flange"},
        {kReducerRow, 0, "reducer"},    {kBellowRow, 0, "bellow"},
        {kTeeRow, 0, "tee"},            {kTimeHistoryRow, 0, "history"},
        {kFrequencyRow, 0, "frequency"}, {kSpectrumRow, 0, "spectrum"},
        {kSupportRow, 1, "rigid"},      {kSupportRow, 2, "spring"},
        {kSupportRow, 3, "constant"},   {kSupportRow, 4, "hanger"},
        {kSupportRow, 5, "snubber"},    {kSupportRow, 6, "guide"},
        {kSupportRow, 7, "line stop"},  {kSupportRow, 8, "rotation"},
        {kSupportRow, 9, "inclined"},   {kSupportRow, 10, "one-way"},
        {kSupportRow, 11, "limit stop"}, {kSupportRow, 0, nullptr},
        {kSupportRow, 12, nullptr},     {kSupportRow, 21, nullptr},
        {kPipeSupportRow, 21, "rigid"}, {kPipeSupportRow, 22, "spring"},
        {kPipeSupportRow, 23, "constant"}, {kPipeSupportRow, 24, "hanger"},
        {kPipeSupportRow, 25, "inclined"}, {kPipeSupportRow, 26, "inclined"},
        {kPipeSupportRow, 20, nullptr}, {kPipeSupportRow, 27, nullptr},
        {kPipeSupportRow, 1, nullptr},  {kPointLine, 0, nullptr},
        {kMaterialRow, 0, nullptr},     {kDetailRow, 0, nullptr},
    };
    for (const RowCase& c : cases) {
        const SymbolDef* s = symbol_for_row(c.kind, c.sub_type);
        std::string label = std::to_string(c.kind) + "/" + std::to_string(c.sub_type);
        if (!c.symbol) {
            EXPECT_EQ(s, nullptr) << label;
        } else {
            ASSERT_NE(s, nullptr) << label;
            EXPECT_STREQ(s->name, c.symbol) << label;
        }
    }
}

}  // namespace
}  // namespace ravo
