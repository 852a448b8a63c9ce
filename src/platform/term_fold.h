// The text page on a terminal one row short: the row it leaves out, and the
// page and pointer rows around the fold.
#pragma once

#include <cstdint>

namespace ravo {

// The page row a 24-row terminal leaves out: one that holds nothing needed
// to act, chosen afresh for each frame. A row that repeats the row above or
// below it, or is one cell repeated (a blank row, the listing's border),
// loses nothing; otherwise the row with the fewest runs of equal cells goes,
// and rows 0 to 2 and 24 (title and Wait, descriptions, menu bar, key bar)
// only when no other row can. The row of a visible cursor always stays.
// Among equals the row under the listing (23) goes first, then the rows
// nearest to it.
int term_fold_row(const uint8_t* page, int cursor_row);

// The page without the folded row, the rows below it one row up (the last
// row of `folded` is left blank), and the cursor moved with them.
void term_fold(const uint8_t* page, int fold, uint8_t* folded, int& cursor_row);

// The page row of a terminal row (both from 0) while `fold` is left out (-1:
// nothing is).
int term_unfold_row(int terminal_row, int fold);

}  // namespace ravo
