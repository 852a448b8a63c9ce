#include "graphics/plotsymb.h"

#include <array>
#include <cmath>

#include "db/model.h"

namespace ravo {
namespace {

constexpr Stroke M(float dx, float dy) { return {kPenMove, dx, dy}; }
constexpr Stroke L(float dx, float dy) { return {kPenDraw, dx, dy}; }

// The letter symbols start alike: a 4 x 4 square standing 2 units above the
// point, with the pen back at its bottom middle; the letter follows.
constexpr std::array<Stroke, 6> kBox = {L(0, 2), L(2, 0), L(0, 4), L(-4, 0), L(0, -4), L(2, 0)};

template <size_t N>
constexpr std::array<Stroke, 6 + N> boxed(const std::array<Stroke, N>& letter) {
    std::array<Stroke, 6 + N> out{};
    for (size_t i = 0; i < 6; ++i) out[i] = kBox[i];
    for (size_t i = 0; i < N; ++i) out[6 + i] = letter[i];
    return out;
}

template <typename... S>
constexpr std::array<Stroke, sizeof...(S)> strokes(S... s) {
    return {s...};
}

constexpr auto kValve = strokes(M(0, 4), L(0, -8), M(1, 0), L(0, 8), L(8, -8), L(0, 8), L(-8, -8),
                                M(9, 0), L(0, 8));
constexpr auto kBellow = strokes(M(0, 4), L(10, 0), L(0, -8), L(-10, 0), L(0, 8), M(2, 0),
                                 L(0, -8), M(2, 8), L(0, -8), M(2, 8), L(0, -8), M(2, 8), L(0, -8));
constexpr auto kReducer = strokes(M(0, 5), L(10, -2), L(0, -6), L(-10, -2), L(0, 10));
constexpr auto kAnchor = strokes(M(3, 4), L(-3, 0), M(3, -2), L(-3, 0), M(3, -2), L(-3, 0),
                                 M(3, -2), L(-3, 0), M(3, -2), L(-3, 0), L(0, 8));
constexpr auto kFlange = strokes(M(1, 3), L(0, -6), M(-2, 0), L(0, 6));
constexpr auto kTee = boxed(strokes(M(0, 1), L(0, 2), M(-1, 0), L(2, 0)));
constexpr auto kForces = boxed(strokes(M(-1, 1), L(0, 2), L(2, 0), M(-2, -1), L(1.5f, 0)));
constexpr auto kSif = boxed(strokes(M(-1, 1), L(2, 0), L(0, 1), L(-2, 0), L(0, 1), L(2, 0)));
constexpr auto kHistory = boxed(strokes(M(-1, 1), L(0, 2), M(0, -1), L(2, 0), M(0, 1), L(0, -2)));
constexpr auto kFrequency = boxed(strokes(M(-1, 1), L(0, 2), L(2, 0), L(0, -2), L(-2, 0), M(1, 1),
                                          L(1.5f, -1.5f)));
constexpr auto kSpectrum = boxed(strokes(M(-1, 1), L(0, 2), L(2, 0), L(0, -1), L(-2, 0)));
constexpr auto kCut = boxed(strokes(M(1, 1), L(-2, 0), L(0, 2), L(2, 0)));
constexpr auto kWeight = boxed(strokes(M(-1, 3), L(0, -2), L(1, 2), L(1, -2), L(0, 2)));
constexpr auto kMass = boxed(strokes(M(-1, 1), L(0, 2), L(1, -2), L(1, 2), L(0, -2)));
constexpr auto kRigid = strokes(L(0, 6), M(2, 2), L(0, -2), M(-1, 2), L(0, -2), M(-1, 2), L(0, -2),
                                M(-1, 2), L(0, -2), M(-1, 2), L(0, -2), L(4, 0));
constexpr auto kSpring = strokes(L(0, 2), L(1.5f, 0.5f), L(-3, 1), L(3, 1), L(-3, 1), L(3, 1),
                                 L(-3, 1), L(1.5f, 0.5f), L(0, 1));
constexpr auto kConstant = strokes(L(0, 6), L(2, 0), L(-2, 2), L(-2, -2), L(2, 0));
constexpr auto kHanger = strokes(L(0, 2), L(1.5f, 0), L(0, 5), L(-3, 0), L(0, -5), L(1.5f, 0),
                                 M(0, 5), L(0, 2), M(1.5f, -7), L(-3, 1.25f), L(3, 1.25f),
                                 L(-3, 1.25f), L(3, 1.25f));
constexpr auto kSnubber = strokes(L(0, 6), M(1.5f, 0), L(-3, 0), M(1.5f, 2), L(1.5f, 0), L(0, -5),
                                  L(-3, 0), L(0, 5), L(1.5f, 0), L(0, 2));
constexpr auto kGuide = strokes(M(2.5f, 1.5f), L(-5, 0), M(0, -3), L(5, 0));
constexpr auto kLineStop = strokes(M(1.75f, 3), L(0.75f, -1), L(-0.75f, -1), M(0.75f, 1), L(-5, 0),
                                   L(0.75f, 1), M(-0.75f, -1), L(0.75f, -1));
constexpr auto kRotation = strokes(L(0, 2), L(1.5f, 0), L(0, 5), L(-3, 0), L(0, -5), L(1.5f, 0),
                                   M(0, 5), L(0, 2), M(1.5f, -7), L(-3, 5), M(3, 0), L(-3, -5));
constexpr auto kInclined = strokes(L(0, 2), L(1.5f, 0), L(0, 5), L(-3, 0), L(0, -5), L(1.5f, 0),
                                   M(0, 5), L(0, 2));
constexpr auto kOneWay = strokes(M(-2, -2), L(2, 2), L(2, -2), M(-2, 2), L(0, -6));
constexpr auto kLimitStop = strokes(M(-1.5f, -2.5f), L(1.5f, 1.5f), L(1.5f, -1.5f),
                                    M(-1.5f, 1.5f), L(0, -4), M(0, 5), M(-1.5f, 2.5f),
                                    L(1.5f, -1.5f), L(1.5f, 1.5f), M(-1.5f, -1.5f), L(0, 4));
constexpr auto kAxisArrow = strokes(L(0, 7), L(1.8f, 0), L(-1.8f, 2.6f), L(-1.8f, -2.6f),
                                    L(1.8f, 0));
constexpr auto kDimension0 = strokes(M(0, -1), L(0, -5), M(0, 1), L(10, 0), M(0, -1), L(0, 5));
constexpr auto kDimension120 = strokes(M(0, -1), L(0, -7), M(0, 1), L(10, 0), M(0, -1), L(0, 7));
constexpr auto kBendMark = strokes(L(0, 7), M(0, -7), L(7, 0), M(3, 0), L(0, 10), L(-10, 0));

constexpr SymbolDef kSymbols[] = {
    {Symbol::Valve, "valve", kValve},
    {Symbol::Bellow, "bellow", kBellow},
    {Symbol::Reducer, "reducer", kReducer},
    {Symbol::Anchor, "anchor", kAnchor},
    {Symbol::Flange, "flange", kFlange},
    {Symbol::Tee, "tee", kTee},
    {Symbol::Forces, "forces", kForces},
    {Symbol::Sif, "SIF", kSif},
    {Symbol::History, "history", kHistory},
    {Symbol::Frequency, "frequency", kFrequency},
    {Symbol::Spectrum, "spectrum", kSpectrum},
    {Symbol::Cut, "cut", kCut},
    {Symbol::Weight, "weight", kWeight},
    {Symbol::Mass, "mass", kMass},
    {Symbol::Rigid, "rigid", kRigid},
    {Symbol::Spring, "spring", kSpring},
    {Symbol::Constant, "constant", kConstant},
    {Symbol::Hanger, "hanger", kHanger},
    {Symbol::Snubber, "snubber", kSnubber},
    {Symbol::Guide, "guide", kGuide},
    {Symbol::LineStop, "line stop", kLineStop},
    {Symbol::Rotation, "rotation", kRotation},
    {Symbol::Inclined, "inclined", kInclined},
    {Symbol::OneWay, "one-way", kOneWay},
    {Symbol::LimitStop, "limit stop", kLimitStop},
    {Symbol::AxisArrow, "axis arrow", kAxisArrow},
    {Symbol::Dimension0, "dimension, variant 0", kDimension0},
    {Symbol::Dimension120, "dimension, variant 120", kDimension120},
    {Symbol::BendMark, "bend mark", kBendMark},
};
static_assert(std::size(kSymbols) == kSymbolCount);

constexpr DimensionSymbol kDimensions[] = {
    {Symbol::Dimension0, {5, -5.5f}, {{0, -5}, {10, -5}}},
    {Symbol::Dimension120, {5, -6.5f}, {{0, -7}, {10, -7}}},
};

// Support sub-types 1-11 and pipe support sub-types 21-26.
constexpr Symbol kSupportSymbols[] = {
    Symbol::Rigid,    Symbol::Spring,   Symbol::Constant, Symbol::Hanger,
    Symbol::Snubber,  Symbol::Guide,    Symbol::LineStop, Symbol::Rotation,
    Symbol::Inclined, Symbol::OneWay,   Symbol::LimitStop,
};
constexpr Symbol kPipeSupportSymbols[] = {
    Symbol::Rigid,  Symbol::Spring,   Symbol::Constant,
    Symbol::Hanger, Symbol::Inclined, Symbol::Inclined,
};

struct KindSymbol {
    int kind;
    Symbol id;
};
constexpr KindSymbol kKindSymbols[] = {
    {kAnchorRow, Symbol::Anchor},       {kSifRow, Symbol::Sif},
    {kWeightRow, Symbol::Weight},       {kForcesRow, Symbol::Forces},
    {kMassRow, Symbol::Mass},           {kCutRow, Symbol::Cut},
    {kValveRow, Symbol::Valve},         {kFlangeRow, Symbol::Flange},
    {kReducerRow, Symbol::Reducer},     {kBellowRow, Symbol::Bellow},
    {kTeeRow, Symbol::Tee},             {kTimeHistoryRow, Symbol::History},
    {kFrequencyRow, Symbol::Frequency}, {kSpectrumRow, Symbol::Spectrum},
};

vec2 make2(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

vec2 scaled(vec2 v, double s) { return make2(v.x * s, v.y * s); }

// v made a unit vector (left as it is when it has no length) times s.
vec2 unit_times(vec2 v, double s) {
    vnorm2(v);
    return scaled(v, s);
}

// u turned a right angle clockwise: across the pipe in the screen plane.
vec2 right_angle(vec2 u) { return {u.y, -u.x}; }

// Support sub-types 1-11, then pipe support sub-types 21-26.
constexpr FrameStyle kSupportStyles[] = {
    FrameStyle::Vertical,  FrameStyle::Vertical, FrameStyle::Vertical, FrameStyle::Vertical,
    FrameStyle::Direction, FrameStyle::Plain,    FrameStyle::Plain,    FrameStyle::Direction,
    FrameStyle::Direction, FrameStyle::Direction, FrameStyle::Direction,
};
constexpr FrameStyle kPipeSupportStyles[] = {
    FrameStyle::Vertical, FrameStyle::Vertical, FrameStyle::Vertical,
    FrameStyle::Vertical, FrameStyle::Fixed,    FrameStyle::Fixed,
};

// The one-way directions, picked at (k - 1) / 2, plus 3 when k is odd.
constexpr vec3 kOneWayAxes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};

}  // namespace

std::span<const SymbolDef> symbol_table() { return kSymbols; }

const SymbolDef& symbol_def(Symbol id) { return kSymbols[static_cast<int>(id)]; }

std::span<const Stroke> symbol_strokes(Symbol id) { return symbol_def(id).strokes; }

const SymbolDef* symbol_for_row(int kind, int sub_type) {
    if (kind == kSupportRow) {
        if (sub_type < 1 || sub_type > 11) return nullptr;
        return &symbol_def(kSupportSymbols[sub_type - 1]);
    }
    if (kind == kPipeSupportRow) {
        if (sub_type < 21 || sub_type > 26) return nullptr;
        return &symbol_def(kPipeSupportSymbols[sub_type - 21]);
    }
    for (const KindSymbol& k : kKindSymbols)
        if (k.kind == kind) return &symbol_def(k.id);
    return nullptr;
}

const DimensionSymbol& dimension_symbol(int variant) {
    return kDimensions[variant == 120 ? 1 : 0];
}

vec2 frame_point(const SymbolFrame& f, vec2 step) {
    return make2(f.origin.x + step.x * f.u.x + step.y * f.v.x,
                 f.origin.y + step.x * f.u.y + step.y * f.v.y);
}

void dimension_arrowheads(const DimensionSymbol& d, const SymbolFrame& f, double scale,
                          StrokeSink& sink) {
    const vec2 q = unit_times(f.u, scale);
    const double ends[2] = {1.2, -1.2};
    for (int i = 0; i < 2; ++i) {
        const double w = ends[i];
        const vec2 at = frame_point(f, d.arrow_steps[i]);
        sink.move(at.x, at.y);
        sink.relative_line(0.25 * f.v.x + w * q.x, 0.25 * f.v.y + w * q.y);
        sink.relative_line(-0.5 * f.v.x, -0.5 * f.v.y);
        sink.relative_line(0.25 * f.v.x - w * q.x, 0.25 * f.v.y - w * q.y);
        sink.move(f.origin.x, f.origin.y);
    }
}

std::vector<std::string> dimension_texts(const std::string (&offsets)[3]) {
    static constexpr const char* kAxisNames[3] = {"X=", "Y=", "Z="};
    std::string t[3];
    int given = 0;
    for (int i = 0; i < 3; ++i) {
        t[i] = offsets[i].substr(0, offsets[i].find('\0'));
        t[i].erase(t[i].find_last_not_of(' ') + 1);
        if (!t[i].empty()) ++given;
    }
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
        if (t[i].empty()) continue;
        if (given == 1)
            lines.push_back(t[i][0] == '-' ? t[i].substr(1) : t[i]);
        else
            lines.push_back(kAxisNames[i] + t[i]);
    }
    return lines;
}

SymbolFrame inline_frame(vec2 p, vec2 q, bool axis_view, vec2 across, int size,
                         bool wide_end_at_q) {
    SymbolFrame f;
    f.u = make2((double(q.x) - p.x) * 0.1, (double(q.y) - p.y) * 0.1);
    f.v = unit_times(axis_view ? right_angle(f.u) : across, size * vlen2(f.u) * 0.1);
    f.origin = p;
    if (wide_end_at_q) {
        f.u = scaled(f.u, -1);
        f.origin = q;
    }
    return f;
}

SymbolFrame attached_frame(FrameStyle style, const AttachedFrameInput& in) {
    const double m = in.unit;
    SymbolFrame f;
    f.origin = in.origin;
    f.u = unit_times(in.along, m);
    f.v = unit_times(in.axis_view ? right_angle(in.along) : in.slot, m);
    switch (style) {
    case FrameStyle::Plain:
        break;
    case FrameStyle::Vertical:
    case FrameStyle::Letter:
        // u across the screen from left to right, v up the model (or up
        // the screen for the letters).
        if (std::fabs(f.u.x) < 0.000001) f.u = f.v;
        if (f.u.x < 0) f.u = scaled(f.u, -1);
        f.v = unit_times(in.vertical, m);
        if (style == FrameStyle::Letter) f.v = make2(0, std::fabs(m));
        break;
    case FrameStyle::Direction: {
        vec2 u = in.along, v = in.direction;
        vnorm2(u);
        vnorm2(v);
        // A direction seen along the pipe would lay the symbol flat on it.
        const double c = double(u.x) * v.x + double(u.y) * v.y;
        if (std::fabs(std::fabs(c) - 1) < 0.05) {
            v = in.slot;
            vnorm2(v);
        }
        f.u = scaled(u, m);
        f.v = scaled(v, m);
        break;
    }
    case FrameStyle::Fixed:
        f.v = unit_times(in.direction, m);
        break;
    }
    return f;
}

bool support_frame_style(int kind, int sub_type, FrameStyle& style) {
    if (kind == kSupportRow && sub_type >= 1 && sub_type <= 11) {
        style = kSupportStyles[sub_type - 1];
        return true;
    }
    if (kind == kPipeSupportRow && sub_type >= 21 && sub_type <= 26) {
        style = kPipeSupportStyles[sub_type - 21];
        return true;
    }
    return false;
}

bool one_way_direction(int k, vec3& w) {
    if (k < 1 || k > 6) return false;
    w = kOneWayAxes[(k - 1) / 2 + (k % 2 ? 3 : 0)];
    return true;
}

void replay(std::span<const Stroke> list, const SymbolFrame& f, StrokeSink& sink) {
    sink.move(f.origin.x, f.origin.y);
    for (const Stroke& s : list) {
        double dx = s.dx * f.u.x + s.dy * f.v.x;
        double dy = s.dx * f.u.y + s.dy * f.v.y;
        if (s.pen)
            sink.relative_line(dx, dy);
        else
            sink.relative_move(dx, dy);
    }
}

}  // namespace ravo
