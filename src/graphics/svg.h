// The SVG drawing: one of the outputs of the draw pass. While it is open,
// every line, bend arc, symbol stroke, point mark and text the pass hands
// the outputs is also written as SVG in the pixel coordinates of the
// graphics page (y growing downward, as SVG has it), in the colours of the
// drawing items on a white page, so that the file shows the screen's
// picture as vector graphics.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/output.h"

namespace ravo {

// The colour a palette index is drawn in on the white page: the screen's
// colour, the light ones (white, yellow, light grey and the other bright
// colours) in darker shades that read on white, and the background colour 0
// as the page itself. "#RRGGBB".
std::string_view svg_colour(int index);

// A text as SVG character data: code page 437 bytes as UTF-8 with the
// XML specials escaped.
std::string svg_text(std::string_view cp437);

// Creates the SVG file at `path` (written beside it, renamed over it when
// closed) for a page of the current screen size and joins the draw pass's
// outputs. False, after the error box, when the file cannot be created.
bool svg_open(const std::string& path);
// Completes the file and leaves the outputs; a write failure is shown and
// the old file of that name is kept.
void svg_close();
bool svg_is_open();

// Drops an open file and clears the state (tests, program-state reset).
void svg_reset();

}  // namespace ravo
