/*
 * Turns the kit's current graphics page into output that can be compared: the pixels go to the PNG
 * writer with a flattened copy of the palette, and the message rows are poured into a zeroed text
 * page for screen_text to format.
 */
#include "platform/graphics_dump.h"

#include <array>
#include <cstdint>

#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/png_image.h"
#include "platform/video.h"

namespace ravo {

std::string graphics_screen_text() {
    std::array<uint8_t, kPageBytes> page{};
    for (int row = 0; row < kKitTextRows; ++row) {
        const std::string& text = kit_text_row(row + 1).text;
        // Only character bytes are set; the zeros left elsewhere count as blanks, so the other
        // rows become empty lines.
        for (int column = 0; column < kScreenCols; ++column)
            page[(row * kScreenCols + column) * 2] = static_cast<uint8_t>(text[column]);
    }
    return screen_text(page.data());
}

bool graphics_write_png(const std::string& path) {
    KitPage page = kit_page();
    uint8_t palette[16][3];
    const KitRgb* rgb = kit_palette();
    for (int i = 0; i < 16; ++i) palette[i][0] = rgb[i].r, palette[i][1] = rgb[i].g, palette[i][2] = rgb[i].b;
    return png_write_palette(path, PaletteImage{page.width, page.height, page.pixels, palette, kit_current_device().colours});
}

}  // namespace ravo
