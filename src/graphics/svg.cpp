#include "graphics/svg.h"
#include "platform/context.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/report.h"
#include "graphics/grafsub.h"
#include "graphics/primitives.h"
#include "graphics/view.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/text_format.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgCantCreate = 15500;
constexpr uint16_t kMsgWriteFailed = 15501;

// Palette index to the colour drawn on the white page.
constexpr std::string_view kColours[16] = {
    "#FFFFFF",  // black, the screen's background: the page
    "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500",
    "#6E6E6E",  // light grey
    "#555555",
    "#2A2ACC",  // light blue
    "#1E9A1E",  // light green
    "#0E9A9A",  // light cyan
    "#D02828",  // light red
    "#B22AB2",  // light magenta
    "#A07800",  // yellow
    "#000000",  // white
};

// The texts' font: the height of the screen's text cell, as its glyphs
// stand in it.
constexpr double kFontPerCell = 0.75;
constexpr std::string_view kDash = "8 4";

struct Style {
    int colour = 15;
    int width = 1;
    bool dashed = false;
    bool operator==(const Style&) const = default;
};

class SvgOutput final : public DrawOutput, private StrokeSink {
public:
    OutputKind kind() const override { return OutputKind::Svg; }

    bool open(const std::string& path);
    void close();
    bool is_open() const { return file_ != nullptr; }
    void drop();

    void layer(int, int colour, bool) override { set_colour(colour); }
    // The screen's width, which the pass has just set: the outputs get the
    // item's size instead.
    void line_width(int) override { style_.width = ravo::line_width(); }
    void move(vec2 to) override { pen_to(to); }
    void move_relative(vec2 step) override { pen_to({pen_.x + step.x, pen_.y + step.y}); }
    void move_to_point(const ModelSpot& to) override { pen_to(to.view); }
    void line(vec2 to) override { line_to(to, false); }
    void line_relative(vec2 step) override { line_to({pen_.x + step.x, pen_.y + step.y}, false); }
    void line_to_point(const ModelSpot& to) override { line_to(to.view, false); }
    void dashed_line_to_point(const ModelSpot& to) override { line_to(to.view, true); }
    void point_mark(const ModelSpot& at, float size) override;
    void name_label(const NameLabel& label) override;
    void text_first_line(vec2 at, vec2 direction, std::string_view text, float size) override;
    void text_next_line(std::string_view text) override;
    void axis_letter(vec2 at, std::string_view text) override;
    void strokes(const SymbolFrame& frame, std::span<const Stroke> list) override { replay(list, frame, *this); }

private:
    // The stroke sink of replayed symbols.
    void move(double x, double y) override { pen_to({static_cast<float>(x), static_cast<float>(y)}); }
    void relative_move(double dx, double dy) override { move_relative({static_cast<float>(dx), static_cast<float>(dy)}); }
    void relative_line(double dx, double dy) override { line_relative({static_cast<float>(dx), static_cast<float>(dy)}); }

    struct Point {
        double x, y;
    };
    // A view point in page pixels, y downward, at the centre of its pixel.
    Point page_point(vec2 v) const;
    void set_colour(int colour);
    void pen_to(vec2 to);
    void line_to(vec2 to, bool dashed);
    void flush_path();
    void text(Point at, std::string_view text, double size, double angle, bool centred);
    void put(const std::string& s);

    BesideFile beside_;  // the new drawing until it takes the target's place
    FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
    int width_ = 0, height_ = 0;
    double font_ = 0;
    vec2 pen_;
    Style style_;
    // The path being drawn: its style and "M x y L ..." so far.
    Style path_style_;
    std::string path_data_;
    bool pen_placed_ = false;
    // The first line of the last dimension text, for the lines under it.
    Point text_at_{0, 0};
    double text_size_ = 0, text_angle_ = 0;
    int text_lines_ = 0;
};

std::string number(double v) {
    std::string s = format_text("%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string colour_index_text(int colour) { return std::string(svg_colour(colour)); }

SvgOutput::Point SvgOutput::page_point(vec2 v) const {
    const GraphicSettings g = graphic_settings();
    const double px = (v.x - g.real(grec::kWindow, 0)) / g.real(grec::kUnitsPerPixel, 0);
    const double py = (v.y - g.real(grec::kWindow, 1)) / g.real(grec::kUnitsPerPixel, 1);
    return {px + 0.5, (height_ - 1) - py + 0.5};
}

void SvgOutput::put(const std::string& s) {
    if (std::fwrite(s.data(), 1, s.size(), file_) != s.size()) failed_ = true;
}

bool SvgOutput::open(const std::string& path) {
    drop();
    path_ = path;
    if (!beside_.open(path)) {
        err_box("%s", write_failure_text(kMsgCantCreate, path).c_str());
        return false;
    }
    file_ = beside_.file();
    failed_ = false;
    width_ = screen_largest_x() + 1;
    height_ = screen_largest_y() + 1;
    font_ = cell_height() * kFontPerCell;
    style_ = Style{};
    path_data_.clear();
    pen_placed_ = false;
    text_lines_ = 0;
    // The drawing area and its outline as the screen has them; the drawing
    // stays inside it.
    const int top = drawing_area_top();
    const std::string w = std::to_string(width_), h = std::to_string(height_);
    const std::string area = "x=\"0\" y=\"" + std::to_string(height_ - 1 - top) + "\" width=\"" + w +
                             "\" height=\"" + std::to_string(top + 1) + "\"";
    put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    put("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
        " " + h + "\">\n");
    put("<defs><clipPath id=\"area\"><rect " + area + "/></clipPath></defs>\n");
    put("<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#FFFFFF\"/>\n");
    put("<rect x=\"0.5\" y=\"" + std::to_string(height_ - 1 - top) + ".5\" width=\"" + std::to_string(width_ - 1) +
        "\" height=\"" + std::to_string(top) + "\" fill=\"none\" stroke=\"" +
        colour_index_text(screen_colours() == 2 ? 1 : 15) + "\" stroke-width=\"1\"/>\n");
    put("<g clip-path=\"url(#area)\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\" font-family=\"monospace\">\n");
    output_add(this);
    return true;
}

void SvgOutput::close() {
    if (!is_open()) return;
    output_remove(this);
    flush_path();
    put("</g>\n</svg>\n");
    file_ = nullptr;
    // The drawing is complete and in place, or gone, before any box shows.
    if (beside_.finish(!failed_) != WriteResult::Written) err_box("%s", write_failure_text(kMsgWriteFailed, path_).c_str());
}

void SvgOutput::drop() {
    output_remove(this);
    beside_.abandon();
    file_ = nullptr;
    path_data_.clear();
}

void SvgOutput::set_colour(int colour) { style_.colour = colour; }

void SvgOutput::flush_path() {
    if (path_data_.empty()) return;
    std::string e = "<path d=\"" + path_data_ + "\" stroke=\"" + colour_index_text(path_style_.colour) + "\"";
    if (path_style_.width != 1) e += " stroke-width=\"" + std::to_string(path_style_.width) + "\"";
    if (path_style_.dashed) e += " stroke-dasharray=\"" + std::string(kDash) + "\"";
    put(e + "/>\n");
    path_data_.clear();
}

void SvgOutput::pen_to(vec2 to) {
    pen_ = to;
    pen_placed_ = false;
}

void SvgOutput::line_to(vec2 to, bool dashed) {
    Style style = style_;
    style.dashed = dashed;
    if (!(style == path_style_)) {
        flush_path();
        path_style_ = style;
        pen_placed_ = false;
    }
    if (!pen_placed_) {
        const Point from = page_point(pen_);
        path_data_ += (path_data_.empty() ? "M" : " M") + number(from.x) + " " + number(from.y);
        pen_placed_ = true;
    }
    const Point end = page_point(to);
    path_data_ += " L" + number(end.x) + " " + number(end.y);
    pen_ = to;
}

void SvgOutput::point_mark(const ModelSpot& at, float) {
    // The screen's marker: an outline square of the marker size, as wide as
    // the page's aspect makes it.
    const int size = static_cast<int>(graphic_settings().marker_size());
    if (size <= 0) return;
    const int w = size * screen_largest_x() / screen_largest_y();
    const Point c = page_point(at.view);
    const double left = std::floor(c.x) - w / 2, top = std::floor(c.y) - (size - 1 - size / 2);
    flush_path();
    put("<rect x=\"" + number(left + 0.5) + "\" y=\"" + number(top + 0.5) + "\" width=\"" + std::to_string(w - 1) +
        "\" height=\"" + std::to_string(size - 1) + "\" stroke=\"" + colour_index_text(style_.colour) + "\"/>\n");
}

void SvgOutput::text(Point at, std::string_view s, double size, double angle, bool centred) {
    flush_path();
    std::string e = "<text x=\"" + number(at.x) + "\" y=\"" + number(at.y) + "\" font-size=\"" + number(size) +
                    "\" fill=\"" + colour_index_text(style_.colour) + "\" stroke=\"none\"";
    if (centred) e += " text-anchor=\"middle\"";
    if (angle != 0) e += " transform=\"rotate(" + number(angle) + " " + number(at.x) + " " + number(at.y) + ")\"";
    put(e + ">" + svg_text(s) + "</text>\n");
}

// The screen writes a name at the point moved by half a text column and
// 0.4 of a text row, its baseline there.
void SvgOutput::name_label(const NameLabel& label) {
    const GraphicSettings g = graphic_settings();
    const vec2 at{label.at.view.x + 0.5f * g.real(grec::kTextCell, 0), label.at.view.y + 0.4f * g.real(grec::kTextCell, 1)};
    text(page_point(at), label.text, font_, 0, false);
}

// Dimension texts read along the segment, left to right or upwards, the
// first line centred on its point and the others under it.
void SvgOutput::text_first_line(vec2 at, vec2 direction, std::string_view s, float size) {
    vec2 d = direction;
    if (d.x < -0.0001f || (std::fabs(d.x) <= 0.0001f && d.y < 0)) d = {-d.x, -d.y};
    text_at_ = page_point(at);
    text_size_ = font_ * (size > 0 ? size : 1.0f);
    // Page y grows downward, so the angle of the direction changes sign.
    text_angle_ = (d.x == 0 && d.y == 0) ? 0.0 : -std::atan2(d.y, d.x) * 180.0 / std::numbers::pi;
    text_lines_ = 1;
    text(text_at_, s, text_size_, text_angle_, true);
}

void SvgOutput::text_next_line(std::string_view s) {
    if (text_lines_ == 0) return;
    const double a = text_angle_ * std::numbers::pi / 180.0, step = 1.2 * text_size_ * text_lines_++;
    text({text_at_.x - std::sin(a) * step, text_at_.y + std::cos(a) * step}, s, text_size_, text_angle_, true);
}

// The screen writes an axis letter a little before and below the end of its
// arrow.
void SvgOutput::axis_letter(vec2 at, std::string_view s) {
    const GraphicSettings g = graphic_settings();
    const vec2 shifted{at.x - 0.4f * g.real(grec::kTextCell, 0), at.y - 0.3f * g.real(grec::kTextCell, 1)};
    text(page_point(shifted), s, font_, 0, false);
}

SvgOutput& output() {
    return context_state<SvgOutput>();
}

}  // namespace

std::string_view svg_colour(int index) { return kColours[index & 15]; }

std::string svg_text(std::string_view cp437) {
    std::string out;
    for (const char ch : utf8_from_cp437(cp437)) {
        const auto code = static_cast<uint8_t>(ch);
        switch (code) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // XML holds no control characters: they are shown as the PC
            // shows them, NUL as a blank.
            if (code < 0x20 || code == 0x7F)
                append_utf8(out, code == 0 ? U' ' : cp437_to_unicode(code));
            else
                out += ch;
            break;
        }
    }
    return out;
}

bool svg_open(const std::string& path) { return output().open(path); }
void svg_close() { output().close(); }
bool svg_is_open() { return output().is_open(); }
void svg_reset() { output().drop(); }

}  // namespace ravo
