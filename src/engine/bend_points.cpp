#include "engine/bend_points.h"

#include "db/dbm.h"
#include "db/model.h"
#include "engine/lines.h"
#include "core/report.h"

namespace ravo {
namespace {

// Internal errors of this module.
constexpr int kErrBendNoRow = 30;      // make_bend of an empty line
constexpr int kErrStraightNoRow = 31;  // make_straight of an empty line

// A new bend node or bend radius row belonging to line row `owner`.
int new_bend_row(int kind, int owner) {
    const int n = db_next();
    if (n == 0) return 0;
    uint8_t* bytes = db_ptr(n);
    if (kind == kBendNodeRow) {
        BendNode node(bytes);
        node.set_kind(kBendNodeRow);
        node.set_line_row(owner);
    } else {
        BendRadius radius(bytes);
        radius.set_kind(kBendRadiusRow);
        radius.set_line_row(owner);
    }
    return n;
}

void free_row(int n) {
    if (n != 0) db_free(n);
}

}  // namespace

void make_bend(int line) {
    const int owner = line_row(line);
    if (owner == 0) {
        internal_error("wh_fromt", kErrBendNoRow);
        return;
    }
    uint8_t* bytes = db_ptr(owner);
    if (!bytes || bytes[0] != kPointLine) return;
    // The bend rows take the place of the same-name links.
    unlink_same_name(line);
    const int near = new_bend_row(kBendNodeRow, owner);
    const int far = near ? new_bend_row(kBendNodeRow, owner) : 0;
    const int radius = far ? new_bend_row(kBendRadiusRow, owner) : 0;
    if (radius == 0) {  // the model is full: the line stays straight
        free_row(near);
        free_row(far);
        return;
    }
    BendNode(db_ptr(near)).set_position(kNodeNear);
    BendNode(db_ptr(far)).set_position(kNodeFar);
    BendPointLineRow row(bytes);
    row.set_kind(kBendPointLine);
    row.set_near_node(near);
    row.set_far_node(far);
    row.set_radius_row(radius);
}

void make_straight(int line) {
    const int owner = line_row(line);
    if (owner == 0) {
        internal_error("wh_fromt", kErrStraightNoRow);
        return;
    }
    uint8_t* bytes = db_ptr(owner);
    if (!bytes || bytes[0] != kBendPointLine) return;
    BendPointLineRow row(bytes);
    free_row(row.near_node());
    free_row(row.far_node());
    free_row(row.mid_node());
    free_row(row.radius_row());
    // The words of the bend rows become the point line's same-name links,
    // which start empty.
    row.set_near_node(0);
    row.set_far_node(0);
    row.set_radius_row(0);
    row.set_mid_node(0);
    row.set_flags(row.flags() & ~kLineBendComputed);
    row.set_kind(kPointLine);
}

}  // namespace ravo
