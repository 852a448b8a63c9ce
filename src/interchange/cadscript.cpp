#include "interchange/cadscript.h"
#include "platform/context.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/text_format.h"
#include "core/debug.h"
#include "core/message.h"
#include "core/report.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgCantCreate = 15200;
constexpr uint16_t kMsgWriteFailed = 15201;

// The sheet the script draws on, in drawing units, and the size units taken
// from its width.
constexpr double kSheetWidth = 13.5;
constexpr double kSheetHeight = 9.0;
constexpr double kWidthUnit = kSheetWidth * 0.0002;  // 0.0027 per line width step
constexpr double kPointUnit = kSheetWidth * 0.008;   // 0.108 per point size step
constexpr double kTextUnit = kSheetWidth * 0.01;     // 0.135 per text size step
constexpr double kMiddleTextHeight = kTextUnit * 1.5;

// Below this a direction's x counts as vertical for the text rule, and a
// pipe's x as a vertical pipe for the insert.
constexpr double kUpright = 0.0001;

// The rotation vector of the symbols that have no direction (the letter
// boxes), in drawing units.
constexpr vec2 kUndirected{0.148337f, -0.085632f};

constexpr double kDegreesPerRadian = 57.29577951308232;

struct LayerRow {
    int category;
    std::string_view name;
};

constexpr LayerRow kLayers[] = {
    {0, "0"},         {1, "POINT"},     {11, "ANCHOR"},    {12, "SUPPORT"},
    {13, "SIF"},      {14, "WEIGHT"},   {15, "FORCE"},     {16, "MASS"},
    {17, "CUT"},      {21, "VALVE"},    {22, "FLANGE"},    {23, "REDUCER"},
    {24, "BELLOW"},   {25, "TEE"},      {26, "PSUPPORT"},  {31, "DISPLACEMENT"},
    {36, "HIS"},      {37, "HAR"},      {38, "MRS"},       {41, "MATERIAL"},
    {43, "PIPE"},     {44, "LOAD"},     {91, "AXIS"},      {92, "DIMENSION"},
    {93, "NAME"},
};

constexpr int kSupport = 12;
constexpr int kPipeSupport = 26;

// The support blocks by sub-type; a pipe support's sub-types 21 to 26 share
// them.
struct SupportBlock {
    int sub_type;
    std::string_view name;
};

constexpr SupportBlock kSupportBlocks[] = {
    {1, "RIGID"},     {21, "RIGID"},    {2, "SPRING"},   {22, "SPRING"},   {3, "CONSTANT"},
    {23, "CONSTANT"}, {4, "HANGER"},    {24, "HANGER"},  {5, "SNUBBER"},   {6, "GUIDE"},
    {7, "LINESTOP"},  {8, "ROTATION"},  {9, "INCLINED"}, {25, "INCLINED"}, {26, "INCLINED"},
    {10, "ONEWAY"},   {11, "LIMITSTP"},
};

// Kinds whose symbols have no direction of their own: they are all turned
// the same way on the sheet.
bool undirected(int category) {
    return (category >= 13 && category <= 17) || category == 25 ||
           (category >= 36 && category <= 38);
}

// A text never reads from right to left or downwards: a direction pointing
// left is reversed, and one with no clear x becomes vertical, with the given
// x component.
vec2 reading_direction(vec2 d, float vertical_x) {
    if (d.x > kUpright) return d;
    if (d.x < -kUpright) return {-d.x, -d.y};
    return {vertical_x, std::fabs(d.y)};
}

// An angle of the sheet in degrees, folded into 0 to 180.
double folded_angle(vec2 v) {
    double angle = std::atan2(v.y, v.x) * kDegreesPerRadian;
    return angle < 0 ? angle + 180 : angle;
}

// Script text is written out in pieces of about this size.
constexpr size_t kFlushSize = 1 << 16;

vec2 plus(vec2 a, vec2 b) { return {a.x + b.x, a.y + b.y}; }
vec2 scaled(vec2 v, double s) {
    return {static_cast<float>(v.x * s), static_cast<float>(v.y * s)};
}

}  // namespace

std::string_view cad_layer_name(int category) {
    for (const LayerRow& row : kLayers)
        if (row.category == category) return row.name;
    internal_error("cadscript", 1);
    return {};
}

CadScript& cad_script() {
    return context_state<CadScript>();
}

std::optional<vec2> cad_fixed_direction(int category) {
    if (undirected(category)) return kUndirected;
    return std::nullopt;
}

BlockAxes block_axes(int category) {
    const std::optional<vec2> fixed = cad_fixed_direction(category);
    if (!fixed) return {0, 0.1, 0.1, 0};
    const double angle = std::atan2(fixed->y, fixed->x);
    const double c = std::cos(angle) / 10, s = std::sin(angle) / 10;
    return {c, s, -s, c};
}

std::string_view cad_block_name(int category, int sub_type) {
    if (category == kSupport || category == kPipeSupport) {
        for (const SupportBlock& block : kSupportBlocks)
            if (block.sub_type == sub_type) return block.name;
        internal_error("cadscript", 2);
    }
    return cad_layer_name(category);
}

// ---- the file ---------------------------------------------------------------

bool CadScript::open_file(const std::string& path) {
    if (is_open()) close();
    path_ = path;
    if (!file_.open(path_)) {
        err_box("%s", write_failure_text(kMsgCantCreate, path_).c_str());
        return false;
    }
    out_ = debug_on("dumpscr") ? stderr : file_.file();
    raw_points_ = debug_on("cadsymb");
    write_failed_ = false;
    buffer_.clear();
    pen_ = {};
    width_ = 1;
    output_add(this);
    write("UNDO Control None\n");
    write("BLIPMODE Off\n");
    return true;
}

void CadScript::close() {
    if (!is_open()) return;
    write("LAYER Set 0\n\n");
    write("BLIPMODE On\n");
    write("UNDO All\n");
    output_remove(this);
    flush();
    if (out_ == stderr) std::fflush(stderr);
    out_ = nullptr;
    if (file_.finish(!write_failed_) != WriteResult::Written)
        err_box("%s", write_failure_text(kMsgWriteFailed, path_).c_str());
}

// The script's commands are written through one small formatter that knows
// the conversions of its formats (%.4f, %d, %s, %.*s) and turns every line
// end into carriage return and line feed; numbers are written as "%.4f"
// writes them, without going through the C library for each one.
void CadScript::write(const char* format, ...) {
    if (!out_) return;
    va_list args;
    va_start(args, format);
    for (const char* f = format; *f; ++f) {
        if (*f == '\n') {
            buffer_ += "\r\n";
        } else if (*f != '%') {
            buffer_ += *f;
        } else if (std::strncmp(f, "%.4f", 4) == 0) {
            append_fixed(buffer_, va_arg(args, double), 4);
            f += 3;
        } else if (std::strncmp(f, "%.*s", 4) == 0) {
            const int n = va_arg(args, int);
            buffer_.append(va_arg(args, const char*), static_cast<size_t>(n));
            f += 3;
        } else if (f[1] == 'd') {
            buffer_ += std::to_string(va_arg(args, int));
            ++f;
        } else if (f[1] == 's') {
            buffer_ += va_arg(args, const char*);
            ++f;
        } else {
            buffer_ += *f;
        }
    }
    va_end(args);
    if (buffer_.size() >= kFlushSize) flush();
}

void CadScript::flush() {
    if (out_ && !buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
        write_failed_ = true;
    buffer_.clear();
}

vec2 CadScript::map(vec2 view) const {
    if (raw_points_) return view;
    return {static_cast<float>((view.x - window_.x1) / sx_),
            static_cast<float>((view.y - window_.y1) / sy_)};
}

// ---- sheet and layers -------------------------------------------------------

void CadScript::set_view(const ViewFit& fit) {
    window_ = fit.window;
    write("ZOOM Window %.4f,%.4f %.4f,%.4f\n", 0.0, 0.0, kSheetWidth, kSheetHeight);
    write("PLINE %.4f,%.4f %.4f,%.4f %.4f,%.4f %.4f,%.4f %.4f,%.4f\n\n", 0.0, 0.0, 0.0,
          kSheetHeight, kSheetWidth, kSheetHeight, kSheetWidth, 0.0, 0.0, 0.0);
    sx_ = (static_cast<double>(window_.x2) - window_.x1) / kSheetWidth;
    sy_ = (static_cast<double>(window_.y2) - window_.y1) / kSheetHeight;
}

void CadScript::layer(int category, int colour, bool shown) {
    if (!is_open()) return;
    const std::string_view name = cad_layer_name(category);
    if (name.empty()) return;
    const int n = static_cast<int>(name.size());
    write("LAYER Make %.*s ", n, name.data());
    write("Color %d %.*s\n", colour, n, name.data());
    if (shown)
        write("On %.*s\n\n", n, name.data());
    else
        write("Off %.*s Yes\n\n", n, name.data());
}

// ---- pen steps --------------------------------------------------------------

void CadScript::move(vec2 to) { pen_ = to; }

void CadScript::move_relative(vec2 step) { pen_ = plus(pen_, step); }

void CadScript::line(vec2 to) { line_from_pen(to); }

void CadScript::line_relative(vec2 step) { line_from_pen(plus(pen_, step)); }

// A thin line is a LINE; a wide one a polyline of one point, which carries
// the width.
void CadScript::line_from_pen(vec2 to) {
    if (width_ <= 1) {
        const vec2 from = map(pen_), end = map(to);
        write("LINE %.4f,%.4f\n%.4f,%.4f\n\n", from.x, from.y, end.x, end.y);
        pen_ = to;
        return;
    }
    const ModelSpot end{{}, to};
    polyline({&end, 1});
}

void CadScript::polyline(std::span<const ModelSpot> points) {
    if (points.empty()) return;
    const vec2 start = map(pen_);
    write("PLINE %.4f,%.4f\n", start.x, start.y);
    // The width is given once, for start and end alike.
    if (width_ >= 2) write("Width %.4f\n\n", width_ * kWidthUnit);
    for (const ModelSpot& point : points) {
        const vec2 p = map(point.view);
        write("%.4f,%.4f\n", p.x, p.y);
    }
    write("\n");
    pen_ = points.back().view;
}

void CadScript::strokes(const SymbolFrame& frame, std::span<const Stroke> list) {
    move(frame.origin);
    for (const Stroke& stroke : list) {
        const vec2 step = plus(scaled(frame.u, stroke.dx), scaled(frame.v, stroke.dy));
        if (stroke.pen == kPenDraw)
            line_relative(step);
        else
            move_relative(step);
    }
}

void CadScript::point_mark(const ModelSpot& at, float size) {
    const vec2 p = map(at.view);
    write("DOUGHNUT 0 %.4f %.4f,%.4f\n\n", size * kPointUnit, p.x, p.y);
}

// ---- texts ------------------------------------------------------------------

void CadScript::name_label(const NameLabel& label) {
    const double h = kTextUnit * label.size;
    move(label.at.view);
    line(plus(pen_, scaled(label.offset, 2 * h)));
    const vec2 t = reading_direction(label.direction, std::fabs(label.direction.x));
    line(plus(pen_, scaled(t, 0.8 * h)));
    const vec2 start = plus(pen_, scaled(t, 0.3 * h));
    const vec2 p = map(start), q = map(plus(start, t));
    const int n = static_cast<int>(label.text.size());
    write("TEXT %.4f,%.4f %.4f %.4f,%.4f %.*s\n", p.x, p.y, h, q.x, q.y, n, label.text.data());
}

void CadScript::text_centred(vec2 at, std::string_view text, vec2 direction, float size) {
    const vec2 t = reading_direction(direction, 0);
    const vec2 p = map(at), q = map(plus(at, t));
    write("TEXT C %.4f,%.4f %.4f %.4f,%.4f %.*s\n", p.x, p.y, kTextUnit * size, q.x, q.y,
          static_cast<int>(text.size()), text.data());
}

void CadScript::text_middle(vec2 at, std::string_view text, vec2 direction) {
    const vec2 p = map(at), q = map(plus(at, direction));
    write("TEXT M %.4f,%.4f %.4f %.4f,%.4f %.*s\n", p.x, p.y, kMiddleTextHeight, q.x, q.y,
          static_cast<int>(text.size()), text.data());
}

// An empty start point puts the text under the one before.
void CadScript::text_next_line(std::string_view text) {
    write("TEXT  %.*s\n", static_cast<int>(text.size()), text.data());
}

// ---- blocks -----------------------------------------------------------------

void CadScript::insert_symbol(const SymbolPlacement& symbol) {
    insert(symbol.category, symbol.sub_type, symbol.frame);
}

// The block's x axis follows the frame's v axis (a) and its y axis the pipe
// (b, the frame's u axis); a block whose pipe side lies the other way round
// is mirrored.
void CadScript::insert(int category, int sub_type, const SymbolFrame& frame) {
    if (!is_open()) return;
    const std::string_view block = cad_block_name(category, sub_type);
    if (block.empty()) return;
    vec2 a{static_cast<float>(frame.v.x / sx_), static_cast<float>(frame.v.y / sy_)};
    const vec2 b{static_cast<float>(frame.u.x / sx_), static_cast<float>(frame.u.y / sy_)};
    const vec2 p = map(frame.origin);
    const double k = 10 * vlen2(a);
    double y_scale = k;
    double alpha = 0, beta = 0;
    if (const std::optional<vec2> fixed = cad_fixed_direction(category)) {
        a = *fixed;
    } else {
        alpha = folded_angle(a);
        beta = folded_angle(b);
        double delta = alpha - beta;
        if (delta < 0) delta += 180;
        const bool mirrored = delta > 90;
        if (mirrored) y_scale = -k;
        // On a vertical pipe an upward direction is kept on the side the
        // block opens to.
        const bool support = category == kSupport || category == kPipeSupport;
        if (support && std::fabs(b.x) < kUpright && a.y > 0 &&
            ((mirrored && a.x > 0) || (!mirrored && a.x < 0)))
            a = {-a.x, -a.y};
    }
    write("INSERT %.*s %.4f,%.4f\n", static_cast<int>(block.size()), block.data(), p.x, p.y);
    write("%.4f %.4f %.4f,%.4f\n", k, y_scale, p.x + a.x, p.y + a.y);
    if (raw_points_)
        write("%.4f,%.4f %.4f,%.4f %.4f,%.4f\n", a.x, a.y, b.x, b.y, alpha, beta);
}

}  // namespace ravo
