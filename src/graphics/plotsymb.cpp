#include "graphics/plotsymb.h"

#include <iterator>

namespace ravo {
namespace {

constexpr Stroke M(float dx, float dy) { return {kPenMove, dx, dy}; }
constexpr Stroke L(float dx, float dy) { return {kPenDraw, dx, dy}; }

// The arrow of the axis triad: a shaft of 7 units along v and a head.
constexpr Stroke kAxisArrow[] = {L(0, 7), L(1.8f, 0), L(-1.8f, 2.6f), L(-1.8f, -2.6f), L(1.8f, 0)};

struct SymbolRow {
    Symbol symbol;
    std::span<const Stroke> strokes;
};

// One row per symbol, in the order of the Symbol names.
constexpr SymbolRow kSymbols[] = {
    {Symbol::AxisArrow, kAxisArrow},
};

}  // namespace

std::span<const Stroke> symbol_strokes(Symbol symbol) {
    for (const SymbolRow& row : kSymbols)
        if (row.symbol == symbol) return row.strokes;
    return {};
}

}  // namespace ravo
