// Generates the block library of the CAD script: a DXF drawing that defines
// one block for every name the script's INSERT commands use, each drawn from
// the symbol strokes the screen replays.
//
// A block is laid in the frame the script inserts it in: the block's x axis
// is the symbol's v axis (the insert's direction vector) and its y axis the
// symbol's u axis (along the pipe). The insert scales a block by ten times
// the length of v, so one stroke unit is a tenth of a block unit. The letter
// boxes, which the script inserts along one fixed direction whatever the
// pipe, are laid turned back by that direction's angle, so that on the sheet
// they stand upright and read from left to right as on the screen.
//
// Usage: genblocks OUTPUT.dxf

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/model.h"
#include "graphics/plotsymb.h"
#include "image_file.h"
#include "interchange/cadscript.h"

namespace {

using namespace ravo;

// The attached rows that are inserted as blocks: every support sub-type,
// then the other kinds with a symbol. Pipe supports share the support blocks.
struct BlockSource {
    int kind, sub_type;
};

std::vector<BlockSource> block_sources() {
    std::vector<BlockSource> sources;
    for (int sub_type = 1; sub_type <= 11; ++sub_type) sources.push_back({kSupportRow, sub_type});
    for (int kind : {kAnchorRow, kSifRow, kWeightRow, kForcesRow, kMassRow, kCutRow, kValveRow,
                     kFlangeRow, kReducerRow, kBellowRow, kTeeRow, kTimeHistoryRow,
                     kFrequencyRow, kSpectrumRow})
        sources.push_back({kind, 0});
    return sources;
}

class Dxf {
public:
    void group(int code, std::string_view value) {
        text_ += std::to_string(code) + "\r\n";
        text_.append(value);
        text_ += "\r\n";
    }
    void group(int code, double value) {
        char number[32];
        std::snprintf(number, sizeof number, "%.6f", value);
        group(code, number);
    }
    void point(int code, double x, double y) {
        group(code, x);
        group(code + 10, y);
        group(code + 20, 0.0);
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

void header(Dxf& dxf) {
    dxf.group(0, "SECTION");
    dxf.group(2, "HEADER");
    dxf.group(9, "$ACADVER");
    dxf.group(1, "AC1009");
    dxf.group(9, "$INSBASE");
    dxf.point(10, 0, 0);
    dxf.group(0, "ENDSEC");
}

// The one line type and the one layer the blocks are drawn on; entities of
// layer 0 in a block take the layer of the insert.
void tables(Dxf& dxf) {
    dxf.group(0, "SECTION");
    dxf.group(2, "TABLES");
    dxf.group(0, "TABLE");
    dxf.group(2, "LTYPE");
    dxf.group(70, "1");
    dxf.group(0, "LTYPE");
    dxf.group(2, "CONTINUOUS");
    dxf.group(70, "0");
    dxf.group(3, "Solid line");
    dxf.group(72, "65");
    dxf.group(73, "0");
    dxf.group(40, 0.0);
    dxf.group(0, "ENDTAB");
    dxf.group(0, "TABLE");
    dxf.group(2, "LAYER");
    dxf.group(70, "1");
    dxf.group(0, "LAYER");
    dxf.group(2, "0");
    dxf.group(70, "0");
    dxf.group(62, "7");
    dxf.group(6, "CONTINUOUS");
    dxf.group(0, "ENDTAB");
    dxf.group(0, "ENDSEC");
}

void block(Dxf& dxf, std::string_view name, std::span<const Stroke> strokes, const BlockAxes& axes) {
    dxf.group(0, "BLOCK");
    dxf.group(8, "0");
    dxf.group(2, name);
    dxf.group(70, "0");
    dxf.point(10, 0, 0);
    dxf.group(3, name);
    double x = 0, y = 0;
    for (const Stroke& stroke : strokes) {
        const double to_x = x + axes.x_from_dx * stroke.dx + axes.x_from_dy * stroke.dy;
        const double to_y = y + axes.y_from_dx * stroke.dx + axes.y_from_dy * stroke.dy;
        if (stroke.pen == kPenDraw) {
            dxf.group(0, "LINE");
            dxf.group(8, "0");
            dxf.point(10, x, y);
            dxf.point(11, to_x, to_y);
        }
        x = to_x;
        y = to_y;
    }
    dxf.group(0, "ENDBLK");
    dxf.group(8, "0");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: genblocks OUTPUT.dxf\n");
        return 2;
    }
    Dxf dxf;
    header(dxf);
    tables(dxf);
    dxf.group(0, "SECTION");
    dxf.group(2, "BLOCKS");
    std::set<std::string_view> written;
    for (const BlockSource& source : block_sources()) {
        const std::string_view name = cad_block_name(source.kind, source.sub_type);
        const SymbolDef* symbol = symbol_for_row(source.kind, source.sub_type);
        if (!symbol || name.empty()) {
            std::fprintf(stderr, "genblocks: no symbol for row kind %d sub-type %d\n",
                         source.kind, source.sub_type);
            return 1;
        }
        if (written.insert(name).second)
            block(dxf, name, symbol->strokes, block_axes(source.kind));
    }
    dxf.group(0, "ENDSEC");
    dxf.group(0, "SECTION");
    dxf.group(2, "ENTITIES");
    dxf.group(0, "ENDSEC");
    dxf.group(0, "EOF");
    const std::string& text = dxf.text();
    write_image_file("genblocks", argv[1], std::vector<uint8_t>(text.begin(), text.end()));
    return 0;
}
