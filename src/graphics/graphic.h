// The graphic command of the main menu: the model on the graphics screen,
// with the graphic menu for the view, zoom, names, symbols, axis triad, the
// whole range, dimensions, printing and the plot, until Escape returns to
// the main menu.
#pragma once

namespace ravo {

// Runs the command; returns 0.
int graphic_command();

// The drawing as the screen shows it (the window and the extent of the last
// fit) drawn again on the graphics screen and into the open plot file, with
// the version line and the model's first title in the message rows and above
// the plot; then the plot file is closed. Without an open plot file the
// screen alone is drawn.
void plot_window();

// The graphics state back to its start: the screen left, the drawing tables
// freed, the pen, outputs and font forgotten (tests, program-state reset).
void graphics_reset();

}  // namespace ravo
