// The model as a DXF drawing in model space (release 2000), Z up (a model
// whose vertical axis is Y turned so that its +Y is +Z): every pipe
// segment a LINE between its points' coordinates, every bend an ARC in its
// own plane, every point name a TEXT at its point, and every support and
// component an INSERT of the block library's block for it, laid along its
// pipe and scaled alike in all axes by the pipe's outside diameter. Each
// kind of information has its layer, in the colour of its drawing item.
#pragma once

#include <string>

namespace ravo {

// Writes the model in memory to `path` (beside it, renamed when complete).
// What cannot be drawn is left out with one warning; a file that cannot be
// written is reported. Returns whether the file is in place.
bool dxf_write(const std::string& path);

// The Export entry: the model's base name with ".dxf", with the status text.
void dxf_export();

// The colour of the AutoCAD Color Index (1 to 8) a drawing item's screen
// colour (taken modulo 16) is known by in CAD.
int aci_colour(int screen_colour);

}  // namespace ravo
