// Sixel images: a palette page encoded as one DCS sixel sequence that a
// sixel terminal draws at the cursor.
#pragma once

#include <cstdint>
#include <string>

namespace ravo {

struct SixelSource {
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;   // width bytes a row, top row first, indices 0-15
    const uint8_t (*palette)[3] = nullptr;  // 16 RGB triples
};

// Scales the page to out_width x out_height (nearest pixel when growing;
// when shrinking each output pixel takes a lit pixel of its block if there
// is one, so thin lines survive) and appends the sixel sequence to `out`.
// Every pixel is painted, background included.
void sixel_encode(const SixelSource& source, int out_width, int out_height, std::string& out);

}  // namespace ravo
