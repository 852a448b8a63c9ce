#include "graphics/plotsymb.h"

#include <array>
#include <cmath>

#include "db/dbm.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "graphics/output.h"
#include "graphics/plot.h"
#include "graphics/primitives.h"
#include "graphics/view.h"
#include "core/report.h"
#include "core/encode.h"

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

constexpr auto kValveStrokes = strokes(M(0, 4), L(0, -8), M(1, 0), L(0, 8), L(8, -8), L(0, 8), L(-8, -8),
                                M(9, 0), L(0, 8));
constexpr auto kBellowStrokes = strokes(M(0, 4), L(10, 0), L(0, -8), L(-10, 0), L(0, 8), M(2, 0),
                                 L(0, -8), M(2, 8), L(0, -8), M(2, 8), L(0, -8), M(2, 8), L(0, -8));
constexpr auto kReducerStrokes = strokes(M(0, 5), L(10, -2), L(0, -6), L(-10, -2), L(0, 10));
constexpr auto kAnchorStrokes = strokes(M(3, 4), L(-3, 0), M(3, -2), L(-3, 0), M(3, -2), L(-3, 0),
                                 M(3, -2), L(-3, 0), M(3, -2), L(-3, 0), L(0, 8));
constexpr auto kFlangeStrokes = strokes(M(1, 3), L(0, -6), M(-2, 0), L(0, 6));
constexpr auto kTeeStrokes = boxed(strokes(M(0, 1), L(0, 2), M(-1, 0), L(2, 0)));
constexpr auto kForcesStrokes = boxed(strokes(M(-1, 1), L(0, 2), L(2, 0), M(-2, -1), L(1.5f, 0)));
constexpr auto kSifStrokes = boxed(strokes(M(-1, 1), L(2, 0), L(0, 1), L(-2, 0), L(0, 1), L(2, 0)));
constexpr auto kHistoryStrokes = boxed(strokes(M(-1, 1), L(0, 2), M(0, -1), L(2, 0), M(0, 1), L(0, -2)));
constexpr auto kFrequencyStrokes = boxed(strokes(M(-1, 1), L(0, 2), L(2, 0), L(0, -2), L(-2, 0), M(1, 1),
                                          L(1.5f, -1.5f)));
constexpr auto kSpectrumStrokes = boxed(strokes(M(-1, 1), L(0, 2), L(2, 0), L(0, -1), L(-2, 0)));
constexpr auto kCutStrokes = boxed(strokes(M(1, 1), L(-2, 0), L(0, 2), L(2, 0)));
constexpr auto kWeightStrokes = boxed(strokes(M(-1, 3), L(0, -2), L(1, 2), L(1, -2), L(0, 2)));
constexpr auto kMassStrokes = boxed(strokes(M(-1, 1), L(0, 2), L(1, -2), L(1, 2), L(0, -2)));
constexpr auto kRigidStrokes = strokes(L(0, 6), M(2, 2), L(0, -2), M(-1, 2), L(0, -2), M(-1, 2), L(0, -2),
                                M(-1, 2), L(0, -2), M(-1, 2), L(0, -2), L(4, 0));
constexpr auto kSpringStrokes = strokes(L(0, 2), L(1.5f, 0.5f), L(-3, 1), L(3, 1), L(-3, 1), L(3, 1),
                                 L(-3, 1), L(1.5f, 0.5f), L(0, 1));
constexpr auto kConstantStrokes = strokes(L(0, 6), L(2, 0), L(-2, 2), L(-2, -2), L(2, 0));
constexpr auto kHangerStrokes = strokes(L(0, 2), L(1.5f, 0), L(0, 5), L(-3, 0), L(0, -5), L(1.5f, 0),
                                 M(0, 5), L(0, 2), M(1.5f, -7), L(-3, 1.25f), L(3, 1.25f),
                                 L(-3, 1.25f), L(3, 1.25f));
constexpr auto kSnubberStrokes = strokes(L(0, 6), M(1.5f, 0), L(-3, 0), M(1.5f, 2), L(1.5f, 0), L(0, -5),
                                  L(-3, 0), L(0, 5), L(1.5f, 0), L(0, 2));
constexpr auto kGuideStrokes = strokes(M(2.5f, 1.5f), L(-5, 0), M(0, -3), L(5, 0));
constexpr auto kLineStopStrokes = strokes(M(1.75f, 3), L(0.75f, -1), L(-0.75f, -1), M(0.75f, 1), L(-5, 0),
                                   L(0.75f, 1), M(-0.75f, -1), L(0.75f, -1));
constexpr auto kRotationStrokes = strokes(L(0, 2), L(1.5f, 0), L(0, 5), L(-3, 0), L(0, -5), L(1.5f, 0),
                                   M(0, 5), L(0, 2), M(1.5f, -7), L(-3, 5), M(3, 0), L(-3, -5));
constexpr auto kInclinedStrokes = strokes(L(0, 2), L(1.5f, 0), L(0, 5), L(-3, 0), L(0, -5), L(1.5f, 0),
                                   M(0, 5), L(0, 2));
constexpr auto kOneWayStrokes = strokes(M(-2, -2), L(2, 2), L(2, -2), M(-2, 2), L(0, -6));
constexpr auto kLimitStopStrokes = strokes(M(-1.5f, -2.5f), L(1.5f, 1.5f), L(1.5f, -1.5f),
                                    M(-1.5f, 1.5f), L(0, -4), M(0, 5), M(-1.5f, 2.5f),
                                    L(1.5f, -1.5f), L(1.5f, 1.5f), M(-1.5f, -1.5f), L(0, 4));
constexpr auto kAxisArrowStrokes = strokes(L(0, 7), L(1.8f, 0), L(-1.8f, 2.6f), L(-1.8f, -2.6f),
                                    L(1.8f, 0));
constexpr auto kDimension0Strokes = strokes(M(0, -1), L(0, -5), M(0, 1), L(10, 0), M(0, -1), L(0, 5));
constexpr auto kDimension120Strokes = strokes(M(0, -1), L(0, -7), M(0, 1), L(10, 0), M(0, -1), L(0, 7));
constexpr auto kBendMarkStrokes = strokes(L(0, 7), M(0, -7), L(7, 0), M(3, 0), L(0, 10), L(-10, 0));

constexpr SymbolDef kSymbols[] = {
    {Symbol::Valve, "valve", kValveStrokes},
    {Symbol::Bellow, "bellow", kBellowStrokes},
    {Symbol::Reducer, "reducer", kReducerStrokes},
    {Symbol::Anchor, "anchor", kAnchorStrokes},
    {Symbol::Flange, "flange", kFlangeStrokes},
    {Symbol::Tee, "tee", kTeeStrokes},
    {Symbol::Forces, "forces", kForcesStrokes},
    {Symbol::Sif, "SIF", kSifStrokes},
    {Symbol::History, "history", kHistoryStrokes},
    {Symbol::Frequency, "frequency", kFrequencyStrokes},
    {Symbol::Spectrum, "spectrum", kSpectrumStrokes},
    {Symbol::Cut, "cut", kCutStrokes},
    {Symbol::Weight, "weight", kWeightStrokes},
    {Symbol::Mass, "mass", kMassStrokes},
    {Symbol::Rigid, "rigid", kRigidStrokes},
    {Symbol::Spring, "spring", kSpringStrokes},
    {Symbol::Constant, "constant", kConstantStrokes},
    {Symbol::Hanger, "hanger", kHangerStrokes},
    {Symbol::Snubber, "snubber", kSnubberStrokes},
    {Symbol::Guide, "guide", kGuideStrokes},
    {Symbol::LineStop, "line stop", kLineStopStrokes},
    {Symbol::Rotation, "rotation", kRotationStrokes},
    {Symbol::Inclined, "inclined", kInclinedStrokes},
    {Symbol::OneWay, "one-way", kOneWayStrokes},
    {Symbol::LimitStop, "limit stop", kLimitStopStrokes},
    {Symbol::AxisArrow, "axis arrow", kAxisArrowStrokes},
    {Symbol::Dimension0, "dimension, variant 0", kDimension0Strokes},
    {Symbol::Dimension120, "dimension, variant 120", kDimension120Strokes},
    {Symbol::BendMark, "bend mark", kBendMarkStrokes},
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
        if (s.pen == kPenDraw)
            sink.relative_line(dx, dy);
        else
            sink.relative_move(dx, dy);
    }
}

}  // namespace ravo

// ---- the symbols of the model ---------------------------------------------

namespace ravo {
namespace {

constexpr const char* kModule = "plotsymb";
constexpr int kErrorSupportType = 1;
constexpr int kErrorPipeSupportType = 2;
constexpr int kErrorRowKind = 3;

constexpr int kCategoryDimensions = 92;
constexpr int kGroupInline = 3;
constexpr int kGroupAttached = 4;

constexpr SymbolKind kSymbolKinds[] = {
    {17, kValveRow, 21, 'V', gcr::kValveCount, gcr::kValveHead},
    {20, kBellowRow, 24, 'B', gcr::kBellowCount, gcr::kBellowHead},
    {19, kReducerRow, 23, 'R', gcr::kReducerCount, gcr::kReducerHead},
    {1, kAnchorRow, 11, 'A', gcr::kAnchorCount, gcr::kAnchorHead},
    {2, kSupportRow, 12, 'S', gcr::kSupportCount, gcr::kSupportHead},
    {18, kFlangeRow, 22, 'G', gcr::kFlangeCount, gcr::kFlangeHead},
    {21, kTeeRow, 25, 'T', gcr::kTeeCount, gcr::kTeeHead},
    {14, kForcesRow, 15, 'F', gcr::kForcesCount, gcr::kForcesHead},
    {12, kSifRow, 13, 'I', gcr::kSifCount, gcr::kSifHead},
    {30, kTimeHistoryRow, 36, 'H', gcr::kTimeHistoryCount, gcr::kTimeHistoryHead},
    {31, kFrequencyRow, 37, 'Q', gcr::kFrequencyCount, gcr::kFrequencyHead},
    {32, kSpectrumRow, 38, 'Q', gcr::kSpectrumCount, gcr::kSpectrumHead},
    {16, kCutRow, 17, 'U', gcr::kCutCount, gcr::kCutHead},
    {13, kWeightRow, 14, 'W', gcr::kWeightCount, gcr::kWeightHead},
    {15, kMassRow, 16, 'M', gcr::kMassCount, gcr::kMassHead},
};

vec3 line_point(const LineRow& l) { return {l.coord(0), l.coord(1), l.coord(2)}; }
vec3 node_point(const BendNode& b) { return {b.coord(0), b.coord(1), b.coord(2)}; }

bool is_line_kind(const uint8_t* r) { return r && (r[0] == kPointLine || r[0] == kBendPointLine); }

// The point of a line, or of its bend node `which` (kNodeNear, kNodeMiddle,
// kNodeFar) when that is asked for; false for a missing or damaged node.
bool spot_of(int line, int which, ModelSpot& spot) {
    uint8_t* r = db_row(line_row(line));
    if (!is_line_kind(r)) return false;
    const LineRow l(r);
    if (which == 0) {
        spot.model = line_point(l);
    } else {
        const BendPointLineRow b(r);
        const int node = which == kNodeNear ? b.near_node() : which == kNodeMiddle ? b.mid_node() : b.far_node();
        uint8_t* n = db_row(node);
        if (!n || n[0] != kBendNodeRow) return false;
        spot.model = node_point(BendNode(n));
    }
    spot.view = project_point(spot.model);
    return true;
}

// The line carrying an attached row: its line row must be a point or bend
// point line that the line table holds under its own number.
int host_line(const AttachedRow& a) {
    uint8_t* r = db_row(a.line_row());
    if (!is_line_kind(r)) return 0;
    const int line = LineRow(r).line_number();
    return line_row(line) == a.line_row() ? line : 0;
}

bool axis_view() {
    const int n = graphic_settings().preset_view();
    return n >= 1 && n <= 3;
}

vec2 diff(vec2 a, vec2 b) { return make2(double(a.x) - b.x, double(a.y) - b.y); }

// The screen replays the strokes; the CAD script inserts its block, the
// EKM file lays the symbol in model space, the others replay the strokes.
void fan_symbol(const SymbolPlacement& p) {
    replay_strokes(p.frame, p.strokes);
    if (!any_output_active()) return;
    for_outputs([&](DrawOutput& o) {
        switch (o.kind()) {
        case OutputKind::CadScript: o.insert_symbol(p); break;
        case OutputKind::Ekm: o.whole_symbol(p); break;
        default: o.strokes(p.frame, p.strokes); break;
        }
    });
}

// The outside diameter of a line's pipe section in inches, false when the
// line has none or its text is no number.
bool section_diameter(const LineRow& l, double& inches) {
    uint8_t* r = db_row(l.pipe_section());
    if (!r || r[0] != kPipeSectionRow) return false;
    const std::string text = PipeSection(r).outside_diameter();
    if (text.find_first_not_of(' ') == std::string::npos) return false;
    uint16_t error = 0;
    inches = chtoinch(text.c_str(), error);
    return error == 0;
}

// A reducer whose host has the smaller section turns round, so that its
// wide end stands at the larger pipe.
bool wide_end_at_next(int host, int next) {
    const LineRow p(db_row(line_row(host))), q(db_row(line_row(next)));
    double dp = 0, dq = 0;
    return section_diameter(p, dp) && section_diameter(q, dq) && dp < dq;
}

void draw_inline(const SymbolTables& tables, const SymbolKind& k, const AttachedRow& a, int row) {
    const int line = host_line(a);
    const int next = line ? next_connected(line) : 0;
    if (!next || !tables.in_drawn_range(line) || !tables.in_drawn_range(next)) return;
    ModelSpot p, q;
    if (!spot_of(line, 0, p) || !spot_of(next, bend_with_geometry(next) ? kNodeNear : 0, q)) return;
    const int size = item_size(k.item);
    const vec3 slot = tables.orientation(row);
    const bool turned = k.kind == kReducerRow && wide_end_at_next(line, next);

    const std::string size_text = graphic_settings().item_size_text(k.item);
    SymbolPlacement s;
    s.strokes = symbol_for_row(k.kind, 0)->strokes;
    s.frame = inline_frame(p.view, q.view, axis_view(), project_direction(slot), size, turned);
    s.category = k.category;
    s.row = row;
    s.size_text = size_text;
    s.pipe_direction = s.frame.u;
    s.model_orientation = slot;
    fan_symbol(s);
    fan_move_to_spot(q);
}

// Where an attached symbol stands and the line it is turned by: on a bend
// with computed geometry the position text picks the node (and the
// neighbour behind it for near and mid, ahead for far); elsewhere the point
// and the next line, or the previous one at the end of a run.
bool attached_place(const AttachedRow& a, int line, ModelSpot& origin, int& neighbour) {
    if (bend_with_geometry(line)) {
        const std::string pos = a.bend_position();
        const int which = position_field(pos.c_str());
        if (which < kNodeNear || which > kNodeFar) return false;
        neighbour = which == kNodeFar ? next_connected(line) : prev_connected(line);
        return spot_of(line, which, origin);
    }
    neighbour = next_connected(line);
    if (!neighbour) neighbour = prev_connected(line);
    return spot_of(line, 0, origin);
}

// A support's own direction: the X, Y or Z axis of a limit stop's direction
// index 1-3, a one-way support's signed axis, else its three direction
// texts. False when the texts are no numbers or give no direction.
bool support_direction(const Support& s, vec3& w) {
    if (s.type() == kLimitStop && s.direction() >= 1 && s.direction() <= 3) {
        w = vec3{};
        (&w.x)[s.direction() - 1] = 1;
        return true;
    }
    if (s.type() == kOneWay) return one_way_direction(s.direction(), w);
    float c[3];
    for (int i = 0; i < 3; ++i) {
        uint16_t error = 0;
        c[i] = static_cast<float>(chtore(s.cosine(i).c_str(), error));
        if (error) return false;
    }
    w = {c[0], c[1], c[2]};
    return vlen3(w) > 0;
}

// The frame style of an attached row and, for the supports, the direction
// their v axis follows in the model; false (after the internal error for a
// sub-type without symbol) when the row is not drawn.
bool attached_style(const SymbolKind& k, const AttachedRow& a, FrameStyle& style, vec3& w) {
    switch (k.kind) {
    case kAnchorRow:
    case kFlangeRow:
        style = FrameStyle::Plain;
        return true;
    case kSupportRow: break;
    default:
        style = FrameStyle::Letter;
        return true;
    }
    const Support s(a.bytes());
    if (!support_frame_style(a.kind(), s.type(), style)) {
        internal_error(kModule, a.kind() == kSupportRow ? kErrorSupportType : kErrorPipeSupportType);
        return false;
    }
    if (style == FrameStyle::Direction) return support_direction(s, w);
    if (style == FrameStyle::Fixed) w = s.type() == 25 ? vec3{1, 0, 0} : vec3{0, 0, 1};
    return true;
}

void draw_attached(const SymbolTables& tables, const SymbolKind& k, const AttachedRow& a, int row) {
    const int line = host_line(a);
    if (!line || !tables.in_drawn_range(line)) return;
    ModelSpot origin, point, near;
    int neighbour = 0;
    if (!attached_place(a, line, origin, neighbour) || !neighbour) return;
    if (!spot_of(line, 0, point) || !spot_of(neighbour, 0, near)) return;
    FrameStyle style;
    vec3 w{};
    if (!attached_style(k, a, style, w)) return;
    const GraphicSettings g = graphic_settings();
    const vec3 slot = tables.orientation(row);

    AttachedFrameInput in;
    in.origin = origin.view;
    in.along = diff(point.view, near.view);
    in.axis_view = axis_view();
    in.slot = project_direction(slot);
    in.unit = item_size(k.item) * g.real(grec::kTextCell, 2) * 0.1;
    in.vertical = project_direction(vertical_axis());
    in.direction = project_direction(w);

    SymbolPlacement s;
    s.sub_type = k.kind == kSupportRow ? Support(a.bytes()).type() : 0;
    s.strokes = symbol_for_row(a.kind(), s.sub_type)->strokes;
    s.frame = attached_frame(style, in);
    s.category = k.category;
    s.row = row;
    const std::string size_text = g.item_size_text(k.item);
    s.size_text = size_text;
    s.pipe_direction = s.frame.u;
    s.model_orientation = slot;
    fan_symbol(s);
}

// The screen and every output that takes strokes.
class FanStrokes : public StrokeSink {
public:
    void move(double x, double y) override { fan_move(make2(x, y)); }
    void relative_move(double dx, double dy) override { fan_move_relative(make2(dx, dy)); }
    void relative_line(double dx, double dy) override { fan_line_relative(make2(dx, dy)); }
};

class PlotTables : public SymbolTables {
public:
    bool in_drawn_range(int line) const override { return ravo::in_drawn_range(line); }
    vec3 orientation(int row) const override {
        const std::span<OrientationSlot> slots = orientation_table();
        uint8_t* r = db_row(row);
        const int slot = r ? AttachedRow(r).slot() : 0;
        if (slot <= 0 || slot >= static_cast<int>(slots.size())) return kNoOrientation;
        return slots[static_cast<size_t>(slot)].vector;
    }

private:
    static constexpr vec3 kNoOrientation{0.57735f, 0.57735f, 0.57735f};
};

const PlotTables kPlotTables;

// The offsets typed on line d, as the file outputs write them at the marker.
void dimension_texts_at(int d, vec2 at, vec2 direction, float size) {
    const LineRow l(db_row(line_row(d)));
    const std::string offsets[3] = {l.offset_text(0), l.offset_text(1), l.offset_text(2)};
    const std::vector<std::string> lines = dimension_texts(offsets);
    if (lines.empty()) return;
    for_outputs([&](DrawOutput& o) {
        o.text_first_line(at, direction, lines[0], size);
        for (size_t i = 1; i < lines.size(); ++i) o.text_next_line(lines[i]);
    });
}

// The CAD script marks a bend at its point, its axes towards the bend's
// tangent points.
void bend_mark(int q, vec2 at) {
    ModelSpot near, far;
    if (!spot_of(q, kNodeNear, near) || !spot_of(q, kNodeFar, far)) return;
    const SymbolFrame f{scaled(diff(near.view, at), 0.1), scaled(diff(far.view, at), 0.1), at};
    for_outputs(OutputKind::CadScript,
                [&](DrawOutput& o) { o.strokes(f, symbol_strokes(Symbol::BendMark)); });
}

void draw_dimension(int q, int d, double a, float text_size) {
    ModelSpot sq, sd;
    if (!spot_of(q, 0, sq) || !spot_of(d, 0, sd)) return;
    SymbolFrame f;
    f.origin = sq.view;
    f.u = scaled(diff(sd.view, sq.view), 0.1);
    const std::span<OrientationSlot> slots = orientation_table();
    const size_t slot = static_cast<size_t>(dimension_slot(q));
    const vec3 across = slot < slots.size() ? slots[slot].vector : vec3{};
    f.v = unit_times(axis_view() ? right_angle(f.u) : project_direction(across), a);
    const bool beside = std::fabs(f.u.x) >= 0.001 ? f.v.y > 0.000001 : f.v.x < 0;
    const DimensionSymbol& dim = dimension_symbol(beside ? 120 : 0);
    fan_strokes(f, symbol_strokes(dim.id));
    const vec2 at = frame_point(f, dim.marker_step);
    marker(at);
    if (any_output_active()) dimension_texts_at(d, at, f.u, text_size);
    FanStrokes sink;
    dimension_arrowheads(dim, f, a, sink);
    const uint8_t* r = db_row(line_row(q));
    if (r && r[0] == kBendPointLine && output_active(OutputKind::CadScript)) bend_mark(q, sq.view);
}

// The rows of a kind list, at most as many as the model has rows.
template <typename F>
void for_list(int head, F f) {
    int n = get_i16(model().global, head);
    for (int guard = rows_allocated(); n != 0 && guard > 0; --guard) {
        uint8_t* r = db_row(n);
        if (!r) return;
        const int next = ListedRow(r).next();
        f(n, r);
        n = next;
    }
}

}  // namespace

std::span<const SymbolKind> symbol_kinds() { return kSymbolKinds; }

const SymbolKind* symbol_kind_of_item(int item) {
    for (const SymbolKind& k : kSymbolKinds)
        if (k.item == item) return &k;
    return nullptr;
}

void draw_symbol_row(const SymbolTables& tables, int item, int row) {
    const SymbolKind* k = symbol_kind_of_item(item);
    uint8_t* r = db_row(row);
    if (!k || !r) return;
    const AttachedRow a(r);
    const bool belongs = a.kind() == k->kind || (k->kind == kSupportRow && a.kind() == kPipeSupportRow);
    if (!belongs) {
        internal_error(kModule, kErrorRowKind);
        return;
    }
    if (a.kind() == kPipeSupportRow && !(a.flags() & kPipeSupportStyle)) return;
    if (k->kind == kValveRow || k->kind == kReducerRow || k->kind == kBellowRow)
        draw_inline(tables, *k, a, row);
    else
        draw_attached(tables, *k, a, row);
}

void draw_kind(const SymbolTables& tables, int item) {
    const SymbolKind* k = symbol_kind_of_item(item);
    if (!k) return;
    const GraphicSettings g = graphic_settings();
    const int colour = g.item_colour(item);
    set_drawing_colour(colour);
    if (get_i16(model().global, k->count) > 0 && any_output_active())
        for_outputs([&](DrawOutput& o) { o.layer(k->category, colour, g.item_shown(item) != 0); });
    for_list(k->head, [&](int n, uint8_t*) { draw_symbol_row(tables, item, n); });
}

const SymbolTables& drawing_tables() { return kPlotTables; }

void draw_dimensions(const SymbolTables& tables) {
    GraphicSettings g = graphic_settings();
    const int colour = g.item_colour(kItemDimensions);
    set_drawing_colour(colour);
    if (any_output_active())
        for_outputs([&](DrawOutput& o) { o.layer(kCategoryDimensions, colour, g.item_shown(kItemDimensions) != 0); });
    const double w = g.real(grec::kWindow, 2) - g.real(grec::kWindow, 0);
    const double vw = g.real(grec::kViewport, 2) - g.real(grec::kViewport, 0);
    const double scale = item_size(kItemDimensions) * 0.1;
    const double a = w / vw * scale * 0.05;
    for (const std::vector<int>& run : pipe_runs())
        for (size_t i = 0; i + 1 < run.size(); ++i)
            if (tables.in_drawn_range(run[i]) && tables.in_drawn_range(run[i + 1]))
                draw_dimension(run[i], run[i + 1], a, static_cast<float>(scale));
}

void draw_symbol_kinds(const SymbolTables& tables) {
    const GraphicSettings g = graphic_settings();
    for (size_t i = 0; i < std::size(kSymbolKinds); ++i) {
        if (i == 0 || i == kInlineKinds) {
            const int group = i == 0 ? kGroupInline : kGroupAttached;
            if (any_output_active()) for_outputs([&](DrawOutput& o) { o.group(group); });
        }
        if (g.item_shown(kSymbolKinds[i].item)) draw_kind(tables, kSymbolKinds[i].item);
    }
}

}  // namespace ravo
