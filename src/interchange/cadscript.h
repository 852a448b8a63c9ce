// The CAD script output of the drawing pass: a text file of CAD commands
// that draws the picture of the screen on a sheet of 13.5 x 9 drawing units,
// one layer per kind of information, with supports and components inserted
// as named blocks. While it is open it is one of the active outputs and the
// drawing pass hands it every step; closed, it writes nothing.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "graphics/output.h"
#include "interchange/interchange.h"
#include "platform/dos.h"
#include "values/math.h"

namespace ravo {

// The block a symbol is inserted as: the support blocks by sub-type for
// supports (category 12) and pipe supports (26), else the layer name of the
// category. Unknown categories and sub-types are internal errors; an unknown
// sub-type falls back to the layer name, an unknown category gives "".
std::string_view cad_block_name(int category, int sub_type);
// The sheet direction every symbol of a kind without a direction of its own
// (the letter boxes) is inserted along, in drawing units; nullopt for the
// others, which follow their symbol's frame.
std::optional<vec2> cad_fixed_direction(int category);
// How a block of the library lies: block x = x_from_dx dx + x_from_dy dy and
// block y = y_from_dx dx + y_from_dy dy for a symbol stroke step (dx, dy); a
// tenth of a block unit per stroke unit, x across the pipe and y along it, or
// turned back by the fixed direction of the kinds inserted along one.
struct BlockAxes {
    double x_from_dx, x_from_dy, y_from_dx, y_from_dy;
};
BlockAxes block_axes(int category);
// The layer of a category ("" and an internal error when it has none).
std::string_view cad_layer_name(int category);

constexpr uint16_t kMsgWritingScript = 14145;

class CadScript final : public ExportFile {
public:
    OutputKind kind() const override { return OutputKind::CadScript; }

    // Creates the script, beside the target until it is closed, joins the
    // active outputs and writes the header. On failure shows the error box
    // and stays inactive; returns whether the script is open.
    bool open_file(const std::string& path) override;
    std::string_view file_extension() const override { return ".scr"; }
    bool is_open() const { return file_.is_open(); }
    // The closing commands; the finished script takes its name and the
    // output leaves the active set.
    void close() override;
    uint16_t status_message() const override { return kMsgWritingScript; }
    std::string_view status_extension() const override { return ".SCR"; }

    void set_view(const ViewFit& fit) override;
    void layer(int category, int colour, bool shown) override;
    void line_width(int n) override { width_ = n; }

    void move(vec2 to) override;
    void move_relative(vec2 step) override;
    void move_to_point(const ModelSpot& to) override { move(to.view); }
    void line(vec2 to) override;
    void line_relative(vec2 step) override;
    void line_to_point(const ModelSpot& to) override { line(to.view); }

    // A bend arc is one polyline through its vertices.
    void bend_arc(const BendArc& arc) override { polyline(arc.vertices); }
    void polyline(std::span<const ModelSpot> points) override;

    void point_mark(const ModelSpot& at, float size) override;

    // The name with its leader: two lines off the point, then the text.
    void name_label(const NameLabel& label) override;
    // Dimension texts: the first line centred, the others under it.
    void text_first_line(vec2 at, vec2 direction, std::string_view text, float size) override {
        text_centred(at, text, direction, size);
    }
    void text_next_line(std::string_view text) override;
    void text_centred(vec2 at, std::string_view text, vec2 direction, float size) override;
    void text_middle(vec2 at, std::string_view text, vec2 direction) override;
    // The letters of the axis triad are middle texts reading along the
    // screen's x axis.
    void axis_letter(vec2 at, std::string_view text) override { text_middle(at, text, {1, 0}); }

    void strokes(const SymbolFrame& frame, std::span<const Stroke> list) override;
    void insert_symbol(const SymbolPlacement& symbol) override;

private:
    // The drawing point of a view point (unchanged with "cadsymb").
    vec2 map(vec2 view) const;
    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void flush();
    void line_from_pen(vec2 to);
    void insert(int category, int sub_type, const SymbolFrame& frame);

    BesideFile file_;         // the script, written beside its name
    FILE* out_ = nullptr;     // where the commands go: the file, or standard error
    std::string buffer_;      // commands not yet handed to out_
    std::string path_;        // the name the user sees (model name + ".scr")
    bool write_failed_ = false;
    bool raw_points_ = false;  // "cadsymb": view points written unchanged

    ViewBox window_;
    double sx_ = 1, sy_ = 1;  // view units per drawing unit
    vec2 pen_;
    int width_ = 1;
};

// The one CAD script output of the program.
CadScript& cad_script();

}  // namespace ravo
