// The kit's bitmap font format, shared by the kit (which reads fonts) and the
// build-time font generator (which writes the SYSTEMnn.FNT files).
//
// A font file is a 10-byte header followed by the glyphs:
//   0  4 bytes  "RVF1"
//   4  1 byte   glyph cell width in pixels (1-32)
//   5  1 byte   glyph cell height in pixels (1-64)
//   6  1 byte   descent: cell rows below the pen's y (less than the height)
//   7  1 byte   code of the first glyph
//   8  1 byte   number of glyphs (1-255, first + count at most 256)
//   9  1 byte   zero
// Each glyph is `height` rows from the top down, each row (width + 7) / 8
// bytes, leftmost pixel in the high bit. The file is exactly that long.
// Characters outside the font draw as blank cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ravo {

struct KitFont {
    int width = 0;
    int height = 0;
    int descent = 0;
    int first = 0;
    int count = 0;
    std::vector<uint8_t> rows;  // count * height * row_bytes()

    int row_bytes() const { return (width + 7) / 8; }
    // Whether glyph pixel (column, row from the top) of character `code` is set.
    bool lit(uint8_t code, int column, int row) const;
};

std::vector<uint8_t> kit_font_bytes(const KitFont& font);
// The font in the bytes, or nothing when they are not a font.
std::optional<KitFont> kit_font_parse(const uint8_t* bytes, size_t length);

// The kit's own glyph shapes (5 x 9 pixels, codes 32-126: seven rows down to
// the baseline, two for the tails below it) scaled by sx and sy into a cell of
// width x height with the given descent, centred across it, the baseline on
// the pen's row or as near to it as the glyphs fit in the cell.
KitFont kit_font_make(int width, int height, int descent, int sx, int sy);

// The font that suits a character cell of the given size.
KitFont kit_font_for_cell(int cell_width, int cell_height);

}  // namespace ravo
