// The HP-GL plot: one of the outputs of the draw pass. While the plot file is
// open, every move, line, circle and label of the pass is also written here
// in plotter units. The plot shows the screen's window with a border and
// two title lines above it.
//
// Plotter units: the bounding box of all points of the model (the plot
// extent, in view units) is mapped onto 0 … 9999 in x and 0 … 6666 in y;
// the SC record then scales the window's corners onto the plotter page.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "graphics/output.h"
#include "platform/dos.h"
#include "values/math.h"

namespace ravo {

// A point in plotter units.
struct HpPoint {
    double x = 0, y = 0;
};

struct HpglState {
    BesideFile plot;     // the plot file, written beside its name until complete
    bool active = false;
    std::string target;  // the plot file's name

    // The plot extent in view units (stored at every fit) and its scale.
    double xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    double sx = 1, sy = 1;
    // Window corners in plotter units, the plot top, the window's width,
    // the offset of thick lines and the label unit.
    HpPoint lower, upper;
    double top = 0, width = 0, offset = 0, label_unit = 0;

    double pen_x = 0, pen_y = 0;  // view units
    int line_width = 1;
    double centring = 0;  // of the last first dimension line
    std::string line;     // the line being written, kept so that a line costs no allocation
};

HpglState& hpgl_state();

bool hp_active();

// Creates the plot file named by the model name (trailing blanks removed)
// and ".hp". The plot is written beside it and takes its place at close.
// When it cannot be created, the error box shows message 12200 with the
// name, the plot stays inactive and false is returned.
bool hp_open(std::string_view model_name);
// The same for the plot file `file`.
bool hp_open_file(const std::string& file);
// Writes the plot's end and renames it over the target.
void hp_close();

// The extent of all points, in view units: stored whether or not a plot
// is open. The first set-up after it maps the extent onto plotter units.
void hp_set_extent(double xlo, double ylo, double xhi, double yhi);
// The window (view units) becomes the plotter page: scale and border.
void hp_setup(double a, double b, double c, double d);

void hp_select_pen(int colour);
void hp_set_line_width(int n);
void hp_move(double x, double y);
void hp_relative_move(double dx, double dy);
void hp_line(double x, double y);
void hp_relative_line(double dx, double dy);
void hp_circle(double x, double y, double size);
// A point name at (x, y) along the direction d.
void hp_label(double x, double y, vec2 d, std::string_view text, double size);
// The first line of a dimension text, centred on (x, y); further lines
// follow under it, centred alike.
void hp_dimension_text(double x, double y, vec2 d, std::string_view text, double size);
void hp_dimension_next_line(std::string_view text);
void hp_axis_letter(double x, double y, std::string_view text);
// A title line above the window: row 1 or 2, from column n.
void hp_title(int row, int column, std::string_view text);

// A view point in plotter units.
HpPoint hp_plotter_point(double x, double y);

}  // namespace ravo
