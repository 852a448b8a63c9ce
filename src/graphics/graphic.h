// The graphic command of the main menu: the model on the graphics screen,
// with the graphic menu for the view, zoom, names, axis triad, the whole
// range and printing, until Escape returns to the main menu.
#pragma once

namespace ravo {

// Runs the command; returns 0.
int graphic_command();

// The graphics state back to its start: the screen left, the drawing tables
// freed, the pen, outputs and font forgotten (tests, program-state reset).
void graphics_reset();

}  // namespace ravo
