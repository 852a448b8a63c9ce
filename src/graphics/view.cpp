#include "graphics/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "db/model.h"
#include "core/debug.h"
#include "core/encode.h"
#include "platform/text_format.h"

namespace ravo {
namespace {

constexpr double kDegree = 0.01745329252;

// Axis views 1 to 3 for each convention (the isometric ones are the
// template's).
constexpr float kYUpAxisViews[3][9] = {
    {1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0, 0, -1, 0, 1, 0, 1, 0, 0},
    {1, 0, 0, 0, 0, -1, 0, 1, 0},
};
constexpr float kZUpAxisViews[3][9] = {
    {1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0, 1, 0, 0, 0, 1, 1, 0, 0},
    {-1, 0, 0, 0, 0, 1, 0, 1, 0},
};

// A matrix row times a point, accumulated from 0 over X, Y, Z with each
// step rounded to a 32-bit real.
float row_dot(const GraphicSettings& g, int row, const vec3& p) {
    volatile float s = 0.0f;
    const float px = g.matrix(3 * row) * p.x;
    s = s + px;
    const float py = g.matrix(3 * row + 1) * p.y;
    s = s + py;
    const float pz = g.matrix(3 * row + 2) * p.z;
    s = s + pz;
    return s;
}

// Where the "perspect" trace lines go: the trace stream, else standard
// error; none while the switch is off.
FILE* perspective_trace() {
    if (!debug_on("perspect")) return nullptr;
    return trace_stream() ? trace_stream() : stderr;
}

// Puts (x, y) in perspective around the centre by the depth z.
void apply_perspective(const GraphicSettings& g, float z, float& x, float& y) {
    const float zdist = g.real(grec::kEye) - z;
    float s = 1.0f;
    const float near_limit = g.real(grec::kLimits, 1);
    if (zdist > near_limit) {
        s = g.real(grec::kEye, 1) / zdist;
    } else {
        const float f = std::max(std::fabs(x), std::fabs(y));
        if (f > near_limit) s = g.real(grec::kLimits) / f;
    }
    const float cx = g.real(grec::kPerspectiveCentre), cy = g.real(grec::kPerspectiveCentre, 1);
    x = cx + (x - cx) * s;
    y = cy + (y - cy) * s;
    if (FILE* out = perspective_trace())
        std::fputs(format_text("zdist %7.3f scale %7.3f\n", static_cast<double>(zdist), static_cast<double>(s)).c_str(),
                   out);
}

vec3 matrix_row(const GraphicSettings& g, int row) {
    return {g.matrix(3 * row), g.matrix(3 * row + 1), g.matrix(3 * row + 2)};
}

void set_matrix_row(GraphicSettings& g, int row, const vec3& v) {
    g.set_matrix(3 * row, v.x);
    g.set_matrix(3 * row + 1, v.y);
    g.set_matrix(3 * row + 2, v.z);
}

// r2 = r0 x r1 after a change of r0 or r1.
void complete_matrix(GraphicSettings& g) {
    vec3 r2;
    vcross3(matrix_row(g, 0), matrix_row(g, 1), r2);
    set_matrix_row(g, 2, r2);
}

bool finite(float v) { return std::isfinite(v); }

constexpr int kDefaultItemSize = 10;

}  // namespace

bool size_text_valid(const std::string& text) {
    uint16_t error = 0;
    const int n = chtoint(text.c_str(), error);
    return error == 0 && n >= 0 && n <= 999;
}

int item_size(int item) {
    const std::string text = graphic_settings().item_size_text(item);
    if (!size_text_valid(text)) return kDefaultItemSize;
    uint16_t error = 0;
    return chtoint(text.c_str(), error);
}

namespace {

}  // namespace

GraphicSettings graphic_settings() { return GraphicSettings(model().graphic); }

vec3 vertical_axis() {
    if (get_i16(model().global, gcr::kVerticalAxis) == 1) return {0, 0, 1};
    return {0, 1, 0};
}

const float* preset_matrix(int n, bool z_up) {
    if (n < 1 || n > 3) return z_up ? grec::kZUpView : grec::kYUpView;
    return z_up ? kZUpAxisViews[n - 1] : kYUpAxisViews[n - 1];
}

void choose_preset(int n) {
    GraphicSettings g = graphic_settings();
    const float* m = preset_matrix(n, get_i16(model().global, gcr::kVerticalAxis) == 1);
    for (int i = 0; i < 9; ++i) g.set_matrix(i, m[i]);
    g.set_preset_view(n);
    g.set_roll_flag(0);
    g.set_real(grec::kRoll, 0.0f);
}

ViewDepth rotate_point(const vec3& p, bool with_perspective) {
    const GraphicSettings g = graphic_settings();
    ViewDepth r{row_dot(g, 0, p), row_dot(g, 1, p), row_dot(g, 2, p)};
    if (with_perspective && g.perspective()) apply_perspective(g, r.depth, r.x, r.y);
    return r;
}

vec2 project_point(const vec3& p) {
    const GraphicSettings g = graphic_settings();
    float x = row_dot(g, 0, p), y = row_dot(g, 1, p);
    if (g.perspective()) apply_perspective(g, row_dot(g, 2, p), x, y);
    if (g.roll_flag()) {
        const float c = g.real(grec::kRoll, 1), s = g.real(grec::kRoll, 2);
        const float rx = c * x - s * y;
        y = c * y + s * x;
        x = rx;
    }
    return {x, y};
}

vec2 project_direction(const vec3& v) {
    const GraphicSettings g = graphic_settings();
    return {row_dot(g, 0, v), row_dot(g, 1, v)};
}

void setup_perspective(const vec3& centre, float eye_offset) {
    GraphicSettings g = graphic_settings();
    if (!g.perspective()) return;
    const ViewDepth c = rotate_point(centre, false);
    g.set_real(grec::kPerspectiveCentre, 0, c.x);
    g.set_real(grec::kPerspectiveCentre, 1, c.y);
    float m = 0.0f;
    for (int i = 0; i < 4; ++i) m = std::max(m, std::fabs(g.real(grec::kWindow, i)));
    m = std::max(m * 10000.0f, 1.0f);
    g.set_real(grec::kLimits, 0, m);
    g.set_real(grec::kLimits, 1, 1.0f / m);
    g.set_real(grec::kEye, 0, eye_offset);
    g.set_real(grec::kEye, 1, eye_offset - c.depth);
    if (g.real(grec::kLimits, 1) > g.real(grec::kEye, 1)) {
        g.set_real(grec::kEye, 0, g.real(grec::kDepths, 0) + 1.0f);
        g.set_real(grec::kEye, 1, 1.0f);
    }
    if (FILE* out = perspective_trace())
        std::fputs(format_text("offs %f maxmin %f %f zeye %f deye %f\n", static_cast<double>(eye_offset),
                               static_cast<double>(m), 1.0 / m, static_cast<double>(g.real(grec::kEye)),
                               static_cast<double>(g.real(grec::kEye, 1)))
                       .c_str(),
                   out);
}

void fit_window(float x1, float y1, float x2, float y2) {
    GraphicSettings g = graphic_settings();
    const double vw = g.real(grec::kViewport, 2) - g.real(grec::kViewport, 0);
    const double vh = g.real(grec::kViewport, 3) - g.real(grec::kViewport, 1);
    const double sx = std::fabs(x2 - x1) / vw * 1.12 + 1e-8;
    const double sy = std::fabs(y2 - y1) / vh * 1.12 + 1e-8;
    const double s = std::max(sx, sy);
    g.set_real(grec::kWindowScale, static_cast<float>(s));
    const double xs = static_cast<double>(x1) + x2, ys = static_cast<double>(y1) + y2;
    const float xl = static_cast<float>((xs * 0.999999 - vw * s) * 0.5);
    const float yl = static_cast<float>((ys * 0.999999 - vh * s) * 0.5);
    const float xh = static_cast<float>((xs * 1.000001 + vw * s) * 0.5);
    const float yh = static_cast<float>((ys * 1.000001 + vh * s) * 0.5);
    g.set_real(grec::kWindow, 0, xl);
    g.set_real(grec::kWindow, 1, yl);
    g.set_real(grec::kWindow, 2, xh);
    g.set_real(grec::kWindow, 3, yh);

    const int lx = std::max(g.largest_x(), 1), ly = std::max(g.largest_y(), 1);
    const int cell_h = (ly + 3) / 25;
    const int area_h = std::max(ly - 2 * cell_h, 1);
    g.set_real(grec::kUnitsPerPixel, 0, (xh - xl) / static_cast<float>(lx));
    g.set_real(grec::kUnitsPerPixel, 1, (yh - yl) / static_cast<float>(area_h));
    g.set_real(grec::kTextCell, 0, static_cast<float>((xh - xl) * 0.0125));
    g.set_real(grec::kTextCell, 1, static_cast<float>((yh - yl) * 0.043478260869565216));
    g.set_real(grec::kTextCell, 2, static_cast<float>((xh - xl) / (ly * vw) * 15.0));

    const int n = item_size(kItemPoints);
    g.set_marker_size(static_cast<float>((n / 4) * 2 + 1));
}

Pixel view_to_pixel(float x, float y) {
    const GraphicSettings g = graphic_settings();
    auto to16 = [](double v) {
        if (!(v > -32768.0)) return static_cast<int16_t>(-32768);
        if (v > 32767.0) return static_cast<int16_t>(32767);
        return static_cast<int16_t>(v);
    };
    const double px = (x - g.real(grec::kWindow, 0)) / g.real(grec::kUnitsPerPixel, 0) + 0.5;
    const double py = (y - g.real(grec::kWindow, 1)) / g.real(grec::kUnitsPerPixel, 1) + 0.5;
    return {to16(px), to16(py)};
}

void tilt_view(double degrees) {
    GraphicSettings g = graphic_settings();
    vec3 r1;
    vrotate3(r1, matrix_row(g, 1), matrix_row(g, 0), degrees * kDegree);
    set_matrix_row(g, 1, r1);
    complete_matrix(g);
}

void turn_view(double degrees) {
    GraphicSettings g = graphic_settings();
    const vec3 axis = vertical_axis();
    for (int row = 0; row < 2; ++row) {
        vec3 r;
        vrotate3(r, matrix_row(g, row), axis, degrees * kDegree);
        set_matrix_row(g, row, r);
    }
    complete_matrix(g);
}

bool repair_graphic_record() {
    GraphicSettings g = graphic_settings();
    const GraphicSettings t(graphic_template());
    bool changed = false;
    auto restore_reals = [&](int off, int count) {
        for (int i = 0; i < count; ++i) g.set_real(off, i, t.real(off, i));
        changed = true;
    };
    auto all_finite = [&](int off, int count) {
        for (int i = 0; i < count; ++i)
            if (!finite(g.real(off, i))) return false;
        return true;
    };

    // The view matrix: finite, and no row of zero length.
    bool matrix_ok = all_finite(grec::kViewMatrix, 9);
    for (int row = 0; matrix_ok && row < 3; ++row) matrix_ok = vlen3(matrix_row(g, row)) > 1e-6;
    if (!matrix_ok) {
        const float* m = preset_matrix(0, get_i16(model().global, gcr::kVerticalAxis) == 1);
        for (int i = 0; i < 9; ++i) g.set_matrix(i, m[i]);
        g.set_preset_view(0);
        changed = true;
    }
    if (g.preset_view() < 0 || g.preset_view() > 3) {
        g.set_preset_view(0);
        changed = true;
    }
    // Viewport and window: finite with a positive width and height.
    auto box_ok = [&](int off) {
        return all_finite(off, 4) && g.real(off, 2) > g.real(off, 0) && g.real(off, 3) > g.real(off, 1);
    };
    if (!box_ok(grec::kViewport)) restore_reals(grec::kViewport, 4);
    if (!box_ok(grec::kWindow)) restore_reals(grec::kWindow, 4);
    if (!all_finite(grec::kUnitsPerPixel, 2) || !(g.real(grec::kUnitsPerPixel, 0) > 0) ||
        !(g.real(grec::kUnitsPerPixel, 1) > 0)) {
        fit_window(g.real(grec::kWindow, 0), g.real(grec::kWindow, 1), g.real(grec::kWindow, 2),
                   g.real(grec::kWindow, 3));
        changed = true;
    }
    // The drawn range: within 1 … 999, first not after last.
    const int first = g.first_point(), last = g.last_point();
    if (first < 1 || first > kLineLimit || last < 1 || last > kLineLimit || first > last) {
        g.set_first_point(std::clamp(first, 1, kLineLimit));
        g.set_last_point(std::clamp(last, 1, kLineLimit));
        if (g.first_point() > g.last_point()) {
            g.set_first_point(t.first_point());
            g.set_last_point(t.last_point());
        }
        changed = true;
    }
    // The axis triad's corner: 0 (off) or 1 to 4.
    if (g.item_shown(kItemAxis) > 4) {
        g.set_item_shown(kItemAxis, t.item_shown(kItemAxis));
        changed = true;
    }
    if (g.triad_position() < 1 || g.triad_position() > 4) {
        g.set_triad_position(t.triad_position());
        changed = true;
    }
    // Sizes: a size text that is no whole number from 0 to 999 becomes "10".
    for (int i = 0; i < grec::kItemCount; ++i) {
        if (!size_text_valid(g.item_size_text(i))) {
            put_text(g.record(), static_cast<size_t>(grec::kItems + grec::kItemSize * i + 2),
                     kItemSizeTextWidth, t.item_size_text(i));
            changed = true;
        }
    }
    // Roll, zoom and perspective.
    if (g.roll_flag() && !all_finite(grec::kRoll, 3)) {
        g.set_roll_flag(0);
        changed = true;
    }
    if (g.zoom_flag() && !box_ok(grec::kZoomWindow)) {
        g.set_zoom_flag(0);
        changed = true;
    }
    if (!all_finite(grec::kFitExtent, 4)) restore_reals(grec::kFitExtent, 4);
    if (!finite(g.eye_offset())) restore_reals(grec::kEyeOffset, 1);
    if (!all_finite(grec::kDepths, 2)) restore_reals(grec::kDepths, 2);
    // An eye that cannot be reached turns the perspective off.
    if (g.perspective() && !(all_finite(grec::kPerspectiveCentre, 2) && all_finite(grec::kEye, 2) &&
                             all_finite(grec::kLimits, 2))) {
        restore_reals(grec::kPerspectiveCentre, 2);
        restore_reals(grec::kEye, 2);
        restore_reals(grec::kLimits, 2);
        g.set_perspective(0);
    }
    return changed;
}

}  // namespace ravo
