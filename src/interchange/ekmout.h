// The Sketchmod file (EKM file) as an output of the drawing pass: while it
// is open, every pipe, bend, point mark, name and symbol the pass draws is
// written as line, arc, circle and text records in model coordinates, with
// the colour, layer code and group code the pass announces. The header is
// kept for the whole run and written again, complete, at the close.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/output.h"
#include "interchange/ekm.h"
#include "interchange/interchange.h"
#include "platform/dos.h"
#include "values/math.h"

namespace ravo {

constexpr uint16_t kMsgWritingEkm = 14146;

class EkmOutput final : public ExportFile {
public:
    OutputKind kind() const override { return OutputKind::Ekm; }

    // Creates the file (beside the old file, which it replaces at the close)
    // and writes the header. When the file cannot be created the error is
    // shown and the output stays closed.
    bool open_file(const std::string& path) override;
    std::string_view file_extension() const override { return ".ekm"; }
    // The header again, the file completed; a write failure is shown and
    // the old file of that name is kept.
    void close() override;
    uint16_t status_message() const override { return kMsgWritingEkm; }
    std::string_view status_extension() const override { return ".EKM"; }
    bool is_open() const { return file_.is_open(); }

    void set_view(const ViewFit& fit) override;
    void layer(int category, int colour, bool shown) override;
    void group(int code) override;
    void move_to_point(const ModelSpot& to) override;
    void line_to_point(const ModelSpot& to) override;
    void bend_arc(const BendArc& arc) override;
    void point_mark(const ModelSpot& at, float size) override;
    void name_label(const NameLabel& label) override;
    void axis_letter(vec2 at, std::string_view text) override;
    void strokes(const SymbolFrame& frame, std::span<const Stroke> strokes) override;
    void whole_symbol(const SymbolPlacement& symbol) override;

    // The drawing window's height over the screen's largest y pixel.
    float pixel_size() const { return pixel_size_; }
    const EkmHeader& header() const { return header_; }

private:
    void write(const std::vector<uint8_t>& bytes);
    void flush();
    void line_record(const vec3& from, const vec3& to);
    void text_record(const vec3& at, std::string_view text, float size);
    // A view point in the model: on the plane through the origin that the
    // screen shows face-on.
    vec3 on_screen_plane(vec2 view) const;

    BesideFile file_;
    std::string path_;
    bool failed_ = false;
    std::vector<uint8_t> pending_;
    EkmHeader header_;
    EkmAttributes attributes_;
    vec3 pen_;
    vec3 rows_[3];  // the view matrix
    float pixel_size_ = 0.0f;
};

// The one EKM output of the program; its header lasts for the run.
EkmOutput& ekm_output();

// Where a symbol is laid in the model: strokes (pen, u, v) step by
// u a + v b from o.
struct EkmSymbolFrame {
    vec3 origin, a, b;
};

// The frame of the symbol of attached row `row`, of size `size` (the
// integer of the item's size text): in-line components (valves, flanges,
// reducers, bellows) span the segment from their point to the next point of
// the run (a flange at the end of a run: to the previous point); supports,
// anchors and loads stand at their point or bend node, a pointing along the
// pipe and b as the kind gives it (a support's own direction, the vertical
// axis, the screen's up direction, or the element's `orientation`).
// Nothing when the symbol has no neighbour point to take its direction
// from or the row is no attached row.
std::optional<EkmSymbolFrame> ekm_symbol_frame(int row, int size, const vec3& orientation,
                                               const vec3& screen_up, float pixel_size);

}  // namespace ravo
