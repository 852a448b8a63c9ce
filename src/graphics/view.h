// The view transformation: model coordinates to view coordinates through the
// view matrix (and the perspective when it is on), view coordinates to
// pixels through the fitted window. All its state is in the model's graphic
// record, so it is saved with the model.
#pragma once

#include <cstdint>
#include <string>

#include "db/graphic_template.h"
#include "values/math.h"

namespace ravo {

// The graphic settings block of the model in memory.
GraphicSettings graphic_settings();

// A point rotated into view space: view x, view y and depth.
struct ViewDepth {
    float x = 0, y = 0, depth = 0;
};

struct Pixel {
    int16_t x = 0, y = 0;
};

// The integer value of drawing item i's size text; a text that is no whole
// number from 0 to 999 counts as the default 10.
int item_size(int item);
bool size_text_valid(const std::string& text);

// The model's vertical axis: (0, 1, 0) for a Y-up model, (0, 0, 1) for Z-up.
vec3 vertical_axis();

// Copies preset view n (0 isometric, 1 to 3 the axis views) of the model's
// axis convention into the view matrix, stores n and clears the roll.
void choose_preset(int n);
// The preset rotation n for the Y-up (z_up false) or Z-up convention.
const float* preset_matrix(int n, bool z_up);

// Model point to view x, y: rotation, perspective when on, roll when on.
vec2 project_point(const vec3& p);
// Rotation (and the perspective when asked and on), with the depth; no roll.
ViewDepth rotate_point(const vec3& p, bool with_perspective);
// A direction: rotated only, never put in perspective.
vec2 project_direction(const vec3& v);

// The eye for the perspective, around a model point (only when it is on).
void setup_perspective(const vec3& centre, float eye_offset);

// Fits the window around the view box (x1, y1)-(x2, y2) and derives the
// units per pixel, the text cell, the symbol unit and the marker size.
void fit_window(float x1, float y1, float x2, float y2);

// View coordinates to pixels; far-off values stop at the 16-bit range.
Pixel view_to_pixel(float x, float y);

// Turns the view: tilt about the screen's x axis, turn about the model's
// vertical axis, by degrees; positive angles follow the right-hand rule.
void tilt_view(double degrees);
void turn_view(double degrees);

// The damaged fields of a graphic record put right: non-finite or empty
// matrix rows, viewport, window, roll, zoom window and eye offset fall back
// to the template's values, the drawn range and the axis corner are brought
// into their ranges. Returns whether anything was changed.
bool repair_graphic_record();

}  // namespace ravo
