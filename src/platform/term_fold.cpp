#include "platform/term_fold.h"

#include <cstddef>
#include <cstring>

#include "platform/video.h"

namespace ravo {

namespace {

// The offset of a cell's character byte in the page; its attribute follows.
int cell(int row, int column) { return (row * kScreenCols + column) * 2; }

bool rows_equal(const uint8_t* page, int a, int b) {
    return std::memcmp(page + cell(a, 0), page + cell(b, 0), kScreenCols * 2) == 0;
}

// Runs of equal cells (character and attribute) along the row.
int row_runs(const uint8_t* page, int row) {
    int runs = 1;
    for (int col = 1; col < kScreenCols; ++col) {
        const int i = cell(row, col);
        if (page[i] != page[i - 2] || page[i + 1] != page[i - 1]) ++runs;
    }
    return runs;
}

// The rows every screen uses the same way: the title and the Wait
// indicator, the descriptions, the menu bar or status line, and the key bar
// or message line. One of them goes only when it holds nothing.
bool row_has_fixed_use(int row) { return row <= 2 || row == kScreenRows - 1; }
constexpr int kFixedUseCost = 1000;  // more runs than any row can have

// What folding the row away would lose: nothing (0) for a row repeated by a
// neighbour or made of one cell, else its runs of equal cells.
int fold_cost(const uint8_t* page, int row) {
    if (row > 0 && rows_equal(page, row, row - 1)) return 0;
    if (row + 1 < kScreenRows && rows_equal(page, row, row + 1)) return 0;
    const int runs = row_runs(page, row);
    if (runs == 1) return 0;
    return row_has_fixed_use(row) ? runs + kFixedUseCost : runs;
}

constexpr int kPreferredFold = 23;  // the border under the listing

}  // namespace

int term_fold_row(const uint8_t* page, int cursor_row) {
    int best = -1, best_cost = 0;
    auto consider = [&](int row) {
        if (row < 0 || row >= kScreenRows || row == cursor_row) return;
        const int cost = fold_cost(page, row);
        if (best < 0 || cost < best_cost) {
            best = row;
            best_cost = cost;
        }
    };
    consider(kPreferredFold);
    for (int distance = 1; distance < kScreenRows; ++distance) {
        consider(kPreferredFold - distance);
        consider(kPreferredFold + distance);
    }
    return best;
}

void term_fold(const uint8_t* page, int fold, uint8_t* folded, int& cursor_row) {
    const size_t row_bytes = kScreenCols * 2;
    std::memcpy(folded, page, static_cast<size_t>(fold) * row_bytes);
    std::memcpy(folded + cell(fold, 0), page + cell(fold + 1, 0),
                static_cast<size_t>(kScreenRows - 1 - fold) * row_bytes);
    for (int col = 0; col < kScreenCols; ++col) {
        folded[cell(kScreenRows - 1, col)] = ' ';
        folded[cell(kScreenRows - 1, col) + 1] = 0x07;
    }
    if (cursor_row > fold && cursor_row < kScreenRows) --cursor_row;
}

int term_unfold_row(int terminal_row, int fold) {
    return fold >= 0 && terminal_row >= fold ? terminal_row + 1 : terminal_row;
}

}  // namespace ravo
