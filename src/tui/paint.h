// The model listing on the main screen: one painted row per model line
// between the first and last listing rows, under a column header.
#pragma once

#include <string>

namespace ravo {

// Draws line `line` of the model if it is on the screen, in the current
// writing attribute.
void paint_row(int line);
// The same with the writing attribute set to the reverse of the work
// attribute (the current line); the attribute is restored afterwards.
void paint_row_highlighted(int line);

// Sets `label` to the six-character label of attached row `row` and returns
// the row's kind; an unknown row leaves it "".
int row_label(int row, std::string& label);

// Brings the first line shown within the lines the listing's rows can show,
// keeps it in the screen record and returns it.
int settle_first_shown();

// Redraws the whole listing, highlighting the lines from ... to (from = 1 and
// to = 0 highlight nothing).
void repaint_listing(int from, int to);

}  // namespace ravo
