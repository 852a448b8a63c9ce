// The model as solid geometry in a binary glTF file (.glb): straight pipes
// as cylinders of their outside diameter, bends as torus segments, valves,
// flanges, reducers, bellows and tees as simple solids where their screen
// symbols stand, supports, anchors and loads as small marked solids; one
// material per kind in its drawing item's colour, in metres with y up.
// Repeated shapes share one mesh; each placed solid is a node named after
// its point.
#pragma once

#include <string>

namespace ravo {

// Writes the model in memory to `path` (beside it, renamed when complete).
// What cannot be drawn is left out with one warning; a file that cannot be
// written is reported. Returns whether the file is in place.
bool gltf_write(const std::string& path);

// The Export entry: the model's base name with ".glb", with the status text.
void gltf_export();

}  // namespace ravo
