// The symbol stroke table: what each symbol's shape means when replayed in a
// plain frame (closed outlines, extents, symmetries, where it stands), and
// which symbol each attached row gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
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
// and keep their letter inside it, clear of its sides.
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
        // Everything after the square lies inside it, touching none of its sides.
        for (size_t i = 6; i < rec.segments.size(); ++i) {
            const Segment& s = rec.segments[i];
            for (double x : {s.x0, s.x1}) EXPECT_TRUE(x > -2 + 1e-6 && x < 2 - 1e-6) << symbol_def(id).name;
            for (double y : {s.y0, s.y1}) EXPECT_TRUE(y > 2 + 1e-6 && y < 6 - 1e-6) << symbol_def(id).name;
        }
    }
}

// A drawn end point, to a thousandth of a frame unit.
using Vertex = std::pair<long, long>;
using Edge = std::pair<Vertex, Vertex>;

Vertex vertex(double x, double y) { return {std::lround(x * 1000), std::lround(y * 1000)}; }

// The drawn segments, each once and either way round.
std::set<Edge> edges(const StrokeRecorder& rec) {
    std::set<Edge> out;
    for (const Segment& s : rec.segments) {
        const Vertex a = vertex(s.x0, s.y0), b = vertex(s.x1, s.y1);
        out.insert(a < b ? Edge{a, b} : Edge{b, a});
    }
    return out;
}

// Whether some strokes run round and meet where they began: the segments,
// joined at their end points, hold a loop.
bool has_closed_outline(const StrokeRecorder& rec) {
    std::map<Vertex, Vertex> parent;
    auto root = [&](Vertex v) {
        while (parent.count(v) && parent[v] != v) v = parent[v];
        return v;
    };
    for (const Edge& e : edges(rec)) {
        const Vertex a = root(e.first), b = root(e.second);
        if (a == b) return true;
        parent[a] = b;
        parent.emplace(b, b);
    }
    return false;
}

bool on_segment(double x, double y, const Segment& s) {
    const double cross = (s.x1 - s.x0) * (y - s.y0) - (s.y1 - s.y0) * (x - s.x0);
    return std::fabs(cross) < 1e-6 && x >= std::min(s.x0, s.x1) - 1e-6 && x <= std::max(s.x0, s.x1) + 1e-6 &&
           y >= std::min(s.y0, s.y1) - 1e-6 && y <= std::max(s.y0, s.y1) + 1e-6;
}

// The parts of a drawing that hang together: segments meet where an end of
// one lies on the other.
int parts(const StrokeRecorder& rec) {
    const std::vector<Segment>& s = rec.segments;
    std::vector<size_t> part(s.size());
    for (size_t i = 0; i < s.size(); ++i) part[i] = i;
    auto root = [&](size_t i) {
        while (part[i] != i) i = part[i];
        return i;
    };
    auto meet = [](const Segment& a, const Segment& b) {
        return on_segment(a.x0, a.y0, b) || on_segment(a.x1, a.y1, b) || on_segment(b.x0, b.y0, a) ||
               on_segment(b.x1, b.y1, a);
    };
    int count = static_cast<int>(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        for (size_t j = i + 1; j < s.size(); ++j)
            if (meet(s[i], s[j]) && root(i) != root(j)) {
                part[root(i)] = root(j);
                --count;
            }
    return count;
}

// Whether the drawing looks the same mirrored by `mirror`.
template <typename Flip>
bool looks_the_same(const StrokeRecorder& rec, Flip mirror) {
    const std::set<Edge> drawn = edges(rec);
    std::set<Edge> mirrored;
    for (const Edge& e : drawn) {
        const Vertex a = mirror(e.first), b = mirror(e.second);
        mirrored.insert(a < b ? Edge{a, b} : Edge{b, a});
    }
    return mirrored == drawn;
}

// Whether a drawn segment passes through the frame's origin.
bool touches_origin(const StrokeRecorder& rec) {
    return std::any_of(rec.segments.begin(), rec.segments.end(),
                       [](const Segment& s) { return on_segment(0, 0, s); });
}

// The mirrors a shape looks the same in.
enum Mirror : unsigned {
    kAcrossPipe = 1,  // v to -v
    kAcrossAxis = 2,  // u to -u
    kEndToEnd = 4,    // u to 10 - u: an in-line symbol seen from its other end
    kDiagonal = 8,    // u and v swapped
};

// Each shape as it is meant: how many parts it has, whether an outline
// closes, and which mirrors leave it as it is. The reducer's wide end marks
// the larger pipe and the letters read the right way round, so those mirrors
// are missing on purpose.
TEST(SymbolTable, EachShapeIsWhatItDepicts) {
    const struct {
        Symbol id;
        const char* shape;
        int parts;
        bool closed;
        unsigned mirrors;
    } cases[] = {
        {Symbol::Valve, "end bars, crossed triangles between", 3, true, kAcrossPipe | kEndToEnd},
        {Symbol::Bellow, "a body with folds", 1, true, kAcrossPipe | kEndToEnd},
        {Symbol::Reducer, "a cone", 1, true, kAcrossPipe},
        {Symbol::Anchor, "a hatched wall", 1, false, kAcrossPipe},
        {Symbol::Flange, "two faces", 2, false, kAcrossPipe | kAcrossAxis},
        {Symbol::Tee, "T in a box", 2, true, kAcrossAxis},
        {Symbol::Forces, "F in a box", 2, true, 0},
        {Symbol::Sif, "S in a box", 2, true, 0},
        {Symbol::History, "H in a box", 2, true, kAcrossAxis},
        {Symbol::Frequency, "Q in a box", 2, true, 0},
        {Symbol::Spectrum, "P in a box", 2, true, 0},
        {Symbol::Cut, "C in a box", 2, true, 0},
        {Symbol::Weight, "W in a box", 2, true, kAcrossAxis},
        {Symbol::Mass, "M in a box", 2, true, kAcrossAxis},
        {Symbol::Rigid, "a stem under a hatched wall", 1, false, kAcrossAxis},
        {Symbol::Spring, "a coil on a stem", 1, false, 0},
        {Symbol::Constant, "a triangle on a stem", 1, true, kAcrossAxis},
        {Symbol::Hanger, "a can holding a coil", 1, true, 0},
        {Symbol::Snubber, "a cylinder on a stem", 1, true, kAcrossAxis},
        {Symbol::Guide, "two rails", 2, false, kAcrossPipe | kAcrossAxis},
        {Symbol::LineStop, "a double arrow along the pipe", 1, false, kAcrossAxis},
        {Symbol::Rotation, "a crossed can", 1, true, kAcrossAxis},
        {Symbol::Inclined, "a can on a stem", 1, true, kAcrossAxis},
        {Symbol::OneWay, "an arrow", 1, false, kAcrossAxis},
        {Symbol::LimitStop, "two arrows facing the pipe", 2, false, kAcrossPipe | kAcrossAxis},
        {Symbol::AxisArrow, "an arrow with a closed head", 1, true, kAcrossAxis},
        {Symbol::Dimension0, "a dimension line between extension lines", 1, false, kEndToEnd},
        {Symbol::Dimension120, "a dimension line between extension lines", 1, false, kEndToEnd},
        {Symbol::BendMark, "legs to both nodes and the corner", 2, false, kDiagonal},
    };
    ASSERT_EQ(std::size(cases), static_cast<size_t>(kSymbolCount));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << symbol_def(c.id).name << ": " << c.shape);
        const StrokeRecorder rec = unit_replay(c.id);
        EXPECT_EQ(parts(rec), c.parts);
        EXPECT_EQ(has_closed_outline(rec), c.closed);
        EXPECT_EQ(looks_the_same(rec, [](Vertex v) { return Vertex{v.first, -v.second}; }),
                  (c.mirrors & kAcrossPipe) != 0);
        EXPECT_EQ(looks_the_same(rec, [](Vertex v) { return Vertex{-v.first, v.second}; }),
                  (c.mirrors & kAcrossAxis) != 0);
        EXPECT_EQ(looks_the_same(rec, [](Vertex v) { return Vertex{10000 - v.first, v.second}; }),
                  (c.mirrors & kEndToEnd) != 0);
        EXPECT_EQ(looks_the_same(rec, [](Vertex v) { return Vertex{v.second, v.first}; }),
                  (c.mirrors & kDiagonal) != 0);
    }
}

// An in-line symbol spans its segment, from the host point (0) to the next
// point (10), and stays within half the segment's length across the pipe;
// every other symbol stays within the ten units of its frame around its
// point.
TEST(SymbolTable, SymbolsStayWithinTheirFrame) {
    for (const SymbolDef& s : symbol_table()) {
        SCOPED_TRACE(s.name);
        const Box b = unit_replay(s.id).drawn_box();
        if (s.id == Symbol::Valve || s.id == Symbol::Bellow || s.id == Symbol::Reducer) {
            EXPECT_NEAR(b.xlo, 0, 1e-6);
            EXPECT_NEAR(b.xhi, 10, 1e-6);
            EXPECT_LE(std::max(-b.ylo, b.yhi), 5 + 1e-6);
        } else {
            EXPECT_LE(std::max({-b.xlo, b.xhi, -b.ylo, b.yhi}), 10 + 1e-6);
        }
        EXPECT_LT(b.xlo, b.xhi);  // every symbol has width and height
        EXPECT_LT(b.ylo, b.yhi);
    }
}

// A support that carries the pipe, or acts along a direction, starts at its
// point and stands on one side of it; the one-way arrow ends at its point.
// Guides, stops and the flange's faces leave the point itself free: the
// pipe runs through them.
TEST(SymbolTable, SupportsStandOnTheirPoint) {
    for (Symbol id : {Symbol::Rigid, Symbol::Spring, Symbol::Constant, Symbol::Hanger, Symbol::Snubber,
                      Symbol::Rotation, Symbol::Inclined}) {
        const StrokeRecorder rec = unit_replay(id);
        EXPECT_TRUE(touches_origin(rec)) << symbol_def(id).name;
        EXPECT_NEAR(rec.drawn_box().ylo, 0, 1e-6) << symbol_def(id).name;
    }
    const StrokeRecorder one_way = unit_replay(Symbol::OneWay);
    EXPECT_TRUE(touches_origin(one_way));
    EXPECT_NEAR(one_way.drawn_box().yhi, 0, 1e-6);
    for (Symbol id : {Symbol::Guide, Symbol::LineStop, Symbol::LimitStop, Symbol::Flange})
        EXPECT_FALSE(touches_origin(unit_replay(id))) << symbol_def(id).name;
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
