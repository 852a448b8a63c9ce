// The screen drawing primitives, in view coordinates: lines with a width,
// moves, dashed lines, texts, point markers, the rubber box and the graphics
// cursor. The fan_ forms draw on the screen and hand the same step to every
// active output (graphics/output.h).
#pragma once

#include <string_view>

#include "graphics/output.h"
#include "graphics/view.h"
#include "values/math.h"

namespace ravo {

// Later lines are drawn n pixels wide (values above 3 act as 3).
void set_line_width(int n);
int line_width();

void move(vec2 to);
void move_relative(vec2 step);
vec2 move_to_point(const vec3& p);  // returns the view point
void line(vec2 to);
void line_relative(vec2 step);
vec2 line_to_point(const vec3& p);
void dashed_line(vec2 to);
vec2 pen_position();

// The text drawn at (x + 0.5 text column width, y + 0.4 text row height).
void text_at(vec2 at, std::string_view text);
// An outline square centred on the point, of the marker size.
void marker(vec2 at);

// Rubber box modes: show (removing any box first) and remove only.
constexpr int kRubberShow = 0;
constexpr int kRubberRemove = 3;
void rubber_box(int mode, vec2 corner1, vec2 corner2);
bool rubber_box_shown();

void cursor_show();
void cursor_hide();
void cursor_move(vec2 at);

// Exclusive-or or replace, for pen and text together.
void transfer_mode(int mode);

// Screen and outputs together.
void fan_line_width(int n, int output_width);
void fan_move_to_spot(const ModelSpot& spot);
void fan_line_to_spot(const ModelSpot& spot);
void fan_dashed_line_to_spot(const ModelSpot& spot);
void fan_move(vec2 to);
void fan_move_relative(vec2 step);
void fan_line_relative(vec2 step);
// The strokes of a symbol replayed on the screen from the frame's origin;
// the outputs that take strokes get them too.
void replay_strokes(const SymbolFrame& frame, std::span<const Stroke> strokes);
void fan_strokes(const SymbolFrame& frame, std::span<const Stroke> strokes);

}  // namespace ravo
