// Automatic values of the listing's components.
#pragma once

namespace ravo {

// The weight of a reducer at `line`: the pipe from this point to the next
// point of the run, half in this line's pipe section and half in the next
// line's, with this line's material. Written into destination (9 bytes, 8
// characters with 2 decimals) and true; false, with nothing written, when
// the line lacks a pipe section, a material or a next point in its run.
bool reducer_weight(int line, char* destination);

}  // namespace ravo
