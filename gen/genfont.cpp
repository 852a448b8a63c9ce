// Writes one screen font file: genfont OUTPUT CELL_WIDTH CELL_HEIGHT.
// The kit's glyphs are fitted to the character cell; a font file must stay
// under the 6000 bytes the program reads a font into.
#include <cstdlib>
#include <iostream>
#include <string>

#include "image_file.h"
#include "platform/kit_font.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: genfont OUTPUT CELL_WIDTH CELL_HEIGHT\n";
        return 2;
    }
    int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    std::vector<uint8_t> bytes = ravo::kit_font_bytes(ravo::kit_font_for_cell(width, height));
    if (bytes.size() >= 6000) {
        std::cerr << "genfont: " << argv[1] << ": " << bytes.size() << " bytes, a font must stay under 6000\n";
        return 1;
    }
    write_image_file("genfont", argv[1], bytes);
    return 0;
}
