/*
 * Scales a page of colour bytes down to braille characters by giving each dot its own block of
 * page pixels. braille_render works out the horizontal blocks once and the vertical ones for each
 * cell row, then scans the blocks, collecting lit dots and colour counts for each cell.
 */
#include "platform/braille.h"

#include <algorithm>
#include <array>

namespace ravo {
namespace {

// Unicode braille: bit of the dot at (column, row) of a cell.
constexpr uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

}  // namespace

// With 4 dots over 10 pixels, dot 1 runs from 10/4 = 2 to 20/4 = 5, so it covers pixels 2 to 4.
// With 8 dots over 4 pixels, dot 0 would come out empty and is widened to pixel 0. dots must not
// be 0.
BrailleSpan braille_span(int dot, int dots, int size) {
    int from = static_cast<int>(static_cast<long long>(dot) * size / dots);
    int to = static_cast<int>(static_cast<long long>(dot + 1) * size / dots);
    from = std::min(from, size - 1);
    return BrailleSpan{from, std::max(to, from + 1)};
}

std::vector<BrailleCell> braille_render(const BrailleArea& area, int columns, int rows) {
    std::vector<BrailleCell> cells(static_cast<size_t>(std::max(columns, 0)) * std::max(rows, 0));
    if (area.width <= 0 || area.height <= 0) return cells;
    std::vector<BrailleSpan> x_spans(static_cast<size_t>(columns) * 2);
    for (int d = 0; d < columns * 2; ++d) x_spans[d] = braille_span(d, columns * 2, area.width);
    for (int row = 0; row < rows; ++row) {
        BrailleSpan y_spans[4];
        for (int r = 0; r < 4; ++r) y_spans[r] = braille_span(row * 4 + r, rows * 4, area.height);
        for (int column = 0; column < columns; ++column) {
            uint8_t dots = 0;
            std::array<int, 16> counts{};
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 2; ++c) {
                    BrailleSpan xs = x_spans[column * 2 + c];
                    bool lit = false;
                    for (int y = y_spans[r].from; y < y_spans[r].to; ++y) {
                        const uint8_t* line = area.pixels + static_cast<size_t>(y) * area.stride;
                        for (int x = xs.from; x < xs.to; ++x)
                            if (line[x]) {
                                lit = true;
                                // The whole byte decides whether the dot is lit, but only its low
                                // four bits choose the count.
                                ++counts[line[x] & 15];
                            }
                    }
                    if (lit) dots |= kDotBit[r][c];
                }
            BrailleCell& cell = cells[static_cast<size_t>(row) * columns + column];
            if (dots) {
                cell.character = 0x2800 + dots;
                // On a tie max_element returns the first maximum, so the lowest colour number
                // wins.
                cell.colour = static_cast<uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
            }
        }
    }
    return cells;
}

}  // namespace ravo
