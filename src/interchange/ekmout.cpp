#include "interchange/ekmout.h"
#include "platform/context.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/encode.h"
#include "core/message.h"
#include "core/report.h"
#include "db/dbm.h"
#include "db/model.h"
#include "engine/lines.h"
#include "graphics/view.h"
#include "platform/dos.h"

namespace ravo {

namespace {

constexpr uint16_t kMsgCantCreate = 15300;
constexpr uint16_t kMsgWriteFailed = 15301;

// Records are collected and written in pieces of about this size.
constexpr size_t kFlushSize = 1 << 16;

constexpr float kTextHeight = 6.0f;     // pixels per unit of text size
constexpr float kTextIndent = 0.4f;     // heights from the point to the text
constexpr float kSymbolScale = 0.2f;    // supports, anchors, loads
constexpr float kInlineSpan = 0.1f;     // an in-line symbol's 10 units span its segment
constexpr float kInlineWidth = 0.1f;
// The size of a symbol whose size text is no whole number.
constexpr int kDefaultSymbolSize = 10;

vec3 scaled(const vec3& v, double s) {
    return vec3{static_cast<float>(v.x * s), static_cast<float>(v.y * s), static_cast<float>(v.z * s)};
}
vec3 plus(const vec3& a, const vec3& b) { return vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3 minus(const vec3& a, const vec3& b) { return vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 unit(vec3 v) {
    vnorm3(v);
    return v;
}

struct State {
    EkmOutput output;
};

State& state() {
    return context_state<State>();
}

// ---- symbol frames ------------------------------------------------------------

vec3 node_point(int n) {
    uint8_t* p = db_row(n);
    if (!p) return {};
    const BendNode node(p);
    return vec3{node.coord(0), node.coord(1), node.coord(2)};
}

bool bend_computed(int line) {
    const uint8_t* p = line_ptr(line);
    return p && p[0] == kBendPointLine && (LineRow(const_cast<uint8_t*>(p)).flags() & kLineBendComputed);
}

vec3 line_point(int line) { return row_point(LineRow(line_ptr(line))); }

// The point a segment from `line` runs to: the next line's point, or its
// near node when that line is a bend with its geometry.
vec3 towards_next(int next) {
    if (bend_computed(next)) return node_point(BendPointLineRow(line_ptr(next)).near_node());
    return line_point(next);
}

float read_real(const std::string& text) {
    uint16_t error = 0;
    const double v = chtore(text.c_str(), error);
    return error == 0 ? static_cast<float>(v) : 0.0f;
}

vec3 cosines(const Support& s) {
    return vec3{read_real(s.cosine(0)), read_real(s.cosine(1)), read_real(s.cosine(2))};
}

vec3 axis(int i) {
    vec3 v;
    (i == 0 ? v.x : i == 1 ? v.y : v.z) = 1.0f;
    return v;
}

// A one-way support's direction code 1 to 6: -X, +X, -Y, +Y, -Z, +Z.
vec3 one_way_axis(int code) {
    if (code < 1 || code > 6) return {};
    return scaled(axis((code - 1) / 2), code % 2 ? -1.0 : 1.0);
}

// The b direction of a support, anchor or load.
std::optional<vec3> standing_direction(const uint8_t* p, const vec3& orientation, const vec3& screen_up) {
    const int kind = p[0];
    const Support s(const_cast<uint8_t*>(p));
    switch (kind) {
        case kAnchorRow: return orientation;
        case kSupportRow:
            switch (s.type()) {
                case kRigid: case kSpring: case kConstant: case kHanger: return vertical_axis();
                case kSnubber: case kRotation: case kInclined: return cosines(s);
                case kOneWay: return one_way_axis(s.direction());
                case kLimitStop: return s.direction() >= 1 && s.direction() <= 3 ? axis(s.direction() - 1) : cosines(s);
                case kGuide: case kLineStop: return orientation;
                default: return std::nullopt;
            }
        case kPipeSupportRow:
            if (s.type() >= 21 && s.type() <= 24) return vertical_axis();
            if (s.type() == 25) return axis(0);
            if (s.type() == 26) return axis(2);
            return std::nullopt;
        case kSifRow: case kWeightRow: case kForcesRow: case kMassRow: case kCutRow: case kTeeRow:
        case kTimeHistoryRow: case kFrequencyRow: case kSpectrumRow:
            return screen_up;
        default: return std::nullopt;
    }
}

bool in_line(int kind) {
    return kind == kValveRow || kind == kFlangeRow || kind == kReducerRow || kind == kBellowRow;
}

}  // namespace

std::optional<EkmSymbolFrame> ekm_symbol_frame(int row, int size, const vec3& orientation,
                                               const vec3& screen_up, float pixel_size) {
    const uint8_t* p = db_row(row);
    if (!p) return std::nullopt;
    const AttachedRow element(const_cast<uint8_t*>(p));
    const uint8_t* host = db_row(element.line_row());
    if (!host || (host[0] != kPointLine && host[0] != kBendPointLine)) return std::nullopt;
    const int line = LineRow(const_cast<uint8_t*>(host)).line_number();
    if (line_row(line) != element.line_row()) return std::nullopt;
    const int next = next_connected(line), previous = prev_connected(line);
    EkmSymbolFrame f;
    f.origin = line_point(line);

    if (in_line(p[0])) {
        vec3 to;
        if (next != 0)
            to = towards_next(next);
        else if (p[0] == kFlangeRow && previous != 0)
            to = line_point(previous);
        else
            return std::nullopt;
        f.a = scaled(minus(to, f.origin), kInlineSpan);
        f.b = scaled(unit(orientation), size * vlen3(f.a) * kInlineWidth);
        return f;
    }

    const auto b = standing_direction(p, orientation, screen_up);
    if (!b) return std::nullopt;
    int neighbour = next != 0 ? next : previous;
    if (bend_computed(line)) {
        const BendPointLineRow bend(line_ptr(line));
        const int position = position_field(element.bend_position().c_str());
        if (position == kNodeFar) {
            f.origin = node_point(bend.far_node());
        } else {
            neighbour = previous != 0 ? previous : next;
            f.origin = position == kNodeMiddle && bend.mid_node() != 0 ? node_point(bend.mid_node())
                                                                        : node_point(bend.near_node());
        }
    }
    if (neighbour == 0) return std::nullopt;
    const double m = kSymbolScale * size * pixel_size;
    f.a = scaled(unit(minus(line_point(neighbour), f.origin)), m);
    f.b = scaled(unit(*b), m);
    return f;
}

// ---- the output -------------------------------------------------------------------

bool EkmOutput::open_file(const std::string& path) {
    if (is_open()) close();
    path_ = path;
    if (!file_.open(path_)) {
        err_box("%s", write_failure_text(kMsgCantCreate, path_).c_str());
        return false;
    }
    failed_ = false;
    pending_.clear();
    attributes_ = {};
    pen_ = {};
    write(ekm_header_image(header_));
    output_add(this);
    return true;
}

void EkmOutput::close() {
    if (!is_open()) return;
    output_remove(this);
    flush();
    const std::vector<uint8_t> image = ekm_header_image(header_);
    if (std::fseek(file_.file(), 2, SEEK_SET) != 0 ||
        std::fwrite(image.data() + 2, 1, kEkmHeaderSize, file_.file()) != size_t{kEkmHeaderSize})
        failed_ = true;
    // The new file is complete and in place, or gone, before any box shows.
    if (file_.finish(!failed_) != WriteResult::Written)
        err_box("%s", write_failure_text(kMsgWriteFailed, path_).c_str());
}

void EkmOutput::write(const std::vector<uint8_t>& bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    if (pending_.size() >= kFlushSize) flush();
}

void EkmOutput::flush() {
    if (!pending_.empty() && std::fwrite(pending_.data(), 1, pending_.size(), file_.file()) != pending_.size())
        failed_ = true;
    pending_.clear();
}

void EkmOutput::set_view(const ViewFit& fit) {
    const ViewBox& w = fit.drawn_range;
    header_.set_window(w.x1, w.y1, w.x2, w.y2);
    const GraphicSettings g = graphic_settings();
    for (int r = 0; r < 3; ++r) rows_[r] = vec3{g.matrix(3 * r), g.matrix(3 * r + 1), g.matrix(3 * r + 2)};
    header_.set_view_rows(rows_[0], rows_[1]);
    const int largest_y = g.largest_y();
    pixel_size_ = largest_y > 0 ? (w.y2 - w.y1) / static_cast<float>(largest_y) : 0.0f;
}

void EkmOutput::layer(int category, int colour, bool) {
    attributes_.layer = ekm_layer(category);
    attributes_.colour = ekm_colour(colour);
}

void EkmOutput::group(int code) { attributes_.group = static_cast<uint8_t>(code); }

void EkmOutput::move_to_point(const ModelSpot& to) { pen_ = to.model; }

void EkmOutput::line_record(const vec3& from, const vec3& to) {
    std::vector<uint8_t> r;
    ekm_append(r, EkmLine{attributes_, from, to});
    write(r);
}

void EkmOutput::line_to_point(const ModelSpot& to) {
    line_record(pen_, to.model);
    pen_ = to.model;
}

void EkmOutput::bend_arc(const BendArc& bend) {
    vec3 u, v, normal;
    vdir3(bend.centre, bend.near_node, u);
    vdir3(bend.centre, bend.far_node, v);
    vnorm3(u);
    vnorm3(v);
    vcross3(u, v, normal);
    vnorm3(normal);
    vcross3(normal, u, v);
    vnorm3(v);
    EkmArc arc;
    arc.attributes = attributes_;
    arc.centre = bend.centre;
    arc.first_axis = scaled(u, bend.radius);
    arc.second_axis = scaled(v, bend.radius);
    arc.radius_field = -bend.radius;
    arc.start_angle = 0.0f;
    arc.swept_angle = bend.angle;
    arc.cos_half = static_cast<float>(std::cos(bend.angle / 2.0));
    arc.sin_half = static_cast<float>(std::sin(bend.angle / 2.0));
    std::vector<uint8_t> r;
    ekm_append(r, arc);
    write(r);
    pen_ = bend.far_node;
}

void EkmOutput::point_mark(const ModelSpot& at, float size) {
    const float t = pixel_size_ * size;
    const vec3 r0 = scaled(rows_[0], t), r1 = scaled(rows_[1], t), r2 = scaled(rows_[2], t);
    const vec3 axes[3][2] = {{r0, r1}, {r0, r2}, {r1, r2}};
    std::vector<uint8_t> r;
    for (const auto& pair : axes) ekm_append(r, EkmCircle{attributes_, at.model, pair[0], pair[1], t});
    write(r);
}

void EkmOutput::text_record(const vec3& at, std::string_view text, float size) {
    const float h = pixel_size_ * size * kTextHeight;
    EkmText t;
    t.attributes = attributes_;
    t.insertion = plus(at, scaled(rows_[0], kTextIndent * h));
    t.text = std::string(text.substr(0, kEkmMaxText));
    t.baseline_end = plus(t.insertion, scaled(rows_[0], static_cast<double>(t.text.size()) * h));
    t.up = scaled(rows_[1], h);
    std::vector<uint8_t> r;
    ekm_append(r, t);
    write(r);
}

void EkmOutput::name_label(const NameLabel& label) { text_record(label.at.model, label.text, label.size); }

vec3 EkmOutput::on_screen_plane(vec2 view) const {
    return plus(scaled(rows_[0], view.x), scaled(rows_[1], view.y));
}

void EkmOutput::axis_letter(vec2 at, std::string_view text) { text_record(on_screen_plane(at), text, 1.0f); }

void EkmOutput::strokes(const SymbolFrame& frame, std::span<const Stroke> list) {
    vec2 pen = frame.origin;
    for (const Stroke& s : list) {
        const vec2 next{pen.x + s.dx * frame.u.x + s.dy * frame.v.x, pen.y + s.dx * frame.u.y + s.dy * frame.v.y};
        if (s.pen == kPenDraw) line_record(on_screen_plane(pen), on_screen_plane(next));
        pen = next;
    }
}

void EkmOutput::whole_symbol(const SymbolPlacement& symbol) {
    const std::string text(symbol.size_text);
    uint16_t error = 0;
    const int size = size_text_valid(text) ? chtoint(text.c_str(), error) : kDefaultSymbolSize;
    const auto frame = ekm_symbol_frame(symbol.row, size, symbol.model_orientation, rows_[1], pixel_size_);
    if (!frame) return;
    vec3 pen = frame->origin;
    for (const Stroke& s : symbol.strokes) {
        const vec3 next = plus(pen, plus(scaled(frame->a, s.dx), scaled(frame->b, s.dy)));
        if (s.pen == kPenDraw) line_record(pen, next);
        pen = next;
    }
    pen_ = pen;
}

EkmOutput& ekm_output() { return state().output; }

}  // namespace ravo
