// Palette images written as PNG files (libpng), beside the target and
// renamed over it only when complete.
#pragma once

#include <cstdint>
#include <string>

namespace ravo {

struct PaletteImage {
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;  // width bytes a row, top row first, indices below `colours`
    const uint8_t (*palette)[3] = nullptr;
    int colours = 16;                 // 2 to 16
};

// Writes the image to `path`; false (and no file) when it cannot. With
// `replace` false an existing file at `path` is never overwritten.
bool png_write_palette(const std::string& path, const PaletteImage& image, bool replace = true);

// The PNG file of the image as bytes in memory; "" when it cannot be made.
std::string png_encode_palette(const PaletteImage& image);

}  // namespace ravo
