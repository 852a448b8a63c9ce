// Reads a palette PNG back into indices and palette, for tests of the image
// writers.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ravo::test {

// Decodes a palette PNG through libpng into one index byte per pixel and a copy of its colour
// table. png_read opens a path and hands the stream to png_read_file, which sets ok once the end
// of the image has been read. A failed open or a decoding error gives a default PngRead instead,
// with ok false and no pixels.
struct PngRead {
    bool ok = false;
    int width = 0;
    int height = 0;
    int colour_type = -1;
    std::vector<uint8_t> pixels;  // one index a pixel, top row first
    std::vector<std::array<uint8_t, 3>> palette;

    // Rows follow each other without padding: with width 10, x 3 and y 2 give pixels[23]. Both
    // coordinates must lie inside the image.
    int at(int x, int y_from_top) const { return pixels[static_cast<size_t>(y_from_top) * width + x]; }
};

inline PngRead png_read_file(FILE* file) {
    PngRead out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on a decoding error, so the partly filled result is dropped for a
    // fresh one.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngRead{};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.colour_type = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count))
        for (int i = 0; i < count; ++i) out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    png_set_packing(png);  // one byte per index whatever the bit depth
    // Puts the packing request into effect, so it must follow it and precede the rows: five 4-bit
    // pixels then take 5 bytes, not 3.
    png_read_update_info(png, info);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) png_read_row(png, out.pixels.data() + static_cast<size_t>(y) * out.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.ok = true;
    return out;
}

inline PngRead png_read(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return PngRead{};
    PngRead out = png_read_file(file);
    std::fclose(file);
    return out;
}

}  // namespace ravo::test
