#include "graphics/primitives.h"
#include "platform/context.h"

#include <algorithm>

#include "graphics/grafsub.h"
#include "platform/kit.h"

namespace ravo {
namespace {

struct PrimitiveState {
    Pixel last;
    int width = 1;
    bool box_shown = false;
    KitRect box;
};

PrimitiveState& ps() {
    return context_state<PrimitiveState>();
}

void store_pen(vec2 p) {
    GraphicSettings g = graphic_settings();
    g.set_real(grec::kPen, 0, p.x);
    g.set_real(grec::kPen, 1, p.y);
}

// The line shifted by each offset: the thin line, then the copies that make
// it 2 and 3 pixels wide.
struct Shift {
    int dx, dy;
};
constexpr Shift kThin[] = {{0, 0}};
constexpr Shift kWidth2[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
constexpr Shift kWidth3[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {1, -1}};

std::span<const Shift> shifts(int width) {
    if (width >= 3) return kWidth3;
    if (width == 2) return kWidth2;
    return kThin;
}

void pixel_line(Pixel from, Pixel to) {
    for (const Shift& s : shifts(ps().width)) {
        kit_move_to(from.x + s.dx, from.y + s.dy);
        kit_line_to(to.x + s.dx, to.y + s.dy);
    }
}

void draw_box(const KitRect& r) {
    if (r.x1 == r.x2 || r.y1 == r.y2) {
        kit_move_to(r.x1, r.y1);
        kit_line_to(r.x2, r.y2);
    } else {
        kit_frame_rect(r);
    }
}

}  // namespace

void set_line_width(int n) { ps().width = std::clamp(n, 1, 3); }
int line_width() { return ps().width; }

vec2 pen_position() {
    const GraphicSettings g = graphic_settings();
    return {g.real(grec::kPen, 0), g.real(grec::kPen, 1)};
}

void move(vec2 to) {
    store_pen(to);
    ps().last = view_to_pixel(to.x, to.y);
    kit_move_to(ps().last.x, ps().last.y);
}

void move_relative(vec2 step) {
    const vec2 p = pen_position();
    move({p.x + step.x, p.y + step.y});
}

vec2 move_to_point(const vec3& p) {
    const vec2 v = project_point(p);
    move(v);
    return v;
}

void line(vec2 to) {
    const Pixel end = view_to_pixel(to.x, to.y);
    pixel_line(ps().last, end);
    ps().last = end;
    store_pen(to);
}

void line_relative(vec2 step) {
    const vec2 p = pen_position();
    line({p.x + step.x, p.y + step.y});
}

vec2 line_to_point(const vec3& p) {
    const vec2 v = project_point(p);
    line(v);
    return v;
}

void dashed_line(vec2 to) {
    kit_line_style(kKitDashed);
    line(to);
    kit_line_style(kKitSolid);
}

void text_at(vec2 at, std::string_view text) {
    const GraphicSettings g = graphic_settings();
    const Pixel p = view_to_pixel(at.x + 0.5f * g.real(grec::kTextCell, 0), at.y + 0.4f * g.real(grec::kTextCell, 1));
    kit_move_to(p.x, p.y);
    kit_draw_string(text);
}

void marker(vec2 at) {
    const int size = static_cast<int>(graphic_settings().marker_size());
    const int width = size * screen_largest_x() / screen_largest_y();
    const Pixel p = view_to_pixel(at.x, at.y);
    kit_frame_rect(kit_centred_rect(p.x, p.y, width, size));
}

void rubber_box(int mode, vec2 corner1, vec2 corner2) {
    set_drawing_colour(14);
    transfer_mode(kKitXor);
    if (ps().box_shown) {
        draw_box(ps().box);
        ps().box_shown = false;
    }
    if (mode != kRubberRemove) {
        const Pixel a = view_to_pixel(corner1.x, corner1.y), b = view_to_pixel(corner2.x, corner2.y);
        ps().box = kit_rect(a.x, a.y, b.x, b.y);
        draw_box(ps().box);
        ps().box_shown = true;
    }
    transfer_mode(kKitReplace);
}

bool rubber_box_shown() { return ps().box_shown; }

void cursor_show() {
    kit_cursor_style(0);
    kit_cursor_show();
}
void cursor_hide() { kit_cursor_hide(); }
void cursor_move(vec2 at) {
    const Pixel p = view_to_pixel(at.x, at.y);
    kit_cursor_move(p.x, p.y);
}

void transfer_mode(int mode) { kit_transfer_mode(mode); }

void fan_line_width(int n, int output_width) {
    set_line_width(n);
    if (any_output_active()) for_outputs([&](DrawOutput& o) { o.line_width(output_width); });
}

void fan_move_to_spot(const ModelSpot& spot) {
    move(spot.view);
    if (any_output_active()) for_outputs([&](DrawOutput& o) { o.move_to_point(spot); });
}

void fan_line_to_spot(const ModelSpot& spot) {
    line(spot.view);
    if (any_output_active()) for_outputs([&](DrawOutput& o) { o.line_to_point(spot); });
}

void fan_dashed_line_to_spot(const ModelSpot& spot) {
    dashed_line(spot.view);
    if (any_output_active()) for_outputs([&](DrawOutput& o) { o.dashed_line_to_point(spot); });
}

void fan_move(vec2 to) {
    move(to);
    if (any_output_active()) for_outputs([&](DrawOutput& o) { o.move(to); });
}

void fan_move_relative(vec2 step) {
    move_relative(step);
    if (any_output_active()) for_outputs([&](DrawOutput& o) { o.move_relative(step); });
}

void fan_line_relative(vec2 step) {
    line_relative(step);
    if (any_output_active()) for_outputs([&](DrawOutput& o) { o.line_relative(step); });
}

void replay_strokes(const SymbolFrame& frame, std::span<const Stroke> strokes) {
    move(frame.origin);
    for (const Stroke& s : strokes) {
        const vec2 step{s.dx * frame.u.x + s.dy * frame.v.x, s.dx * frame.u.y + s.dy * frame.v.y};
        if (s.pen == kPenDraw)
            line_relative(step);
        else
            move_relative(step);
    }
}

void fan_strokes(const SymbolFrame& frame, std::span<const Stroke> strokes) {
    replay_strokes(frame, strokes);
    if (any_output_active()) for_outputs([&](DrawOutput& o) { o.strokes(frame, strokes); });
}

}  // namespace ravo
