// The drawing of the model: the drawing tables built from the listing (the
// point table and the orientation table), the fit of the window around the
// drawn range, and the draw pass with one routine per kind of information.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphics/output.h"
#include "values/math.h"

namespace ravo {

// One line of the listing in view space: the outline flag of the orbit, the
// point rotated (perspective applied when on) and the unit pipe direction.
struct PointEntry {
    int16_t flag = 0;
    float x = 0, y = 0, depth = 0;
    vec3 direction;
};

// An orientation slot: a unit vector in the model and the distance that
// chose it.
struct OrientationSlot {
    vec3 vector;
    float distance = 0;
};

constexpr float kFarAway = 1e10f;

// The bend-arc vertices from near node n to far node f around centre c with
// radius r; the last one is f itself.
std::vector<vec3> bend_arc_vertices(const vec3& near_node, const vec3& far_node, const vec3& centre, double radius);
int bend_arc_segments(double half_chord, double radius);

// Builds the tables from the model: 0, or 1 when they could not be
// allocated (the note 12184 has been shown with the slot count).
int build_tables();
void free_drawing_tables();
bool tables_built();
// The change count of the model the tables were built for (-1: none).
int tables_change_count();

// Tables of the current build (tests, the graphic command's orbit).
std::span<PointEntry> point_table();
std::span<OrientationSlot> orientation_table();
// Slot index of line n's dimension slot.
int dimension_slot(int line);
bool names_with_full_stop();

// The pipe runs: each the lines of one run in listing order.
const std::vector<std::vector<int>>& pipe_runs();
// Whether line n holds a point and lies in the drawn range.
bool holds_point(int line);
bool in_drawn_range(int line);
// A bend point line whose tangent points and centre have been computed,
// with its node and radius rows in place.
bool bend_with_geometry(int line);

// Fits the window around the drawn range (or keeps the zoom window).
void fit_to_drawn_range();
// Whether that fit also takes in the dimension texts the file outputs
// write, as the drawings of a conversion do (off: the screen's fit).
void fit_dimension_texts(bool on);
// The box of all points at the last fit.
ViewBox plot_extent();

// The whole drawing, each shown item in its turn.
void draw_pass();
// Items drawn alone by the graphic menu.
void draw_pipes();
void draw_point_markers();
// One call for the label state (with full-stop names: 1 and 2 the names
// beginning with ".", 0 and 3 the others).
void draw_point_names(int state);
void draw_axis_triad();

// The state's model point of line n (0 when it holds none).
vec3 line_point(int line);

}  // namespace ravo
