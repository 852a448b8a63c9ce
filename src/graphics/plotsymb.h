// The symbols of supports and components: fixed lists of pen strokes in a
// local two-axis frame. Drawing a symbol means finding its frame (axis u,
// axis v and an origin, in view coordinates) and replaying its strokes: the
// step of a stroke is dx u + dy v.
//
// The frame's u axis runs along the pipe (from the host point towards its
// neighbour); v is the symbol's own direction (across the pipe, up, or the
// support's line of action). Outputs that insert a named block instead of
// the strokes take v as the block's direction and u as the pipe's.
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

enum class Symbol : int {
    Valve, Bellow, Reducer, Anchor, Flange,
    Tee, Forces, Sif, History, Frequency, Spectrum, Cut, Weight, Mass,
    Rigid, Spring, Constant, Hanger, Snubber, Guide, LineStop, Rotation, Inclined,
    OneWay, LimitStop,
    AxisArrow, Dimension0, Dimension120, BendMark,
};
constexpr int kSymbolCount = static_cast<int>(Symbol::BendMark) + 1;

struct SymbolDef {
    Symbol id;
    const char* name;  // lower-case, as the symbol is known in the program
    std::span<const Stroke> strokes;
};

// Every symbol of the program, in the order of Symbol.
std::span<const SymbolDef> symbol_table();
const SymbolDef& symbol_def(Symbol id);
std::span<const Stroke> symbol_strokes(Symbol id);

// The symbol that draws an attached row of this kind (and, for supports and
// pipe supports, sub-type byte 17): nullptr for a kind without a symbol or
// a sub-type outside 1-11 (supports) or 21-26 (pipe supports).
const SymbolDef* symbol_for_row(int kind, int sub_type);

// The dimension symbols: their strokes, then the place of the marker and
// the two arrowhead places, each a step from the origin in frame units.
struct DimensionSymbol {
    Symbol id;
    vec2 marker_step;
    vec2 arrow_steps[2];
};
// variant 0 or 120.
const DimensionSymbol& dimension_symbol(int variant);

// A symbol's frame in view coordinates.
struct SymbolFrame {
    vec2 u, v, origin;
};

// Where a replayed stroke goes: the drawing primitives and every active
// output, or a recorder in tests.
class StrokeSink {
public:
    virtual ~StrokeSink() = default;
    virtual void move(double x, double y) = 0;
    virtual void relative_move(double dx, double dy) = 0;
    virtual void relative_line(double dx, double dy) = 0;
};

// Moves to the frame's origin, then each stroke by dx u + dy v.
void replay(std::span<const Stroke> strokes, const SymbolFrame& frame, StrokeSink& sink);

}  // namespace ravo
