// The symbols of the drawing: fixed lists of pen strokes in a local frame of
// two axis vectors and an origin (view coordinates). The drawing code only
// computes the frame and replays the strokes.
#pragma once

#include <cstdint>
#include <span>

#include "values/math.h"

namespace ravo {

// One pen stroke: with pen 1 a line by dx u + dy v from the pen, with pen 0
// a move by the same step.
struct Stroke {
    int16_t pen;
    float dx, dy;
};

constexpr int16_t kPenMove = 0;
constexpr int16_t kPenDraw = 1;

// Where a symbol is laid: its u and v axes and its origin, in view units.
struct SymbolFrame {
    vec2 u, v, origin;
};

// The symbols by name. The table behind symbol_strokes() holds one row per
// symbol.
enum class Symbol : int {
    AxisArrow,
};

std::span<const Stroke> symbol_strokes(Symbol symbol);

}  // namespace ravo
