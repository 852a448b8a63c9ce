// The graphic command of the main menu: the model on the graphics screen,
// with the graphic menu for the view, zoom, names, symbols, axis triad, the
// whole range, dimensions, printing and the plot, until Escape returns to
// the main menu.
#pragma once

#include <string>

namespace ravo {

// Runs the command; returns 0.
int graphic_command();

// The command's entry: the model drawn on the graphics screen, fitted to the
// drawn range, as the command first shows it. False, after its note, when
// there is nothing to draw or no screen; the graphics screen stays open
// otherwise (leave_graphics closes it).
bool show_drawing();
// The graphic menu in the message rows as it stands before its first key.
void show_graphic_menu();

// The plot key: the plot written into `file` (the command names it after
// the model), the drawing redrawn with it.
void plot_to(const std::string& file);

// The drawing as the screen shows it (the window and the extent of the last
// fit) drawn again on the graphics screen and into the open plot file, with
// the version line and the model's first title in the message rows and above
// the plot; then the plot file is closed. Without an open plot file the
// screen alone is drawn.
void plot_window();

}  // namespace ravo
