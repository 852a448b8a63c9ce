#include "platform/png_image.h"

#include <png.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "platform/dos.h"

namespace ravo {
namespace {

// Packs one row of indices into the smallest bit depth that holds the colours.
int bit_depth_for(int colours) {
    if (colours <= 2) return 1;
    if (colours <= 4) return 2;
    return 4;
}

std::vector<uint8_t> packed_row(const uint8_t* row, int width, int depth) {
    int per_byte = 8 / depth;
    std::vector<uint8_t> out((width + per_byte - 1) / per_byte, 0);
    for (int x = 0; x < width; ++x) {
        int shift = 8 - depth * (x % per_byte + 1);
        out[x / per_byte] |= static_cast<uint8_t>((row[x] & ((1 << depth) - 1)) << shift);
    }
    return out;
}

// Writes the image through the output that `to` sets up on the write struct.
bool write_png(const PaletteImage& image, const std::function<void(png_structp)>& to) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    int depth = bit_depth_for(image.colours);
    std::vector<std::vector<uint8_t>> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    to(png);
    png_set_IHDR(png, info, image.width, image.height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < image.colours; ++i)
        palette[i] = png_color{image.palette[i][0], image.palette[i][1], image.palette[i][2]};
    png_set_PLTE(png, info, palette, image.colours);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        std::vector<uint8_t> row = packed_row(image.pixels + static_cast<size_t>(y) * image.width, image.width, depth);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool png_write_palette(const std::string& path, const PaletteImage& image, bool replace) {
    BesideFile file;
    if (!file.open(path)) return false;
    const bool written = write_png(image, [&file](png_structp png) { png_init_io(png, file.file()); });
    return file.finish(written, replace) == WriteResult::Written;
}

std::string png_encode_palette(const PaletteImage& image) {
    std::string bytes;
    const auto append = [](png_structp png, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
    };
    const bool written =
        write_png(image, [&](png_structp png) { png_set_write_fn(png, &bytes, append, [](png_structp) {}); });
    return written ? bytes : std::string();
}

}  // namespace ravo
