#include "graphics/hpgl.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "platform/context.h"
#include "platform/dos.h"
#include "platform/text_format.h"
#include "core/debug.h"
#include "core/message.h"
#include "core/report.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgCannotCreatePlot = 12200;
constexpr char kLabelEnd = 3;  // ends every label text (DT)
constexpr int kPens = 6;

HpglState& hp() { return context_state<HpglState>(); }

// Writes a line of the plot; its numbers in the C locale.
void plot_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void plot_line(const char* format, ...) {
    std::string& line = hp().line;
    line.clear();
    va_list args;
    va_start(args, format);
    vappend_format(line, format, args);
    va_end(args);
    std::fwrite(line.data(), 1, line.size(), hp().plot.file());
}

// A label's text as the plotter may take it: the label terminator and the
// other control characters would end the label early or upset the plotter,
// so each becomes a blank (the text keeps its length, and so its centring).
std::string plotter_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = ' ';
    }
    return out;
}

// The direction of a text made to read left to right or upwards. A pipe seen
// end on gives no direction, and one so short that both parts would be
// written as 0.000 is no direction the plotter takes: such a text reads
// horizontally.
vec2 reading_direction(vec2 d) {
    if (std::fabs(d.x) < 0.0005f && std::fabs(d.y) < 0.0005f) return {1.0f, 0.0f};
    if (d.x > 0.0001f) return d;
    if (d.x < -0.0001f) return {-d.x, -d.y};
    return {0.0f, std::fabs(d.y)};
}

void pen_up_to(HpPoint p) { plot_line("PU;PA%.3f,%.3f;\n", p.x, p.y); }

// The line from S to E drawn twice more, o to either side, for a thick pen.
void thicken(HpPoint s, HpPoint e) {
    const double dx = e.x - s.x, dy = e.y - s.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double nx = len > 0 ? -dy / len : 0.0, ny = len > 0 ? dx / len : 0.0;
    const double o = hp().offset;
    const double e1x = e.x + o * nx, e1y = e.y + o * ny;
    const double s1x = s.x + o * nx, s1y = s.y + o * ny;
    plot_line("PD;PA%.3f,%.3f;PD;PA%.3f,%.3f;\n", e1x, e1y, s1x, s1y);
    const double e2x = e1x - 2 * o * nx, e2y = e1y - 2 * o * ny;
    const double s2x = s1x - 2 * o * nx, s2y = s1y - 2 * o * ny;
    plot_line("PD;PA%.3f,%.3f;PD;PA%.3f,%.3f;\n", s2x, s2y, e2x, e2y);
    pen_up_to(e);
}

class HpglStrokes : public StrokeSink {
public:
    void move(double x, double y) override { hp_move(x, y); }
    void relative_move(double dx, double dy) override { hp_relative_move(dx, dy); }
    void relative_line(double dx, double dy) override { hp_relative_line(dx, dy); }
};

class HpglOutput : public DrawOutput {
public:
    OutputKind kind() const override { return OutputKind::Hpgl; }
    void set_view(const ViewFit& fit) override {
        hp_set_extent(fit.all_points.x1, fit.all_points.y1, fit.all_points.x2, fit.all_points.y2);
        hp_setup(fit.window.x1, fit.window.y1, fit.window.x2, fit.window.y2);
    }
    void layer(int, int colour, bool) override { hp_select_pen(colour); }
    void line_width(int n) override { hp_set_line_width(n); }
    void move(vec2 p) override { hp_move(p.x, p.y); }
    void move_relative(vec2 d) override { hp_relative_move(d.x, d.y); }
    void move_to_point(const ModelSpot& s) override { hp_move(s.view.x, s.view.y); }
    void line(vec2 p) override { hp_line(p.x, p.y); }
    void line_relative(vec2 d) override { hp_relative_line(d.x, d.y); }
    void line_to_point(const ModelSpot& s) override { hp_line(s.view.x, s.view.y); }
    void point_mark(const ModelSpot& s, float size) override {
        hp_circle(s.view.x, s.view.y, size);
    }
    void name_label(const NameLabel& n) override {
        hp_label(n.at.view.x, n.at.view.y, n.direction, n.text, n.size);
    }
    void text_first_line(vec2 at, vec2 d, std::string_view text, float size) override {
        hp_dimension_text(at.x, at.y, d, text, size);
    }
    void text_next_line(std::string_view text) override { hp_dimension_next_line(text); }
    void axis_letter(vec2 at, std::string_view text) override {
        hp_axis_letter(at.x, at.y, text);
    }
    void strokes(const SymbolFrame& frame, std::span<const Stroke> list) override {
        HpglStrokes sink;
        replay(list, frame, sink);
    }
};

HpglOutput& plot_output() { return context_state<HpglOutput>(); }

void drop_file() {
    output_remove(&plot_output());
    hp().plot.abandon();
    hp().active = false;
}

}  // namespace

HpglState& hpgl_state() { return hp(); }

bool hp_active() { return hp().active; }

bool hp_open(std::string_view model_name) {
    std::string name(model_name);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return hp_open_file(name + ".hp");
}

bool hp_open_file(const std::string& file) {
    drop_file();
    hp().target = dos_resolve(file);
    if (!hp().plot.open(hp().target)) {
        err_box("%s", write_failure_text(kMsgCannotCreatePlot, file).c_str());
        return false;
    }
    hp().active = true;
    output_add(&plot_output());
    hp().line_width = 1;
    hp().pen_x = hp().pen_y = 0;
    plot_line("IN;VS10;DT%c;SP1;\n", kLabelEnd);
    return true;
}

void hp_close() {
    if (!hp().active) return;
    hp().active = false;
    output_remove(&plot_output());
    // The plot is complete and in place, or gone, before any box shows.
    if (hp().plot.finish(true) != WriteResult::Written) {
        err_box("%s", write_failure_text(kMsgCannotCreatePlot, hp().target).c_str());
    }
}

void hp_set_extent(double xlo, double ylo, double xhi, double yhi) {
    hp().xlo = xlo;
    hp().ylo = ylo;
    hp().xhi = xhi;
    hp().yhi = yhi;
}

HpPoint hp_plotter_point(double x, double y) {
    return {(x - hp().xlo) / hp().sx, (y - hp().ylo) / hp().sy};
}

void hp_setup(double a, double b, double c, double d) {
    if (!hp().active) return;
    if (debug_on("hpplot")) {
        plot_line("HPMAXIMA %.3f,%.3f,%.3f,%.3f;\n", hp().xlo, hp().ylo, hp().xhi, hp().yhi);
        plot_line("HPMARGIN %.3f,%.3f,%.3f,%.3f;\n", a, b, c, d);
    }
    // An extent without width (height), a single point or a straight run
    // seen end on, borrows the window's, centred on the extent.
    double w = hp().xhi - hp().xlo, h = hp().yhi - hp().ylo;
    if (w == 0) {
        w = std::fabs(c - a) > 0 ? std::fabs(c - a) : 1.0;
        hp().xlo -= w / 2;
        hp().xhi = hp().xlo + w;
    }
    if (h == 0) {
        h = std::fabs(d - b) > 0 ? std::fabs(d - b) : 1.0;
        hp().ylo -= h / 2;
        hp().yhi = hp().ylo + h;
    }
    hp().sx = w / 9999;
    hp().sy = h / 6666;
    hp().lower = hp_plotter_point(a, b);
    hp().upper = hp_plotter_point(c, d);
    hp().top = hp().upper.y + (hp().upper.y - hp().lower.y) * 0.08;
    plot_line("SC%.3f,%.3f,%.3f,%.3f;\n", hp().lower.x, hp().upper.x, hp().lower.y, hp().top);
    hp().width = hp().upper.x - hp().lower.x;
    hp().offset = hp().width * 0.0008;
    hp().label_unit = hp().width * 0.0001;
    hp_move(c, d);
    hp_line(a, d);
    hp_line(a, b);
    hp_line(c, b);
    hp_line(c, d);
}

void hp_select_pen(int colour) {
    if (!hp().active) return;
    plot_line("PU;SP%d;\n", colour % kPens);
}

void hp_set_line_width(int n) {
    if (!hp().active) return;
    hp().line_width = n;
}

void hp_move(double x, double y) {
    if (!hp().active) return;
    hp().pen_x = x;
    hp().pen_y = y;
    pen_up_to(hp_plotter_point(x, y));
}

void hp_relative_move(double dx, double dy) { hp_move(hp().pen_x + dx, hp().pen_y + dy); }

void hp_line(double x, double y) {
    if (!hp().active) return;
    const HpPoint s = hp_plotter_point(hp().pen_x, hp().pen_y);
    const HpPoint e = hp_plotter_point(x, y);
    hp().pen_x = x;
    hp().pen_y = y;
    plot_line("PD;PA%.3f,%.3f;\n", e.x, e.y);
    if (hp().line_width > 1) thicken(s, e);
}

void hp_relative_line(double dx, double dy) { hp_line(hp().pen_x + dx, hp().pen_y + dy); }

void hp_circle(double x, double y, double size) {
    if (!hp().active) return;
    hp_move(x, y);
    plot_line("CI%.3f,30;\n", hp().offset * size * 2.5);
}

void hp_label(double x, double y, vec2 dir, std::string_view text, double size) {
    if (!hp().active) return;
    hp_move(x, y);
    const vec2 d = reading_direction(dir);
    // The label unit is in plotter units; it is added to the view position
    // as it stands, as the plots have always had it.
    const double step = hp().label_unit * 0.2 * size;
    hp_move(x + d.x * step, y + d.y * step);
    plot_line("DI%.3f,%.3f;SR%.3f,%.3f;LB%s%c\n", d.x, d.y, size * 0.75, size * 1.5, plotter_text(text).c_str(),
              kLabelEnd);
}

void hp_dimension_text(double x, double y, vec2 dir, std::string_view text, double size) {
    if (!hp().active) return;
    hp_move(x, y);
    const vec2 d = reading_direction(dir);
    hp().centring = -static_cast<double>(text.size()) * 0.5 + 0.167;
    plot_line("DI%.3f,%.3f;SR%.3f,%.3f;CP%.3f,0.000;LB%s%c\n", d.x, d.y, size * 0.75, size * 1.5, hp().centring,
              plotter_text(text).c_str(), kLabelEnd);
}

void hp_dimension_next_line(std::string_view text) {
    if (!hp().active) return;
    plot_line("CP;CP%.3f,0.000;LB%s%c\n", hp().centring, plotter_text(text).c_str(), kLabelEnd);
}

void hp_axis_letter(double x, double y, std::string_view text) {
    if (!hp().active) return;
    hp_move(x, y);
    plot_line("DI1.000,0.000;SR;CP-.333,-.250;LB%s%c\n", plotter_text(text).c_str(), kLabelEnd);
}

void hp_title(int row, int column, std::string_view text) {
    if (!hp().active) return;
    const double y = hp().top - (hp().top - hp().lower.y) * 0.04 * (row - 0.5);
    const double x = hp().lower.x + hp().width * 0.0125 * (column + 0.1);
    plot_line("PU;PA%.3f,%.3f;DI1.000,0.000;SR0.833,2.000;\n", x, y);
    plot_line("LB%s%c\n", plotter_text(text).c_str(), kLabelEnd);
}

}  // namespace ravo
