#include "interchange/dxf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/message.h"
#include "core/pathname.h"
#include "core/report.h"
#include "db/model.h"
#include "graphics/view.h"
#include "interchange/cadscript.h"
#include "interchange/scene.h"
#include "interchange/whole_file.h"
#include "platform/cp437.h"
#include "platform/text_format.h"
#include "values/bytes.h"
#include "values/dvec3.h"

namespace ravo {

namespace {

constexpr uint16_t kMsgWriting = 15410;
constexpr uint16_t kMsgCantCreate = 15411;
constexpr uint16_t kMsgWriteFailed = 15412;
constexpr uint16_t kMsgNoLibrary = 15413;

constexpr const char* kLibraryFile = "cadblock.dxf";
// A block library larger than this is no library of ours.
constexpr std::streamsize kLibraryLimit = 4 << 20;

constexpr int kItemNames = 24;
constexpr int kItemPipes = 25;
constexpr double kDegrees = 57.29577951308232;
// A name's text height per step of its item's size, as a share of the
// model's extent.
constexpr double kTextShare = 1.0 / 800;

// ---- numbers and vectors ---------------------------------------------------

using V = dvec3;

// The object coordinate system of an extrusion direction (the arbitrary
// axis algorithm): its x and y axes in world coordinates.
struct Ocs {
    V ax, ay, n;
    V to_ocs(V p) const { return {dot(p, ax), dot(p, ay), dot(p, n)}; }
};

Ocs ocs_of(V n) {
    constexpr double kLimit = 1.0 / 64;
    const V ax = std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit ? unit(cross({0, 1, 0}, n))
                                                                      : unit(cross({0, 0, 1}, n));
    return {ax, unit(cross(n, ax)), n};
}

// ---- the block library -----------------------------------------------------

struct BlockLine {
    double x1, y1, x2, y2;
};
using Blocks = std::map<std::string, std::vector<BlockLine>>;

// Group code and value pairs of a DXF text.
class GroupReader {
public:
    explicit GroupReader(const std::string& text) : in_(text) {}
    bool next(int& code, std::string& value) {
        std::string line;
        if (!std::getline(in_, line)) return false;
        char* end = nullptr;
        code = static_cast<int>(std::strtol(line.c_str(), &end, 10));
        if (end == line.c_str() || !std::getline(in_, value)) return false;
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        return true;
    }

private:
    std::istringstream in_;
};

// The LINE entities of every block of the library, in block units; empty
// when the library cannot be read.
Blocks read_library(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::string text(static_cast<size_t>(kLibraryLimit) + 1, '\0');
    file.read(text.data(), kLibraryLimit + 1);
    if (file.gcount() > kLibraryLimit) return {};
    text.resize(static_cast<size_t>(file.gcount()));
    GroupReader groups(text);
    Blocks blocks;
    std::string block, entity, value;
    BlockLine line{};
    int code = 0;
    auto finish_entity = [&] {
        if (entity == "LINE" && !block.empty()) blocks[block].push_back(line);
        entity.clear();
    };
    while (groups.next(code, value)) {
        if (code == 0) {
            finish_entity();
            if (value == "ENDBLK") block.clear();
            entity = value;
            line = {};
            continue;
        }
        const double number = c_strtod(value.c_str(), nullptr);
        if (entity == "BLOCK" && code == 2) {
            block = value;
            blocks[block];
        } else if (entity == "LINE") {
            if (code == 10) line.x1 = number;
            if (code == 20) line.y1 = number;
            if (code == 11) line.x2 = number;
            if (code == 21) line.y2 = number;
        }
    }
    finish_entity();
    for (auto& [name, lines] : blocks)
        for (const BlockLine& l : lines)
            if (!std::isfinite(l.x1) || !std::isfinite(l.y1) || !std::isfinite(l.x2) || !std::isfinite(l.y2))
                return {};
    return blocks;
}

// ---- the file's text ---------------------------------------------------------

// The characters of Windows code page 1252 at 0x80 to 0x9F (0 where it has
// none); the others below 0x100 are those of Unicode.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte of a printable character in code page 1252, or -1.
int windows_1252(char32_t c) {
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kWindows1252High[i] != 0 && kWindows1252High[i] == c) return 0x80 + i;
    return -1;
}

// A UTF-8 text in the file's code page, which the header declares: a
// character it does not have, control characters included, as \U+XXXX,
// which DXF readers take for that character.
std::string in_code_page(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        auto [c, length] = utf8_at(utf8, i);
        if (length == 0) {
            c = static_cast<uint8_t>(utf8[i]);
            length = 1;
        }
        i += length;
        const int byte = windows_1252(c);
        if (byte >= 0)
            out += static_cast<char>(byte);
        else
            out += format_text("\\U+%04X", static_cast<unsigned>(c));
    }
    return out;
}

class DxfText {
public:
    void group(int code, std::string_view value) {
        append_format(text_, "%3d\r\n", code);
        text_.append(value);
        text_ += "\r\n";
    }
    void number(int code, double value) { append_format(text_, "%3d\r\n%.6f\r\n", code, value); }
    // A text of the model, in the program's code page.
    void text(int code, std::string_view cp437) { group(code, in_code_page(utf8_from_cp437(cp437))); }
    void integer(int code, long value) { group(code, std::to_string(value)); }
    void point(int code, V p) {
        number(code, p.x);
        number(code + 10, p.y);
        number(code + 20, p.z);
    }
    void handle(int code, unsigned h) {
        group(code, format_text("%X", h));
    }
    std::string& text() { return text_; }

private:
    std::string text_;
};

struct Layer {
    std::string name;
    int colour;
};

class DxfWriter {
public:
    DxfWriter(const Scene& scene, const Blocks& blocks) : scene_(scene), library_(blocks) {
        const V a = world(scene.low), b = world(scene.high);
        low_ = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
        high_ = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
        extent_ = std::max(len(sub(high_, low_)), 1.0e-3);
        plan_layers();
        plan_blocks();
    }

    std::string write() {
        DxfText body;
        tables(body);
        blocks(body);
        entities(body);
        objects(body);
        body.group(0, "EOF");
        DxfText head;
        head.group(999, scene_.z_up ? "ravo: the model's axes as they are, Z up"
                                    : "ravo: the model's Y up turned to Z up (x, y, z written as x, -z, y)");
        header(head);
        return head.text() + body.text();
    }

private:
    unsigned next_handle() { return handle_++; }

    // A model point or direction in the drawing, where Z is up: a model
    // whose vertical axis is Y is turned about X so that its +Y is +Z.
    V world(const vec3& p) const {
        if (scene_.z_up) return dvec(p);
        return {p.x, 0.0 - p.z, p.y};  // 0 - z: no -0 in the file
    }

    // ---- layers and blocks in use ----

    static int item_aci(int item) { return aci_colour(graphic_settings().item_colour(item)); }

    void plan_layers() {
        layers_.push_back({"0", 7});
        layers_.push_back({"PIPE", item_aci(kItemPipes)});
        layers_.push_back({"NAME", item_aci(kItemNames)});
        std::set<int> kinds;
        for (const SceneElement& e : scene_.elements) kinds.insert(e.kind);
        for (int kind : kinds) layers_.push_back({std::string(cad_layer_name(kind)), item_aci(scene_item(kind))});
    }

    void plan_blocks() {
        for (const SceneElement& e : scene_.elements) {
            const std::string name(cad_block_name(e.kind, e.sub_type));
            if (library_.count(name)) used_blocks_.insert(name);
        }
    }

    // ---- header ----

    void header(DxfText& d) {
        d.group(0, "SECTION");
        d.group(2, "HEADER");
        d.group(9, "$ACADVER");
        d.group(1, "AC1015");
        d.group(9, "$DWGCODEPAGE");
        d.group(3, "ANSI_1252");
        d.group(9, "$HANDSEED");
        d.handle(5, handle_);
        d.group(9, "$INSBASE");
        d.point(10, {});
        d.group(9, "$EXTMIN");
        d.point(10, low_);
        d.group(9, "$EXTMAX");
        d.point(10, high_);
        d.group(9, "$INSUNITS");
        d.integer(70, scene_.english ? 2 : 4);  // feet or millimetres
        d.group(9, "$MEASUREMENT");
        d.integer(70, scene_.english ? 0 : 1);
        d.group(0, "ENDSEC");
    }

    // ---- tables ----

    unsigned table_start(DxfText& d, const char* name, int count) {
        const unsigned h = next_handle();
        d.group(0, "TABLE");
        d.group(2, name);
        d.handle(5, h);
        d.group(330, "0");
        d.group(100, "AcDbSymbolTable");
        d.integer(70, count);
        return h;
    }

    void record_start(DxfText& d, const char* type, unsigned table, const char* subclass) {
        d.group(0, type);
        d.handle(5, next_handle());
        d.handle(330, table);
        d.group(100, "AcDbSymbolTableRecord");
        d.group(100, subclass);
    }

    void tables(DxfText& d) {
        d.group(0, "SECTION");
        d.group(2, "TABLES");

        unsigned t = table_start(d, "VPORT", 1);
        record_start(d, "VPORT", t, "AcDbViewportTableRecord");
        d.group(2, "*ACTIVE");
        d.integer(70, 0);
        d.number(10, 0);
        d.number(20, 0);
        d.number(11, 1);
        d.number(21, 1);
        const V centre = mul(add(low_, high_), 0.5);
        d.number(12, centre.x);
        d.number(22, centre.y);
        d.number(40, extent_);
        d.number(41, 1.5);
        d.group(0, "ENDTAB");

        t = table_start(d, "LTYPE", 3);
        for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
            record_start(d, "LTYPE", t, "AcDbLinetypeTableRecord");
            d.group(2, name);
            d.integer(70, 0);
            d.group(3, std::string_view(name) == "Continuous" ? "Solid line" : "");
            d.integer(72, 65);
            d.integer(73, 0);
            d.number(40, 0);
        }
        d.group(0, "ENDTAB");

        t = table_start(d, "LAYER", static_cast<int>(layers_.size()));
        for (const Layer& layer : layers_) {
            record_start(d, "LAYER", t, "AcDbLayerTableRecord");
            d.group(2, layer.name);
            d.integer(70, 0);
            d.integer(62, layer.colour);
            d.group(6, "Continuous");
        }
        d.group(0, "ENDTAB");

        t = table_start(d, "STYLE", 1);
        record_start(d, "STYLE", t, "AcDbTextStyleTableRecord");
        d.group(2, "Standard");
        d.integer(70, 0);
        d.number(40, 0);
        d.number(41, 1);
        d.number(50, 0);
        d.integer(71, 0);
        d.number(42, 2.5);
        d.group(3, "txt");
        d.group(4, "");
        d.group(0, "ENDTAB");

        table_start(d, "VIEW", 0);
        d.group(0, "ENDTAB");
        table_start(d, "UCS", 0);
        d.group(0, "ENDTAB");

        t = table_start(d, "APPID", 1);
        record_start(d, "APPID", t, "AcDbRegAppTableRecord");
        d.group(2, "ACAD");
        d.integer(70, 0);
        d.group(0, "ENDTAB");

        t = table_start(d, "DIMSTYLE", 1);
        d.group(100, "AcDbDimStyleTable");
        d.group(0, "DIMSTYLE");
        d.handle(105, next_handle());
        d.handle(330, t);
        d.group(100, "AcDbSymbolTableRecord");
        d.group(100, "AcDbDimStyleTableRecord");
        d.group(2, "Standard");
        d.integer(70, 0);
        d.group(0, "ENDTAB");

        block_records(d);
        d.group(0, "ENDSEC");
    }

    void block_records(DxfText& d) {
        const unsigned t = table_start(d, "BLOCK_RECORD", 2 + static_cast<int>(used_blocks_.size()));
        model_record_ = handle_;
        paper_record_ = handle_ + 1;
        model_layout_ = handle_ + 2;
        paper_layout_ = handle_ + 3;
        handle_ += 4;
        auto record = [&](unsigned h, const std::string& name, unsigned layout) {
            d.group(0, "BLOCK_RECORD");
            d.handle(5, h);
            d.handle(330, t);
            d.group(100, "AcDbSymbolTableRecord");
            d.group(100, "AcDbBlockTableRecord");
            d.group(2, name);
            if (layout) d.handle(340, layout);
        };
        record(model_record_, "*Model_Space", model_layout_);
        record(paper_record_, "*Paper_Space", paper_layout_);
        for (const std::string& name : used_blocks_) {
            const unsigned h = next_handle();
            block_record_[name] = h;
            record(h, name, 0);
        }
        d.group(0, "ENDTAB");
    }

    // ---- blocks ----

    void block(DxfText& d, const std::string& name, unsigned record, const std::vector<BlockLine>& lines) {
        d.group(0, "BLOCK");
        d.handle(5, next_handle());
        d.handle(330, record);
        d.group(100, "AcDbEntity");
        d.group(8, "0");
        d.group(100, "AcDbBlockBegin");
        d.group(2, name);
        d.integer(70, 0);
        d.point(10, {});
        d.group(3, name);
        d.group(1, "");
        for (const BlockLine& l : lines) {
            d.group(0, "LINE");
            d.handle(5, next_handle());
            d.handle(330, record);
            d.group(100, "AcDbEntity");
            d.group(8, "0");
            d.group(100, "AcDbLine");
            d.point(10, {l.x1, l.y1, 0});
            d.point(11, {l.x2, l.y2, 0});
        }
        d.group(0, "ENDBLK");
        d.handle(5, next_handle());
        d.handle(330, record);
        d.group(100, "AcDbEntity");
        d.group(8, "0");
        d.group(100, "AcDbBlockEnd");
    }

    void blocks(DxfText& d) {
        d.group(0, "SECTION");
        d.group(2, "BLOCKS");
        block(d, "*Model_Space", model_record_, {});
        block(d, "*Paper_Space", paper_record_, {});
        for (const std::string& name : used_blocks_) block(d, name, block_record_[name], library_.at(name));
        d.group(0, "ENDSEC");
    }

    // ---- entities ----

    void entity(DxfText& d, const char* type, const std::string& layer, const char* subclass) {
        d.group(0, type);
        d.handle(5, next_handle());
        d.handle(330, model_record_);
        d.group(100, "AcDbEntity");
        d.group(8, layer);
        d.group(100, subclass);
    }

    void extrusion(DxfText& d, V n) {
        if (std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0) return;
        d.point(210, n);
    }

    void line(DxfText& d, V from, V to) {
        entity(d, "LINE", "PIPE", "AcDbLine");
        d.point(10, from);
        d.point(11, to);
    }

    // A bend turns by less than a half circle, so its arc runs counter-
    // clockwise from the near to the far node about the normal of their
    // plane.
    void arc(DxfText& d, const SceneBend& b) {
        const V c = world(b.centre), p = sub(world(b.near_node), c), q = sub(world(b.far_node), c);
        const V n = unit(cross(p, q));
        if (len(n) < 0.5) {
            line(d, world(b.near_node), world(b.far_node));
            return;
        }
        const Ocs o = ocs_of(n);
        entity(d, "ARC", "PIPE", "AcDbCircle");
        d.point(10, o.to_ocs(c));
        d.number(40, b.radius);
        extrusion(d, n);
        d.group(100, "AcDbArc");
        d.number(50, std::atan2(dot(p, o.ay), dot(p, o.ax)) * kDegrees);
        d.number(51, std::atan2(dot(q, o.ay), dot(q, o.ax)) * kDegrees);
    }

    void text(DxfText& d, const ScenePoint& p) {
        if (p.name.empty()) return;
        entity(d, "TEXT", "NAME", "AcDbText");
        d.point(10, world(p.at));
        d.number(40, extent_ * kTextShare * item_size(kItemNames));
        d.text(1, p.name);
        d.group(100, "AcDbText");
    }

    // The block's x and y axes in the drawing: the symbol's own, along its
    // pipe and square to it (across the pipe, or towards the support's own
    // direction made square), turned as the block lies. Every block is scaled
    // alike in all three axes, a block unit being two outside diameters of
    // its pipe, so the symbols of one pipe look alike.
    void insert(DxfText& d, const SceneElement& e) {
        const std::string name(cad_block_name(e.kind, e.sub_type));
        if (!used_blocks_.count(name)) return;
        const V along = unit(world(e.a));
        V across = world(e.b);
        across = sub(across, mul(along, dot(across, along)));
        if (!(len(across) > 1e-6 * len(world(e.b))))
            across = cross(along, std::fabs(along.z) < 0.9 ? V{0, 0, 1} : V{1, 0, 0});
        across = unit(across);
        if (!(len(along) > 0.5) || !(len(across) > 0.5)) return;
        const BlockAxes m = block_axes(e.kind);
        const double det = m.x_from_dx * m.y_from_dy - m.x_from_dy * m.y_from_dx;
        const V x_axis = mul(sub(mul(along, m.y_from_dy), mul(across, m.y_from_dx)), 1 / det);
        const V y_axis = mul(sub(mul(across, m.x_from_dx), mul(along, m.x_from_dy)), 1 / det);
        const V ex = unit(x_axis);
        const V n = unit(cross(ex, y_axis));
        const double scale = 2 * (e.diameter > 0 ? e.diameter : scene_.default_diameter);
        const Ocs o = ocs_of(n);
        entity(d, "INSERT", std::string(cad_layer_name(e.kind)), "AcDbBlockReference");
        d.group(2, name);
        d.point(10, o.to_ocs(world(e.origin)));
        d.number(41, scale);
        d.number(42, scale);
        d.number(43, scale);
        d.number(50, std::atan2(dot(ex, o.ay), dot(ex, o.ax)) * kDegrees);
        extrusion(d, n);
    }

    void entities(DxfText& d) {
        d.group(0, "SECTION");
        d.group(2, "ENTITIES");
        for (const ScenePipe& p : scene_.pipes) line(d, world(p.from), world(p.to));
        for (const SceneBend& b : scene_.bends) arc(d, b);
        for (const SceneElement& e : scene_.elements) insert(d, e);
        for (const ScenePoint& p : scene_.points) text(d, p);
        d.group(0, "ENDSEC");
    }

    // ---- objects: the dictionaries and the two layouts ----

    void dictionary(DxfText& d, unsigned h, unsigned owner,
                    const std::vector<std::pair<std::string, unsigned>>& entries) {
        d.group(0, "DICTIONARY");
        d.handle(5, h);
        d.handle(330, owner);
        d.group(100, "AcDbDictionary");
        d.integer(281, 1);
        for (const auto& [name, entry] : entries) {
            d.group(3, name);
            d.handle(350, entry);
        }
    }

    void layout(DxfText& d, unsigned h, unsigned owner, const char* name, int order, unsigned record) {
        d.group(0, "LAYOUT");
        d.handle(5, h);
        d.handle(330, owner);
        d.group(100, "AcDbPlotSettings");
        d.group(1, "");
        d.group(4, "");
        d.group(6, "");
        for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 140, 141}) d.number(code, 0);
        d.number(142, 1);
        d.number(143, 1);
        d.integer(70, 688);
        d.integer(72, 0);
        d.integer(73, 0);
        d.integer(74, 5);
        d.group(7, "");
        d.integer(75, 16);
        d.number(147, 1);
        d.number(148, 0);
        d.number(149, 0);
        d.group(100, "AcDbLayout");
        d.group(1, name);
        d.integer(70, 1);
        d.integer(71, order);
        d.number(10, 0);
        d.number(20, 0);
        d.number(11, 12);
        d.number(21, 9);
        d.point(12, {});
        d.point(14, {});
        d.point(15, {});
        d.number(146, 0);
        d.point(13, {});
        d.point(16, {1, 0, 0});
        d.point(17, {0, 1, 0});
        d.integer(76, 0);
        d.handle(330, record);
    }

    void objects(DxfText& d) {
        const unsigned root = next_handle(), groups = next_handle(), layouts = next_handle();
        d.group(0, "SECTION");
        d.group(2, "OBJECTS");
        dictionary(d, root, 0, {{"ACAD_GROUP", groups}, {"ACAD_LAYOUT", layouts}});
        dictionary(d, groups, root, {});
        dictionary(d, layouts, root, {{"Layout1", paper_layout_}, {"Model", model_layout_}});
        layout(d, model_layout_, layouts, "Model", 0, model_record_);
        layout(d, paper_layout_, layouts, "Layout1", 1, paper_record_);
        d.group(0, "ENDSEC");
    }

    const Scene& scene_;
    const Blocks& library_;
    V low_, high_;  // the extent in the drawing
    double extent_ = 1;
    std::vector<Layer> layers_;
    std::set<std::string> used_blocks_;
    std::map<std::string, unsigned> block_record_;
    unsigned handle_ = 0x20;
    unsigned model_record_ = 0, paper_record_ = 0, model_layout_ = 0, paper_layout_ = 0;
};

}  // namespace

int aci_colour(int screen_colour) {
    // The colours CAD users know by number, each screen colour and its light
    // form alike: 7 is black on a white sheet and white on a black one.
    constexpr int kAci[16] = {7, 5, 3, 4, 1, 6, 2, 7, 8, 5, 3, 4, 1, 6, 2, 7};
    return kAci[((screen_colour % 16) + 16) % 16];
}

bool dxf_write(const std::string& path) {
    const Scene scene = build_scene();
    const Blocks library = read_library(product_file(kLibraryFile));
    if (library.empty() && !scene.elements.empty())
        warn_box("%s %s", msg_text(kMsgNoLibrary), kLibraryFile);
    const std::string text = DxfWriter(scene, library).write();
    report_skipped(scene, path);
    return write_whole_file(path, text, kMsgCantCreate, kMsgWriteFailed);
}

void dxf_export() {
    export_scene_file(kMsgWriting, "dxf", dxf_write);
}

}  // namespace ravo
