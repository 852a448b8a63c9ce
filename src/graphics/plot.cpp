#include "graphics/plot.h"
#include "platform/context.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "db/dbm.h"
#include "db/graphic_template.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "graphics/plotsymb.h"
#include "graphics/primitives.h"
#include "graphics/view.h"
#include "platform/kit.h"
#include "core/alloc.h"
#include "core/program.h"
#include "tui/fkey.h"
#include "core/message.h"
#include "core/report.h"
#include "core/encode.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgNoTableMemory = 12184;
constexpr float kUnitComponent = 0.57735f;
constexpr vec3 kDefaultDirection{kUnitComponent, kUnitComponent, kUnitComponent};
constexpr float kDimensionUnset = 9999999999.0f;  // as a 32-bit real: 1e10
constexpr double kParallelTolerance = 0.15;

// Drawing categories (layer numbers) of the outputs.
constexpr int kCategoryPipes = 0;
constexpr int kCategoryPoints = 1;
constexpr int kCategoryAxis = 91;
constexpr int kCategoryNames = 93;

// Entity groups of the model-space output.
constexpr int kGroupPipes = 0;
constexpr int kGroupNames = 1;
constexpr int kGroupPoints = 2;
constexpr int kGroupRest = 99;

// The kinds of attached rows that have a symbol.
constexpr int kSymbolKinds[] = {kAnchorRow,   kSupportRow, kSifRow,     kWeightRow,      kForcesRow,
                                 kMassRow,     kCutRow,     kValveRow,   kFlangeRow,      kReducerRow,
                                 kBellowRow,   kTeeRow,     kPipeSupportRow, kTimeHistoryRow, kFrequencyRow,
                                 kSpectrumRow};

struct PlotState {
    TracedArray<PointEntry> points;
    int point_count = 0;
    TracedArray<OrientationSlot> slots;
    int slot_count = 0;
    int symbol_slots = 0;  // slots 1 … symbol_slots belong to attached rows
    int slots_used = 0;
    int built_for = -1;
    bool full_stop = false;
    std::vector<std::vector<int>> runs;
    ViewBox extent;
};

PlotState& st() {
    return context_state<PlotState>();
}

// ---- rows ----------------------------------------------------------------------------

// Row numbers come from the model's stored fields: a damaged reference is
// passed over without a box.
uint8_t* line_bytes(int line) {
    uint8_t* r = db_row(line_row(line));
    if (!r || (r[0] != kPointLine && r[0] != kBendPointLine)) return nullptr;
    return r;
}

vec3 coords_of(const LineRow& l) { return {l.coord(0), l.coord(1), l.coord(2)}; }

vec3 node_coords(int row) {
    uint8_t* r = db_row(row);
    if (!r) return {};
    const BendNode n(r);
    return {n.coord(0), n.coord(1), n.coord(2)};
}

bool is_bend(int line) {
    uint8_t* r = line_bytes(line);
    return r && r[0] == kBendPointLine;
}

vec3 near_node_of(int line) { return node_coords(BendPointLineRow(line_bytes(line)).near_node()); }

// The attached rows of a line that exist.
int attached_row(int line, int i) {
    uint8_t* r = line_bytes(line);
    if (!r) return 0;
    const int a = LineRow(r).attached(i);
    return db_row(a) ? a : 0;
}

bool has_symbol_kind(int kind) { return std::find(std::begin(kSymbolKinds), std::end(kSymbolKinds), kind) != std::end(kSymbolKinds); }

// ---- tables ----------------------------------------------------------------------------

// The rows on the lists of the symbol kinds (supports and pipe supports
// share one list).
int symbol_rows() {
    int n = 0;
    int last_head = -1;
    for (const KindList& k : kKindLists) {
        if (!has_symbol_kind(k.kind) || k.head == last_head) continue;
        last_head = k.head;
        n += list_length(k.head);
    }
    return n;
}

void release_tables() {
    st().points.reset();
    st().slots.reset();
    st().point_count = st().slot_count = st().symbol_slots = st().slots_used = 0;
    st().built_for = -1;
    st().runs.clear();
}

void find_runs() { st().runs = listing_runs(); }

// Walking state of one pass over one run.
struct Walk {
    int pass = 0;
    vec3 corner{kFarAway, kFarAway, kFarAway};  // R
    vec3 direction = kDefaultDirection;         // U
};

// Corner test on the lines a-b-c: where the run turns, b is the corner and
// the direction follows b-c.
void corner_test(Walk& w, int a, int b, int c) {
    const vec3 pa = line_point(a), pb = line_point(b), pc = line_point(c);
    if (segments_parallel(pa, pb, pb, pc, kParallelTolerance)) return;
    w.corner = pb;
    vec3 u;
    vdir3(pb, pc, u);
    vnorm3(u);
    w.direction = u;
}

float distance(const vec3& a, const vec3& b) {
    vec3 d;
    return static_cast<float>(vdir3(a, b, d));
}

void offer(Walk& w, int row, const vec3& from) {
    uint8_t* r = db_row(row);
    if (!r || !has_symbol_kind(r[0])) return;
    AttachedRow a(r);
    const float d = distance(from, w.corner);
    int slot = a.slot();
    if (slot < 1 || slot > st().slots_used) {
        if (st().slots_used >= st().symbol_slots) {
            internal_error("plot", 210);
            return;
        }
        slot = ++st().slots_used;
        a.set_slot(slot);
        st().slots[slot] = {w.direction, d};
        return;
    }
    OrientationSlot& s = st().slots[slot];
    if (s.distance > d) s = {w.direction, d};
}

// Where on its bend an attached row sits: near, mid or far; a text that is
// no keyword counts as near.
int bend_position_of(int row) {
    const int p = position_field(AttachedRow(db_row(row)).bend_position().c_str());
    return p == kNodeMiddle || p == kNodeFar ? p : kNodeNear;
}

// The lines naming the same point as a point line, in listing order.
std::vector<int> same_name_lines(int line) {
    std::vector<int> chain;
    uint8_t* r = line_bytes(line);
    if (!r || r[0] != kPointLine) return chain;
    int first = line;
    for (int guard = 0; guard < kLineTableEntries; ++guard) {
        uint8_t* p = line_bytes(first);
        const int prev = p && p[0] == kPointLine ? PointLineRow(p).prev_same() : 0;
        if (prev < 1 || prev >= first) break;
        first = prev;
    }
    for (int l = first, guard = 0; l > 0 && guard < kLineTableEntries; ++guard) {
        chain.push_back(l);
        uint8_t* p = line_bytes(l);
        const int next = p && p[0] == kPointLine ? PointLineRow(p).next_same() : 0;
        if (next <= l) break;
        l = next;
    }
    return chain;
}

void fill_dimension_slot(Walk& w, int f, int before) {
    OrientationSlot* slots = st().slots.get();
    if (w.pass == 0) {
        slots[dimension_slot(f)] = {w.direction, distance(line_point(f), w.corner)};
        return;
    }
    if (before == 0) return;
    const float d = distance(line_point(f), w.corner);
    if (d >= kDimensionUnset) return;
    OrientationSlot& s = slots[dimension_slot(before)];
    if (s.distance > kDimensionUnset) {
        s.vector = w.direction;
        return;
    }
    const vec2 t = project_direction(st().points[before].direction);
    vec2 pu = project_direction(w.direction);
    vnorm2(pu);
    const vec2 ps = project_direction(s.vector);
    const double c1 = t.x * pu.x + t.y * pu.y;
    const double c2 = t.x * ps.x + t.y * ps.y;
    if ((c2 < 0 && 0 <= c1) || (c2 < c1 && c1 < 0) || (0 < c1 && c1 < c2)) s.vector = w.direction;
}

void walk_line(Walk& w, const std::vector<int>& order, size_t i) {
    const int f = order[i];
    const int ahead = i + 1 < order.size() ? order[i + 1] : 0;
    const int behind = i > 0 ? order[i - 1] : 0;
    const int h = ahead ? ahead : behind;

    PointEntry& e = st().points[f];
    const ViewDepth v = rotate_point(line_point(f), true);
    e.x = v.x;
    e.y = v.y;
    e.depth = v.depth;
    e.direction = kDefaultDirection;
    if (h == 0) return;
    const int earlier = std::min(f, h), later = std::max(f, h);
    vec3 dir;
    vdir3(line_point(earlier), line_point(later), dir);
    vnorm3(dir);
    e.direction = dir;

    // (a) where the same point is named on other lines, their neighbours
    // make corners too.
    for (int other : same_name_lines(f)) {
        if (other == f) continue;
        for (int n : {prev_connected(other), next_connected(other)})
            if (n != 0 && line_bytes(n)) corner_test(w, h, f, n);
    }
    // (b) the attached rows.
    const vec3 from = line_point(w.pass == 0 ? f : h);
    for (int k = 0; k < 3; ++k)
        if (int a = attached_row(f, k)) offer(w, a, from);
    // (c) a corner at f itself; a bend's far or near rows follow it.
    if (ahead && behind) {
        corner_test(w, ahead, f, behind);
        if (is_bend(f)) {
            const int wanted = w.pass == 0 ? kNodeFar : kNodeNear;
            for (int k = 0; k < 3; ++k) {
                const int a = attached_row(f, k);
                if (a && bend_position_of(a) == wanted) offer(w, a, from);
            }
        }
    }
    if (program().number == kProgramNumber) fill_dimension_slot(w, f, w.pass == 1 ? ahead : 0);
}

void walk_run(const std::vector<int>& run, int pass) {
    Walk w;
    w.pass = pass;
    std::vector<int> order = run;
    if (pass == 1) std::reverse(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i) walk_line(w, order, i);
}

bool dimensions_kept() { return program().number == kProgramNumber; }

// ---- fit -----------------------------------------------------------------------------

struct RangeBox {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty = true;
    // A point whose view coordinates are not finite (a damaged row) is left
    // out, so that it cannot spoil the window of all the others.
    void add(float x, float y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        if (empty) {
            x1 = x2 = x;
            y1 = y2 = y;
            empty = false;
            return;
        }
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
    ViewBox view() const { return {x1, y1, x2, y2}; }
};

// ---- draw pass ---------------------------------------------------------------------------

ModelSpot spot_of(const vec3& p) { return {p, project_point(p)}; }

// The point of a line as the tables hold it (for markers, names, hosts).
ModelSpot table_spot(int line) {
    const PointEntry& e = st().points[line];
    return {line_point(line), {e.x, e.y}};
}

void announce(int category, int colour, bool shown, int group) {
    if (!any_output_active()) return;
    for_outputs([&](DrawOutput& o) {
        o.group(group);
        o.layer(category, colour, shown);
    });
}

void draw_bend_arc(int q) {
    const BendPointLineRow b(line_bytes(q));
    const BendRadius radius(db_row(b.radius_row()));
    const vec3 n = node_coords(b.near_node()), f = node_coords(b.far_node());
    const vec3 c{radius.centre(0), radius.centre(1), radius.centre(2)};
    const std::vector<vec3> vertices = bend_arc_vertices(n, f, c, radius.radius());
    std::vector<ModelSpot> spots;
    spots.reserve(vertices.size());
    for (const vec3& v : vertices) {
        spots.push_back(spot_of(v));
        line(spots.back().view);
    }
    if (!any_output_active()) return;
    vec3 chord;
    const double half = vdir3(n, f, chord) / 2;
    const double r = radius.radius();
    BendArc arc{c, n, f, static_cast<float>(r), static_cast<float>(2 * std::asin(std::min(half / r, 1.0))), spots};
    for_outputs([&](DrawOutput& o) { o.bend_arc(arc); });
}

// Whether the segment from line q is drawn by an in-line symbol of q.
bool left_to_symbol(int q) {
    for (int k = 0; k < 3; ++k) {
        const int a = attached_row(q, k);
        if (!a) continue;
        const int kind = db_row(a)[0];
        if (kind == kValveRow || kind == kReducerRow || kind == kBellowRow) return true;
    }
    return false;
}

void draw_segment(int q, int d) {
    if (!in_drawn_range(q) || !in_drawn_range(d)) {
        fan_move_to_spot(spot_of(line_point(d)));
        return;
    }
    const bool symbol = left_to_symbol(q);
    if (bend_with_geometry(q)) draw_bend_arc(q);
    const bool d_geometry = bend_with_geometry(d);
    if (!symbol || output_active(OutputKind::Ekm)) {
        if (!is_bend(d))
            is_bend(q) && !bend_with_geometry(q) ? fan_dashed_line_to_spot(spot_of(line_point(d)))
                                                 : fan_line_to_spot(spot_of(line_point(d)));
        else if (d_geometry)
            fan_line_to_spot(spot_of(near_node_of(d)));
        else
            fan_dashed_line_to_spot(spot_of(line_point(d)));
        return;
    }
    fan_move_to_spot(spot_of(d_geometry ? near_node_of(d) : line_point(d)));
}

// A point line that repeats a point named on an earlier line gets no
// marker and no name of its own.
bool repeats_earlier_point(int line) {
    uint8_t* r = line_bytes(line);
    return r && r[0] == kPointLine && PointLineRow(r).prev_same() != 0;
}

template <typename F>
void for_marked_lines(F f) {
    for (int l = 1; l <= line_count() && l < st().point_count; ++l)
        if (in_drawn_range(l) && !repeats_earlier_point(l)) f(l);
}

float item_scale(int item) { return static_cast<float>(item_size(item)) * 0.1f; }

std::string trimmed_name(int line) {
    std::string name = LineRow(line_bytes(line)).point_name();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// The direction a name is pushed off by in the CAD script: away from a
// bend's centre, else along the line's dimension slot.
vec2 name_offset(int line) {
    uint8_t* r = line_bytes(line);
    if (r[0] == kBendPointLine) {
        if (uint8_t* rad = db_row(BendPointLineRow(r).radius_row(), kBendRadiusRow)) {
            const BendRadius b(rad);
            const vec2 c = project_point({b.centre(0), b.centre(1), b.centre(2)});
            const vec2 p = project_point(line_point(line));
            vec2 away{p.x - c.x, p.y - c.y};
            vnorm2(away);
            return away;
        }
    }
    // Dimension slots exist only when the tables were built for dimensions.
    const std::span<OrientationSlot> slots = orientation_table();
    const size_t slot = static_cast<size_t>(dimension_slot(line));
    return slot < slots.size() ? project_direction(slots[slot].vector) : vec2{};
}

// The layer is announced with the label state of the call: state 0 (the
// ordinary names while full-stop names are shown too) is the layer's Off form.
void draw_names_where(const std::function<bool(const std::string&)>& wanted, bool shown) {
    const GraphicSettings g = graphic_settings();
    set_label_colour(g.item_colour(kItemNames));
    announce(kCategoryNames, g.item_colour(kItemNames), shown, kGroupNames);
    const float size = item_scale(kItemNames);
    for_marked_lines([&](int l) {
        const std::string name = trimmed_name(l);
        if (!wanted(name)) return;
        const ModelSpot at = table_spot(l);
        text_at(at.view, name);
        if (!any_output_active()) return;
        const bool cad = output_active(OutputKind::CadScript);
        const NameLabel label{at, project_direction(st().points[l].direction), cad ? name_offset(l) : vec2{}, size,
                              name};
        for_outputs([&](DrawOutput& o) { o.name_label(label); });
    });
}

}  // namespace

// ---- bend arcs ------------------------------------------------------------------------------

int bend_arc_segments(double half_chord, double radius) {
    const double theta = std::asin(std::min(half_chord / radius, 1.0));
    return std::max(static_cast<int>(theta * 11.459155902579234 + 1), 6);
}

std::vector<vec3> bend_arc_vertices(const vec3& n, const vec3& f, const vec3& c, double r) {
    vec3 e;
    const double h = vdir3(n, f, e) / 2;
    if (!(r > 0) || !std::isfinite(r) || !(h > 0)) return {f};
    vnorm3(e);
    const double theta = std::asin(std::min(h / r, 1.0));
    const int count = bend_arc_segments(h, r);
    const double step = 2 * theta / count;
    const double mx = (static_cast<double>(n.x) + f.x) / 2, my = (static_cast<double>(n.y) + f.y) / 2,
                 mz = (static_cast<double>(n.z) + f.z) / 2;
    std::vector<vec3> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 1; i < count; ++i) {
        const double t = r * std::cos(theta) * std::tan(theta - i * step);
        const double px = mx - t * e.x - c.x, py = my - t * e.y - c.y, pz = mz - t * e.z - c.z;
        const double len = std::sqrt(px * px + py * py + pz * pz);
        if (len <= 1e-20) {
            out.push_back({static_cast<float>(mx - t * e.x), static_cast<float>(my - t * e.y),
                           static_cast<float>(mz - t * e.z)});
            continue;
        }
        out.push_back({static_cast<float>(c.x + r * px / len), static_cast<float>(c.y + r * py / len),
                       static_cast<float>(c.z + r * pz / len)});
    }
    out.push_back(f);
    return out;
}

// ---- tables ----------------------------------------------------------------------------------

vec3 line_point(int line) {
    uint8_t* r = line_bytes(line);
    if (!r) return {};
    return coords_of(LineRow(r));
}

bool holds_point(int line) { return line_bytes(line) && is_point_line(line); }

bool bend_with_geometry(int line) {
    uint8_t* r = line_bytes(line);
    if (!r || r[0] != kBendPointLine) return false;
    const BendPointLineRow b(r);
    if (!(b.flags() & kLineBendComputed)) return false;
    return db_row(b.near_node(), kBendNodeRow) && db_row(b.far_node(), kBendNodeRow) &&
           db_row(b.radius_row(), kBendRadiusRow);
}

bool in_drawn_range(int line) {
    const GraphicSettings g = graphic_settings();
    return line >= g.first_point() && line <= g.last_point() && holds_point(line);
}

int dimension_slot(int line) { return st().symbol_slots + 1 + line; }

int build_tables() {
    wait_on();
    release_tables();
    const int lines = line_count();
    const int symbols = symbol_rows();
    const int slot_count = symbols + 1 + (dimensions_kept() ? lines + 1 : 0);
    st().slots = traced_calloc<OrientationSlot>(static_cast<size_t>(slot_count));
    st().points = traced_calloc<PointEntry>(static_cast<size_t>(lines + 1));
    if (!st().slots || !st().points) {
        release_tables();
        note_box("%s %d", msg_text(kMsgNoTableMemory), slot_count);
        return 1;
    }
    st().slot_count = slot_count;
    st().symbol_slots = symbols;
    st().point_count = lines + 1;
    st().full_stop = false;
    for (int l = 1; l <= lines; ++l) {
        if (!holds_point(l)) continue;
        for (int k = 0; k < 3; ++k)
            if (int a = attached_row(l, k); a && has_symbol_kind(db_row(a)[0])) AttachedRow(db_row(a)).set_slot(0);
        if (LineRow(line_bytes(l)).point_name().starts_with(".")) st().full_stop = true;
    }
    find_runs();
    for (int pass = 0; pass < 2; ++pass)
        for (const std::vector<int>& run : st().runs) walk_run(run, pass);
    st().built_for = get_u16(model().global, gcr::kChanges);
    return 0;
}

void free_drawing_tables() { release_tables(); }
bool tables_built() { return st().points != nullptr; }
int tables_change_count() { return st().built_for; }
std::span<PointEntry> point_table() { return {st().points.get(), static_cast<size_t>(st().point_count)}; }
std::span<OrientationSlot> orientation_table() { return {st().slots.get(), static_cast<size_t>(st().slot_count)}; }
bool names_with_full_stop() { return st().full_stop; }
const std::vector<std::vector<int>>& pipe_runs() { return st().runs; }
ViewBox plot_extent() { return st().extent; }

// ---- fit -----------------------------------------------------------------------------------

void fit_to_drawn_range() {
    RangeBox all, drawn;
    for (int l = 1; l < st().point_count; ++l) {
        if (!holds_point(l)) continue;
        const PointEntry& e = st().points[l];
        all.add(e.x, e.y);
        if (in_drawn_range(l)) drawn.add(e.x, e.y);
    }
    if (drawn.empty) drawn = all;
    GraphicSettings g = graphic_settings();
    float diff = 0;
    const float box[4] = {drawn.x1, drawn.y1, drawn.x2, drawn.y2};
    for (int i = 0; i < 4; ++i) diff += std::fabs(box[i] - g.real(grec::kFitExtent, i));
    if (!g.zoom_flag() || diff >= 0.000001f) {
        fit_window(drawn.x1, drawn.y1, drawn.x2, drawn.y2);
        g.set_zoom_flag(0);
        for (int i = 0; i < 4; ++i) g.set_real(grec::kFitExtent, i, box[i]);
    } else {
        fit_window(g.real(grec::kZoomWindow, 0), g.real(grec::kZoomWindow, 1), g.real(grec::kZoomWindow, 2),
                   g.real(grec::kZoomWindow, 3));
    }
    st().extent = all.view();
    if (!any_output_active()) return;
    const ViewFit fit{{g.real(grec::kWindow, 0), g.real(grec::kWindow, 1), g.real(grec::kWindow, 2),
                       g.real(grec::kWindow, 3)},
                      all.view(),
                      drawn.view()};
    for_outputs([&](DrawOutput& o) { o.set_view(fit); });
}

// ---- drawing ----------------------------------------------------------------------------------

void draw_pipes() {
    const GraphicSettings g = graphic_settings();
    set_drawing_colour(g.item_colour(kItemPipes));
    announce(kCategoryPipes, g.item_colour(kItemPipes), g.item_shown(kItemPipes) != 0, kGroupPipes);
    const int size = item_size(kItemPipes);
    fan_line_width(size / 5 + 1, size);
    for (const std::vector<int>& run : st().runs) {
        fan_move_to_spot(spot_of(line_point(run.front())));
        for (size_t i = 0; i + 1 < run.size(); ++i) draw_segment(run[i], run[i + 1]);
    }
    fan_line_width(1, 1);
}

void draw_point_markers() {
    const GraphicSettings g = graphic_settings();
    set_drawing_colour(g.item_colour(kItemPoints));
    announce(kCategoryPoints, g.item_colour(kItemPoints), g.item_shown(kItemPoints) != 0, kGroupPoints);
    const float size = item_scale(kItemPoints);
    for_marked_lines([&](int l) {
        const ModelSpot at = table_spot(l);
        marker(at.view);
        if (!any_output_active()) return;
        for_outputs([&](DrawOutput& o) { o.point_mark(at, size); });
        if (!bend_with_geometry(l)) return;
        const BendPointLineRow b(line_bytes(l));
        std::vector<int> nodes{b.near_node()};
        if (db_row(b.mid_node(), kBendNodeRow)) nodes.push_back(b.mid_node());
        nodes.push_back(b.far_node());
        for (int n : nodes) {
            const ModelSpot node = spot_of(node_coords(n));
            for_outputs([&](DrawOutput& o) {
                // The screen marks no bend nodes, nor does its SVG copy.
                if (o.kind() != OutputKind::Ekm && o.kind() != OutputKind::Svg) o.point_mark(node, size);
            });
        }
    });
}

void draw_point_names(int state) {
    if (!st().full_stop) {
        draw_names_where([](const std::string&) { return true; }, state != 0);
        return;
    }
    const bool dotted = state == 1 || state == 2;
    draw_names_where([dotted](const std::string& name) { return name.starts_with(".") == dotted; }, state != 0);
}

void draw_axis_triad() {
    GraphicSettings g = graphic_settings();
    const int corner = g.item_shown(kItemAxis);
    if (corner < 1 || corner > 4) return;
    const int colour = g.item_colour(kItemAxis);
    set_drawing_colour(colour);
    set_label_colour(colour);
    announce(kCategoryAxis, colour, true, kGroupRest);
    const float s = item_scale(kItemAxis);
    const float xl = g.real(grec::kWindow, 0), yl = g.real(grec::kWindow, 1);
    const float xh = g.real(grec::kWindow, 2), yh = g.real(grec::kWindow, 3);
    const float w = xh - xl, h = yh - yl;
    const vec2 origin{corner <= 2 ? xh - s * w / 12 : xl + s * w / 12,
                      corner == 1 || corner == 4 ? yl + s * h / 8 : yh - s * h / 8};
    const float vw = g.real(grec::kViewport, 2) - g.real(grec::kViewport, 0);
    const float a = w / vw * s * 0.05f;
    static constexpr const char* kLetters[] = {"X", "Y", "Z"};
    static constexpr vec3 kAxes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        vec2 v = project_direction(kAxes[i]);
        v = {v.x * a, v.y * a};
        const SymbolFrame frame{{v.y, -v.x}, v, origin};
        fan_strokes(frame, symbol_strokes(Symbol::AxisArrow));
        text_at({origin.x + 12.75f * v.x - 0.9f * g.real(grec::kTextCell, 0),
                 origin.y + 12.75f * v.y - 0.7f * g.real(grec::kTextCell, 1)},
                kLetters[i]);
        if (any_output_active()) {
            const vec2 at{origin.x + 12.5f * v.x, origin.y + 12.5f * v.y};
            for_outputs([&](DrawOutput& o) { o.axis_letter(at, kLetters[i]); });
        }
    }
}

void draw_pass() {
    GraphicSettings g = graphic_settings();
    if (g.item_shown(kItemPipes)) {
        transfer_mode(kKitReplace);
        draw_pipes();
    }
    transfer_mode(kKitXor);
    draw_symbol_kinds(drawing_tables());
    if (g.item_shown(kItemPoints)) draw_point_markers();
    const int state = g.item_shown(kItemNames);
    if (state != 0) {
        if (!st().full_stop || state == 2) {
            if (st().full_stop) {
                draw_point_names(0);
                draw_point_names(1);
            } else {
                draw_point_names(state);
            }
        } else {
            draw_point_names(0);
            g.set_item_shown(kItemNames, 1);
        }
    }
    if (g.item_shown(kItemAxis)) draw_axis_triad();
    if (dimensions_kept() && !output_active(OutputKind::Ekm) && g.item_shown(kItemDimensions))
        draw_dimensions(drawing_tables());
    transfer_mode(kKitReplace);
}

}  // namespace ravo
