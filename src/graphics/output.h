// The outputs of the drawing pass besides the screen: the HPGL plot, the CAD
// script, the EKM file, the SVG drawing. Each is one DrawOutput; while it is
// in the active set, the drawing code hands it every step it draws on the
// screen. Outputs that work in view coordinates use the view arguments; the
// EKM file uses the model points (ModelSpot.model), which is why the point
// operations carry both.
//
// Every operation does nothing by default, so an output overrides only what
// it writes. Where outputs are fed differently (the CAD script inserts a
// named block where the others get strokes, no dimensions while the EKM file
// is written, ...) the drawing code asks active(kind) and calls the
// operation meant for that kind.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "graphics/plotsymb.h"
#include "values/math.h"

namespace ravo {

enum class OutputKind { Hpgl, CadScript, Ekm, Svg };

// A point of the model and where the screen drew it (view x, y).
struct ModelSpot {
    vec3 model;
    vec2 view;
};

// The windows the view set-up hands over at every fit: the fitted window,
// the box of all points (the plot extent) and the box of the drawn range.
struct ViewBox {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct ViewFit {
    ViewBox window;
    ViewBox all_points;
    ViewBox drawn_range;
};

// A bend arc: its nodes, centre and radius in the model, the swept angle in
// radians, and the arc's vertices after the near node (the last one is the
// far node), both as model points and as drawn.
struct BendArc {
    vec3 centre, near_node, far_node;
    float radius = 0, angle = 0;
    std::span<const ModelSpot> vertices;
};

// A point name: where it stands, the pipe direction it follows on the
// screen, and for the CAD script the second direction it is pushed off by
// (away from a bend's centre, else the line's dimension slot).
struct NameLabel {
    ModelSpot at;
    vec2 direction;
    vec2 offset;
    float size = 0;  // the names item's size x 0.1
    std::string_view text;
};

// A symbol of a support or component as a whole: its strokes and frame as
// the screen replays them, the drawing category (layer number) of its kind,
// the attached row it stands for, that row's sub-type (supports) and the
// item's size text, and the pipe direction on the screen (for a block's
// rotation).
struct SymbolPlacement {
    std::span<const Stroke> strokes;
    SymbolFrame frame;
    int category = 0;
    int row = 0;
    int sub_type = 0;
    std::string_view size_text;
    vec2 pipe_direction;
    // The attached row's orientation slot in the model (the direction the
    // drawing tables gave it), for outputs that lay symbols in model space.
    vec3 model_orientation;
};

class DrawOutput {
public:
    virtual ~DrawOutput() = default;
    virtual OutputKind kind() const = 0;

    // The window of the drawing, at every fit of the view.
    virtual void set_view(const ViewFit&) {}

    // A kind of information starts: its category (layer number 0 pipes,
    // 1 points, 11 ... 38 the row kinds, 91 axis, 92 dimensions, 93 names),
    // its screen colour and whether it is shown.
    virtual void layer(int /*category*/, int /*colour*/, bool /*shown*/) {}
    // The group of entities that follows (EKM: 0 pipes, 3 in-line
    // components, 4 other components, 2 point marks, 1 names, 99 the rest).
    virtual void group(int /*code*/) {}
    virtual void line_width(int /*n*/) {}

    // Pen steps in view coordinates, and to model points.
    virtual void move(vec2) {}
    virtual void move_relative(vec2) {}
    virtual void move_to_point(const ModelSpot&) {}
    virtual void line(vec2) {}
    virtual void line_relative(vec2) {}
    virtual void line_to_point(const ModelSpot&) {}
    // A line the screen draws dashed (a bend without computed geometry).
    virtual void dashed_line_to_point(const ModelSpot& to) { line_to_point(to); }

    // A bend arc, drawn from the pen (at its near node) to its far node.
    // Outputs that take no arcs get its vertices as lines.
    virtual void bend_arc(const BendArc& arc) {
        for (const ModelSpot& v : arc.vertices) line_to_point(v);
    }
    // One polyline from the pen through the points (CAD script).
    virtual void polyline(std::span<const ModelSpot>) {}

    // The mark of a point: a circle (doughnut) of the given size.
    virtual void point_mark(const ModelSpot&, float /*size*/) {}

    // Texts.
    virtual void name_label(const NameLabel&) {}
    // Dimension texts: the first line centred at a point along a direction,
    // then further lines under it.
    virtual void text_first_line(vec2 /*at*/, vec2 /*direction*/, std::string_view, float /*size*/) {}
    virtual void text_next_line(std::string_view) {}
    virtual void text_centred(vec2 /*at*/, std::string_view, vec2 /*direction*/, float /*size*/) {}
    virtual void text_middle(vec2 /*at*/, std::string_view, vec2 /*direction*/) {}
    virtual void axis_letter(vec2 /*at*/, std::string_view) {}

    // Symbols: the strokes replayed in a frame (HPGL, SVG, the CAD script's
    // axis arrow and bend marks), a named block inserted in its place (CAD
    // script), or the whole symbol in model space (EKM).
    virtual void strokes(const SymbolFrame&, std::span<const Stroke>) {}
    virtual void insert_symbol(const SymbolPlacement&) {}
    virtual void whole_symbol(const SymbolPlacement&) {}
};

// The active outputs. An output is added when its file has been opened and
// removed when it is closed; the set holds no ownership.
void output_add(DrawOutput* output);
void output_remove(DrawOutput* output);
bool output_active(OutputKind kind);
bool any_output_active();
// Calls f for every active output, or for those of one kind.
void for_outputs(const std::function<void(DrawOutput&)>& f);
void for_outputs(OutputKind kind, const std::function<void(DrawOutput&)>& f);

}  // namespace ravo
