// The symbols of supports and components: fixed lists of pen strokes in a
// local two-axis frame. Drawing a symbol means finding its frame (axis u,
// axis v and an origin, in view coordinates) and replaying its strokes: the
// step of a stroke is dx u + dy v.
//
// The frame's u axis runs along the pipe (from the host point towards its
// neighbour); v is the symbol's own direction (across the pipe, up, or the
// support's line of action). Outputs that insert a named block instead of
// the strokes take v as the block's direction and u as the pipe's.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "values/math.h"

namespace ravo {

// One pen stroke: with pen 1 a line by dx u + dy v from the pen, with pen 0
// a move by the same step.
struct Stroke {
    int16_t pen;
    float dx, dy;
};

constexpr int16_t kPenMove = 0;
constexpr int16_t kPenDraw = 1;

enum class Symbol : int {
    Valve, Bellow, Reducer, Anchor, Flange,
    Tee, Forces, Sif, History, Frequency, Spectrum, Cut, Weight, Mass,
    Rigid, Spring, Constant, Hanger, Snubber, Guide, LineStop, Rotation, Inclined,
    OneWay, LimitStop,
    AxisArrow, Dimension0, Dimension120, BendMark,
};
constexpr int kSymbolCount = static_cast<int>(Symbol::BendMark) + 1;

struct SymbolDef {
    Symbol id;
    const char* name;  // lower-case, as the symbol is known in the program
    std::span<const Stroke> strokes;
};

// Every symbol of the program, in the order of Symbol.
std::span<const SymbolDef> symbol_table();
const SymbolDef& symbol_def(Symbol id);
std::span<const Stroke> symbol_strokes(Symbol id);

// The symbol that draws an attached row of this kind (and, for supports and
// pipe supports, sub-type byte 17): nullptr for a kind without a symbol or
// a sub-type outside 1-11 (supports) or 21-26 (pipe supports).
const SymbolDef* symbol_for_row(int kind, int sub_type);

// The dimension symbols: their strokes, then the place of the marker and
// the two arrowhead places, each a step from the origin in frame units.
struct DimensionSymbol {
    Symbol id;
    vec2 marker_step;
    vec2 arrow_steps[2];
};
// variant 0 or 120.
const DimensionSymbol& dimension_symbol(int variant);

// A symbol's frame in view coordinates.
struct SymbolFrame {
    vec2 u, v, origin;
};

// Where a replayed stroke goes: the drawing primitives and every active
// output, or a recorder in tests.
class StrokeSink {
public:
    virtual ~StrokeSink() = default;
    virtual void move(double x, double y) = 0;
    virtual void relative_move(double dx, double dy) = 0;
    virtual void relative_line(double dx, double dy) = 0;
};

// Moves to the frame's origin, then each stroke by dx u + dy v.
void replay(std::span<const Stroke> strokes, const SymbolFrame& frame, StrokeSink& sink);

// The point origin + step.x u + step.y v of a frame.
vec2 frame_point(const SymbolFrame& frame, vec2 step);

// The two arrowheads of a dimension: from each arrowhead place, three lines
// 0.25 v + w q, -0.5 v, 0.25 v - w q (q the unit of u times the dimension
// scale, w 1.2 at the first end and -1.2 at the second), the pen back at
// the origin after each.
void dimension_arrowheads(const DimensionSymbol& d, const SymbolFrame& frame, double scale,
                          StrokeSink& sink);

// The texts a dimension carries to the file outputs, from the three offset
// texts of the segment's end line (each up to its NUL): trailing blanks go,
// leading blanks stay. A single offset is written alone without one leading
// "-"; several are written "X=", "Y=", "Z=" and the text, one per line.
// No lines when all three are blank.
std::vector<std::string> dimension_texts(const std::string (&offsets)[3]);

// ---- frames ---------------------------------------------------------------

// The in-line frame of a valve, reducer or bellow between the host point p
// and the next point q (view coordinates): the symbol spans the 10 units
// from p to q; v lies across the pipe, size x |u| x 0.1 long. `across` is
// the direction v takes in the isometric view (the projected orientation
// slot); in an axis view v is u turned a right angle clockwise. With
// wide_end_at_q (a reducer whose host has the smaller section) the frame
// starts at q and runs back to p.
SymbolFrame inline_frame(vec2 p, vec2 q, bool axis_view, vec2 across, int size,
                         bool wide_end_at_q);

// How the frame of an attached symbol is turned once it stands on the pipe.
enum class FrameStyle {
    Plain,      // anchor, flange, guide, line stop: along and across the pipe
    Vertical,   // supports carried from below or above: v up the model
    Letter,     // the boxed letters: v straight up the screen
    Direction,  // supports acting along a direction of their own
    Fixed,      // pipe supports of types 25 and 26: v along a model axis
};

struct AttachedFrameInput {
    vec2 origin;     // the host point (or the bend node the position picks)
    vec2 along;      // host point minus its neighbour (view)
    bool axis_view;  // preset view 1-3
    vec2 slot;       // projected orientation slot
    double unit;     // size x symbol unit x 0.1
    vec2 vertical;   // projected vertical axis of the model
    vec2 direction;  // projected direction (Direction) or model axis (Fixed)
};

SymbolFrame attached_frame(FrameStyle style, const AttachedFrameInput& in);

// The frame style of a support (kind 12) or pipe support (kind 26) of this
// sub-type, false when the sub-type has no symbol.
bool support_frame_style(int kind, int sub_type, FrameStyle& style);

// The direction a one-way support with direction index k (1-6) acts in:
// 1 -X, 2 +X, 3 -Y, 4 +Y, 5 -Z, 6 +Z. False for any other index.
bool one_way_direction(int k, vec3& w);

// ---- the symbols of the model ---------------------------------------------

// What the symbols take from the drawing tables built for the model.
class SymbolTables {
public:
    virtual ~SymbolTables() = default;
    // Whether the line holds a point and lies in the drawn range.
    virtual bool in_drawn_range(int line) const = 0;
    // The direction (model space) of an attached row's orientation slot.
    virtual vec3 orientation(int row) const = 0;
};

// A kind of attached row with a symbol: its drawing item, row kind, layer
// number, Symbols menu key and kind list (count and head words of the
// global control record).
struct SymbolKind {
    int item;
    int kind;
    int category;
    char key;
    int count;
    int head;
};

// In the order of the draw pass: the in-line kinds first.
std::span<const SymbolKind> symbol_kinds();
const SymbolKind* symbol_kind_of_item(int item);
constexpr int kInlineKinds = 3;

// The kind routine: the drawing colour of its item; when the kind has rows,
// the layer announced to the outputs (which selects the plot's pen); then
// the symbol of every row of its list. Supports and pipe supports share the
// supports list; a pipe support is drawn when bit 0x10 of its flag byte is
// set. A row of another kind on the list, or a support sub-type without a
// symbol, is an internal error and that row is not drawn.
void draw_kind(const SymbolTables& tables, int item);
// Every shown symbol kind in the order of the draw pass, with the file
// outputs' entity groups (3 for the in-line kinds, 4 for the others).
void draw_symbol_kinds(const SymbolTables& tables);

// The symbol of one attached row (kind as given by its list's item).
void draw_symbol_row(const SymbolTables& tables, int item, int row);

// The drawing tables of the model as the symbols see them.
const SymbolTables& drawing_tables();

// The dimensions of every segment in the drawn range: the dimension symbol
// beside the segment, its marker and arrowheads, and for the file outputs
// the offsets typed on the segment's end line at the marker (and, for the
// CAD script, a mark at each bend).
void draw_dimensions(const SymbolTables& tables);
// Hands `add` the corners of the boxes the dimension texts that
// draw_dimensions writes to the file outputs take in the current window.
void dimension_text_corners(const SymbolTables& tables, const std::function<void(vec2)>& add);

}  // namespace ravo
