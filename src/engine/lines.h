// The line editing engine of the model listing: the importers place the
// listing cursor on a cell, store a text into it and settle the line, and
// the engine keeps the model consistent the way the listing editor does for
// a typing user (line rows created, points that share a name linked,
// coordinates from the typed offsets, following lines, bends and automatic
// reducer values brought up to date, empty lines removed).
#pragma once

#include <functional>
#include <string>

#include "db/model.h"
#include "values/math.h"

namespace ravo {

// Listing columns.
constexpr int kColumnComment = 0;
constexpr int kColumnLetter = 1;
constexpr int kColumnName = 2;
constexpr int kColumnX = 3;  // Y and Z follow
constexpr int kColumnRadius = 6;
constexpr int kColumnLast = 12;

// The listing cursor of the screen control record.
int current_line();
int current_column();
void set_current_line(int line);
void set_current_column(int column);
int first_line_shown();

// Stores a text into the current cell of the current line, creating the
// line's row first when the line has none. The text must fit the cell's
// field (comment 74 characters, point name 5, X, Y, Z and bend radius 8).
void store_cell(const char* text);
// Consequences of a changed point name (current column 2): links the line
// to the lines that name the same point and takes an earlier one's point.
void finish_cell();

// The nearest line before `line` that names point `name` (comment lines
// aside), or 0: the line a newly named point takes its point from. Only a
// point line can give its point; a bend point line named again is a fault
// for the caller to refuse.
int earlier_named_line(int line, const std::string& name);
// Coordinates from the texts, repeated-name warnings, the following lines
// brought up to date, and removal of a line left empty.
void settle_line();
// Coordinates, bends and automatic reducer values of the lines from the
// current one to the last; errors of the bends are shown when `report`.
void recompute_following(bool report);
// One line down, scrolling the listing; at the line limit it only beeps.
void cursor_down();
// Names every unnamed point ("" or beginning with ".") after its line.
void name_points();

// Takes a point line (kind 1) out of its chain of lines naming the same point.
void unlink_same_name(int line);

// A line row's point, and setting it.
vec3 row_point(const LineRow& row);
void set_row_point(LineRow row, const vec3& p);

// How lines and the listing are redrawn; the listing module installs these.
// By default (or after installing an empty function) nothing is drawn.
void set_line_redraw(std::function<void(int line)> redraw);
void set_listing_redraw(std::function<void()> redraw);
// What shows that a longer recomputation runs (the text screen's Wait
// indicator); nothing by default.
void set_busy_indicator(std::function<void()> show);

}  // namespace ravo
