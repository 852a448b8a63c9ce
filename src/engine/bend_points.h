// Turning a point line into a bend point line and back.
#pragma once

namespace ravo {

// A point line (kind 1) becomes a bend point line with its near node, far
// node and bend radius row; any other line is left as it is.
void make_bend(int line);
// A bend point line becomes a point line again; its bend rows are freed.
void make_straight(int line);

}  // namespace ravo
