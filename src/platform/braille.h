// The graphics page as Unicode braille cells for terminals without sixel:
// each character cell shows 2 x 4 dots, each dot standing for a block of
// page pixels and lit when any pixel of its block is, so a one-pixel line
// stays visible however far the page is scaled down.
#pragma once

#include <cstdint>
#include <vector>

namespace ravo {

struct BrailleArea {
    int width = 0;     // page pixels
    int height = 0;
    const uint8_t* pixels = nullptr;  // `stride` bytes a row, top row first
    int stride = 0;
};

struct BrailleCell {
    char32_t character = U' ';  // a braille pattern, or a blank for no dots
    uint8_t colour = 0;         // the commonest colour of the lit pixels
};

// The area scaled onto columns x rows cells, row by row from the top.
std::vector<BrailleCell> braille_render(const BrailleArea& area, int columns, int rows);

// The area pixel range (first, one past last) a dot index covers along an
// axis of `dots` dots over `size` pixels; the pointer maps back through it.
struct BrailleSpan {
    int from, to;
};
BrailleSpan braille_span(int dot, int dots, int size);

}  // namespace ravo
