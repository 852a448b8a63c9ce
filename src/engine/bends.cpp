#include "engine/bends.h"

#include <cmath>
#include <string>

#include "values/bytes.h"
#include "db/dbm.h"
#include "db/model.h"
#include "engine/lines.h"
#include "core/debug.h"
#include "core/message.h"
#include "core/report.h"
#include "core/encode.h"
#include "values/math.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgNoAngle = 16800;
constexpr uint16_t kMsgInLine = 16801;
constexpr uint16_t kMsgTooLongBefore = 16802;
constexpr uint16_t kMsgTooLongAfter = 16803;
constexpr uint16_t kMsgNoCentre = 16804;
constexpr uint16_t kMsgNoNominalSize = 16805;

// Internal errors of this module.
constexpr int kErrBendRows = 50;  // a bend point line without its bend rows
constexpr int kErrRadius = 51;    // a radius text that is unreadable or zero

constexpr double kDefaultRadius = 0.00001;
constexpr double kOvershoot = 0.0002;  // how far a tangent point may pass its pipe's end
constexpr double kTolerance = 1.0E-6;
constexpr double kMillimetresPerInch = 25.4;

vec3 node_point(const BendNode& node) { return vec3{node.coord(0), node.coord(1), node.coord(2)}; }

void set_node_point(BendNode node, const vec3& p) {
    node.set_coord(0, p.x);
    node.set_coord(1, p.y);
    node.set_coord(2, p.z);
}

vec3 sum(const vec3& a, const vec3& b) {
    vec3 out;
    vaxpy3(a, b, 1.0, out);
    return out;
}

vec3 difference(const vec3& a, const vec3& b) {
    vec3 out;
    vaxpy3(a, b, -1.0, out);
    return out;
}

vec3 scaled(const vec3& v, double s) {
    vec3 out;
    vaxpy3(vec3{}, v, s, out);
    return out;
}

double distance(const vec3& a, const vec3& b) { return vlen3(difference(a, b)); }

// A long or short bend: `multiple` times the nominal size of the line's pipe
// section, in the model's length unit.
double nominal_radius(const LineRow& row, double multiple) {
    uint8_t* bytes = db_row(row.pipe_section(), kPipeSectionRow);
    if (!bytes) return kDefaultRadius;
    const PipeSection section(bytes);
    uint16_t error = 0;
    const double size = chtoinch(section.nominal_size().c_str(), error);
    // Library sizes are in inches whatever the model's units.
    const bool library_mm = get_i16(model().global, gcr::kUnits) == kUnitsSI &&
                            (section.flags() & kPipeSectionFromLibrary);
    const double radius = size * multiple * (library_mm ? kMillimetresPerInch : unit_factor(2));
    if (radius <= 0.0) {
        warn_box("%s", msg_text(kMsgNoNominalSize));
        return kDefaultRadius;
    }
    return radius;
}

// The nodes and centre a bend computation arrives at; stored only when the
// whole computation succeeds.
struct BendResult {
    vec3 near_point, far_point, centre;
};

void report_at_row(bool report, uint16_t message, int line, const std::string& name) {
    if (report) err_box("%s at row %d point %s", msg_text(message), line, name.c_str());
}

void report_excess(bool report, uint16_t message, const std::string& name, double excess) {
    if (report) err_box("%s %s (%f)", msg_text(message), name.c_str(), excess);
}

// The tangent points and the centre of a bend: T the bend's point, I and J the points
// before and after it, R the radius, before_length the straight pipe
// available before the bend. False (after the report) when the bend cannot
// be made.
bool compute_bend(int line, const std::string& name, const vec3& t, const vec3& i, const vec3& j,
                  double r, double before_length, bool report, BendResult& out) {
    vec3 u1, u2;
    const double l1 = vdir3(t, i, u1);
    const double l2 = vdir3(t, j, u2);
    if (before_length < 0.0) before_length = l1;

    vec3 q;
    vaxpy3(t, u2, l1, q);
    const vec3 m = scaled(difference(q, i), 0.5);
    const double k = vlen3(m);
    const vec3 b = sum(difference(i, t), m);
    const double blen = vlen3(b);
    if (k < kTolerance) {
        report_at_row(report, kMsgNoAngle, line, name);
        return false;
    }
    const double n = blen / k;  // tangent length per unit of radius
    if (n < kTolerance) {
        report_at_row(report, kMsgInLine, line, name);
        return false;
    }

    vaxpy3(t, u1, r * n, out.near_point);
    const double excess_before = distance(out.near_point, t) - before_length;
    if (excess_before > kOvershoot) {
        report_excess(report, kMsgTooLongBefore, name, excess_before);
        return false;
    }
    vaxpy3(t, u2, r * n, out.far_point);
    const double excess_after = distance(out.far_point, t) - l2;
    if (excess_after > kOvershoot) {
        report_excess(report, kMsgTooLongAfter, name, excess_after);
        return false;
    }

    const vec3 h = scaled(difference(out.far_point, out.near_point), 0.5);
    const double s = vlen3(h) / r;
    const vec3 v = sum(difference(out.near_point, t), h);
    const double vlen = vlen3(v);
    // s reaches 1 only for a bend without angle; rounding must not make the
    // root negative or the division below infinite.
    if (vlen < kTolerance || s >= 1.0) {
        if (report) err_box("%s %s", msg_text(kMsgNoCentre), name.c_str());
        return false;
    }
    const double c = std::sqrt(1.0 - s * s);
    vaxpy3(t, v, (r / c) / vlen, out.centre);
    return true;
}

// The middle node lies on the bend's arc, halfway between its ends.
vec3 middle_point(const vec3& t, const vec3& centre, double r) {
    const vec3 w = difference(t, centre);
    const double wlen = vlen3(w);
    if (wlen < kTolerance) return t;
    vec3 out;
    vaxpy3(centre, w, r / wlen, out);
    return out;
}

}  // namespace

double bend_radius(int line) {
    uint8_t* bytes = line_ptr(line);
    uint8_t* radius_row = bytes && bytes[0] == kBendPointLine
                              ? db_row(BendPointLineRow(bytes).radius_row(), kBendRadiusRow)
                              : nullptr;
    if (!radius_row) {
        internal_error("tangent", kErrBendRows);
        return kDefaultRadius;
    }
    uint16_t error = 0;
    const double value = radius_field(BendRadius(radius_row).radius_text().c_str(), error);
    if (error != 0 || value == 0.0) {
        internal_error("tangent", kErrRadius);
        return kDefaultRadius;
    }
    // A typed radius is a section length; long and short are negative.
    if (value > 0.0) return value * unit_factor(2);
    return nominal_radius(LineRow(bytes), -value);
}

void bend_geometry(int line, bool report) {
    uint8_t* bytes = line_ptr(line);
    if (!bytes || bytes[0] != kBendPointLine) {
        internal_error("tangent", kErrBendRows);
        return;
    }
    BendPointLineRow row(bytes);
    uint8_t* near_row = db_row(row.near_node(), kBendNodeRow);
    uint8_t* far_row = db_row(row.far_node(), kBendNodeRow);
    uint8_t* radius_row = db_row(row.radius_row(), kBendRadiusRow);
    const int clear = row.flags() & ~kLineBendComputed;
    if (!near_row || !far_row || !radius_row) {
        internal_error("tangent", kErrBendRows);
        row.set_flags(clear);
        return;
    }
    row.set_flags(row.flags() | kLineBendComputed);
    const int prev = prev_point_line(line);
    const int next = next_point_line(line);
    if (row.is_from() || prev == 0 || next == 0 || LineRow(line_ptr(next)).is_from()) {
        row.set_flags(clear);
        return;
    }

    const vec3 t = row_point(row);
    const vec3 i = row_point(LineRow(line_ptr(prev)));
    const vec3 j = row_point(LineRow(line_ptr(next)));
    const double r = bend_radius(line);
    BendRadius radius(radius_row);
    radius.set_radius(static_cast<float>(r));  // never 0: a missing radius is the default
    if (debug_on("tangent")) {
        note_box("t %f %f %f   ", t.x, t.y, t.z);
        note_box("i %f %f %f   ", i.x, i.y, i.z);
        note_box("j %f %f %f %f", j.x, j.y, j.z, r);
    }

    // A bend just before this one leaves only the pipe up to its far node.
    double before_length = -1.0;
    uint8_t* prev_bytes = line_ptr(prev);
    if (prev_bytes[0] == kBendPointLine && (LineRow(prev_bytes).flags() & kLineBendComputed)) {
        if (uint8_t* prev_far = db_row(BendPointLineRow(prev_bytes).far_node(), kBendNodeRow))
            before_length = distance(t, node_point(BendNode(prev_far)));
    }

    BendResult result;
    if (!compute_bend(line, row.point_name(), t, i, j, r, before_length, report, result)) {
        row.set_flags(clear);
        return;
    }
    set_node_point(BendNode(near_row), result.near_point);
    set_node_point(BendNode(far_row), result.far_point);
    radius.set_centre(0, result.centre.x);
    radius.set_centre(1, result.centre.y);
    radius.set_centre(2, result.centre.z);
    if (uint8_t* mid_row = db_row(row.mid_node(), kBendNodeRow))
        set_node_point(BendNode(mid_row), middle_point(t, result.centre, r));
}

}  // namespace ravo
