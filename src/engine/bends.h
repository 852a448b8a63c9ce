// The geometry of bends: tangent points, centre and middle point.
#pragma once

namespace ravo {

// Computes the near, far and (when the bend has one) middle node and the
// centre of the bend at a bend point line from its point, the points before
// and after it and its radius; with `report`, geometry errors are shown.
// A bend that cannot be computed keeps its old nodes and has its
// geometry-computed flag cleared.
void bend_geometry(int line, bool report);
// The bend's radius in the model's length unit.
double bend_radius(int line);

}  // namespace ravo
