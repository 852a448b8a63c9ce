#include "interchange/scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/encode.h"
#include "core/message.h"
#include "core/program.h"
#include "core/report.h"
#include "db/dbm.h"
#include "db/libutil.h"
#include "db/model.h"
#include "engine/lines.h"
#include "graphics/view.h"
#include "interchange/ekmout.h"
#include "platform/vga_palette.h"
#include "tui/fkey.h"
#include "values/bytes.h"

namespace ravo {

namespace {

// Coordinates beyond this are taken for the remains of a damaged model.
constexpr double kHugeCoordinate = 1.0e9;
constexpr double kZeroLength = 1.0e-6;
// The unit table entries of a model length and of a pipe section's length.
constexpr int kModelLength = 0;
constexpr int kSectionLength = 1;
// The screen height in pixels the symbols are sized for, as if the whole
// model filled a VGA screen.
constexpr double kScreenPixels = 480;

// Where the drawing items give each kind its colour and size.
struct KindItem {
    int kind, item;
};
constexpr KindItem kKindItems[] = {
    {kAnchorRow, 1},   {kSupportRow, 2},  {kPipeSupportRow, 2}, {kSifRow, 12},
    {kWeightRow, 13},  {kForcesRow, 14},  {kMassRow, 15},       {kCutRow, 16},
    {kValveRow, 17},   {kFlangeRow, 18},  {kReducerRow, 19},    {kBellowRow, 20},
    {kTeeRow, 21},     {kTimeHistoryRow, 30}, {kFrequencyRow, 31}, {kSpectrumRow, 32},
};

double distance(const vec3& a, const vec3& b) {
    vec3 d;
    return vdir3(a, b, d);
}

std::string trimmed(std::string text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

constexpr uint16_t kMsgSkipped = 15400;
constexpr uint16_t kMsgBadPoints = 15401;
constexpr uint16_t kMsgZeroPipes = 15402;
constexpr uint16_t kMsgBends = 15403;
constexpr uint16_t kMsgNoDiameter = 15404;
constexpr uint16_t kMsgElements = 15405;

// Counts of what was left out, by fault.
struct Skips {
    int bad_points = 0, zero_pipes = 0, bends = 0, no_diameter = 0, elements = 0;

    void add_to(std::vector<std::string>& list) const {
        auto phrase = [&](int count, const char* what) {
            if (count > 0) list.push_back(std::string(what) + " (" + std::to_string(count) + ")");
        };
        phrase(bad_points, msg_text(kMsgBadPoints));
        phrase(zero_pipes, msg_text(kMsgZeroPipes));
        phrase(bends, msg_text(kMsgBends));
        phrase(no_diameter, msg_text(kMsgNoDiameter));
        phrase(elements, msg_text(kMsgElements));
    }
};

// What one point line gives the runs: its point, and for a bend with its
// geometry the nodes the pipe runs to and from.
struct RunPoint {
    bool valid = false;
    vec3 at, arrive, leave;  // arrive at the near node, leave from the far node
    std::optional<SceneBend> bend;
    double diameter = 0;
    std::string name;
};

class SceneBuilder {
public:
    Scene build() {
        const uint8_t* g = model().global;
        scene_.english = get_u16(g, gcr::kUnits) == kUnitsEnglish;
        scene_.metres_per_unit = scene_.english ? 0.3048 : 0.001;
        scene_.z_up = get_i16(g, gcr::kVerticalAxis) != 0;
        const int count = line_count();
        runs_.assign(static_cast<size_t>(count) + 1, RunPoint{});
        for (int line = 1; line <= count; ++line) read_point(line);
        for (int line = 1; line <= count; ++line) add_pipe(line);
        extent();
        for (int line = 1; line <= count; ++line) add_elements(line);
        skips_.add_to(scene_.skipped);
        return std::move(scene_);
    }

private:
    void read_point(int line) {
        if (!is_point_line(line)) return;
        LineRow row(line_ptr(line));
        RunPoint& r = runs_[line];
        r.name = trimmed(row.point_name());
        r.at = row_point(row);
        if (!scene_point_valid(r.at)) {
            ++skips_.bad_points;
            return;
        }
        r.valid = true;
        r.arrive = r.leave = r.at;
        r.diameter = section_diameter(row.pipe_section());
        if (row.kind() == kBendPointLine) {
            r.bend = scene_bend(row);
            if (r.bend) {
                r.arrive = r.bend->near_node;
                r.leave = r.bend->far_node;
                r.bend->diameter = r.diameter;
                r.bend->name = r.name;
            } else {
                ++skips_.bends;
            }
        }
        // A point named again on a later line gets its name once.
        if (row.kind() == kPointLine && PointLineRow(row.bytes()).prev_same() != 0) return;
        scene_.points.push_back({r.name, r.at});
    }

    void add_pipe(int line) {
        const RunPoint& to = runs_[line];
        if (!to.valid) return;
        if (to.bend) scene_.bends.push_back(*to.bend);
        const int previous = prev_connected(line);
        if (previous == 0 || !runs_[previous].valid) return;
        const RunPoint& from = runs_[previous];
        if (distance(from.at, to.at) < kZeroLength) {
            ++skips_.zero_pipes;
            return;
        }
        if (to.diameter <= 0) ++skips_.no_diameter;
        // Touching bends leave no straight piece between them.
        if (distance(from.leave, to.arrive) < kZeroLength) return;
        scene_.pipes.push_back({from.leave, to.arrive, to.diameter, from.name, to.name});
    }

    void extent() {
        bool first = true;
        auto take = [&](const vec3& p) {
            if (first) {
                scene_.low = scene_.high = p;
                first = false;
                return;
            }
            scene_.low = {std::min(scene_.low.x, p.x), std::min(scene_.low.y, p.y),
                          std::min(scene_.low.z, p.z)};
            scene_.high = {std::max(scene_.high.x, p.x), std::max(scene_.high.y, p.y),
                           std::max(scene_.high.z, p.z)};
        };
        for (const RunPoint& r : runs_) {
            if (!r.valid) continue;
            take(r.at);
            if (r.bend) {
                take(r.bend->near_node);
                take(r.bend->far_node);
            }
        }
        double largest = 0;
        for (const ScenePipe& p : scene_.pipes) largest = std::max(largest, p.diameter);
        for (const SceneBend& b : scene_.bends) largest = std::max(largest, b.diameter);
        scene_.largest_diameter = largest;
        const vec3 span{scene_.high.x - scene_.low.x, scene_.high.y - scene_.low.y,
                        scene_.high.z - scene_.low.z};
        const double size = std::max({static_cast<double>(span.x), static_cast<double>(span.y),
                                      static_cast<double>(span.z), 1.0e-3});
        pixel_size_ = static_cast<float>(size / kScreenPixels);
        scene_.default_diameter = largest > 0 ? largest / 4 : std::max(size / 200, 1.0e-3);
    }

    // Across the pipe at the line, towards its next point (else its
    // previous one).
    vec3 across(int line) const {
        const int next = next_connected(line), previous = prev_connected(line);
        const int other = next != 0 ? next : previous;
        vec3 along{1, 0, 0};
        if (other != 0 && runs_[other].valid) vdir3(runs_[line].at, runs_[other].at, along);
        return across_pipe(along);
    }

    // Across a pipe: the vertical axis made square to it, or the X axis
    // where the pipe runs vertically.
    static vec3 across_pipe(vec3 along) {
        vnorm3(along);
        const vec3 up = vertical_axis();
        vec3 side, result;
        vcross3(along, up, side);
        if (vlen3(side) < 1.0e-3) return vec3{1, 0, 0};
        vcross3(side, along, result);
        vnorm3(result);
        return result;
    }

    void add_elements(int line) {
        if (line_row(line) == 0) return;
        uint8_t* p = line_ptr(line);
        if (!p || p[0] == kCommentLine) return;
        const LineRow row(p);
        for (int slot = 0; slot < 3; ++slot) {
            const int n = row.attached(slot);
            uint8_t* element = db_row(n);
            const int item = element ? scene_item(element[0]) : -1;
            if (item < 0) continue;
            if (!is_point_line(line) || !runs_[line].valid) {
                ++skips_.elements;
                continue;
            }
            add_element(line, n, element, item);
        }
    }

    void add_element(int line, int n, uint8_t* element, int item) {
        const auto frame = ekm_symbol_frame(n, item_size(item), across(line), vertical_axis(), pixel_size_);
        if (!frame || !scene_point_valid(frame->origin) || !scene_point_valid(frame->a) ||
            !scene_point_valid(frame->b) || vlen3(frame->a) < kZeroLength || vlen3(frame->b) < kZeroLength) {
            ++skips_.elements;
            return;
        }
        SceneElement e;
        e.kind = element[0];
        e.sub_type = (e.kind == kSupportRow || e.kind == kPipeSupportRow) ? Support(element).type() : 0;
        e.host = runs_[line].name;
        e.origin = frame->origin;
        e.a = frame->a;
        e.b = frame->b;
        e.in_line = e.kind == kValveRow || e.kind == kFlangeRow || e.kind == kReducerRow ||
                    e.kind == kBellowRow;
        e.diameter = runs_[line].diameter;
        const int next = next_connected(line);
        e.far_diameter = next != 0 && runs_[next].valid ? runs_[next].diameter : e.diameter;
        if (e.in_line && runs_[line].bend) onto_bend_node(line, AttachedRow(element), e);
        if (e.kind == kForcesRow) e.load = force_direction(Forces(element));
        scene_.elements.push_back(e);
    }

    // The direction of a force's first three values, 0 when they give none.
    static vec3 force_direction(const Forces& f) {
        double c[3];
        for (int i = 0; i < 3; ++i) {
            uint16_t error = 0;
            c[i] = chtore(f.value(i).c_str(), error);
            if (error != 0 || !std::isfinite(c[i])) return {};
        }
        vec3 d{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
        if (vlen3(d) < kZeroLength) return {};
        vnorm3(d);
        return d;
    }

    // The pipe does not pass through a bend's corner: an in-line component
    // there stands on the bend's node instead. A flange near (or in the
    // middle of) the bend closes the pipe arriving at the near node; the
    // others start at the far node and span the pipe that leaves it. Its
    // width then lies across the pipe it stands on, not the other one.
    void onto_bend_node(int line, const AttachedRow& element, SceneElement& e) const {
        const SceneBend& bend = *runs_[line].bend;
        const int position = position_field(element.bend_position().c_str());
        const int previous = prev_connected(line);
        vec3 origin = bend.far_node, end{e.origin.x + 10 * e.a.x, e.origin.y + 10 * e.a.y,
                                         e.origin.z + 10 * e.a.z};
        if (e.kind == kFlangeRow && position != kNodeFar && previous != 0 && runs_[previous].valid) {
            origin = bend.near_node;
            end = runs_[previous].leave;
        }
        vec3 a;
        const double length = vdir3(origin, end, a);
        if (length < kZeroLength) return;
        const double width = vlen3(e.b) * length / 10 / vlen3(e.a);
        vaxpy3(vec3{}, a, 0.1 * length, e.a);
        vaxpy3(vec3{}, across_pipe(a), width, e.b);
        e.origin = origin;
    }

    Scene scene_;
    std::vector<RunPoint> runs_;
    Skips skips_;
    float pixel_size_ = 1;
};

}  // namespace

bool scene_point_valid(const vec3& p) {
    for (float c : {p.x, p.y, p.z})
        if (!std::isfinite(c) || std::fabs(c) > kHugeCoordinate) return false;
    return true;
}

double section_diameter(int row) {
    uint8_t* p = db_row(row, kPipeSectionRow);
    if (!p) return 0;
    const PipeSection section(p);
    uint16_t error = 0;
    double inches = chtoinch(section.outside_diameter().c_str(), error) / unit_factor(kSectionLength);
    if (error != 0 || !(inches > 0)) {
        uint8_t record[kLibPipeLength];
        const std::string key = trimmed(section.nominal_size());
        inches = 0;
        if (!key.empty() && lib_getr(kLibPipeType, key.c_str(), record)) {
            error = 0;
            const std::string text = get_text(record, kLibPipeDiameter, kLibTextWidth);
            inches = chtoinch(text.c_str(), error) / unit_factor(kSectionLength);
            if (error != 0) inches = 0;
        }
    }
    const double d = inches * unit_factor(kModelLength);
    return std::isfinite(d) && d > 0 ? d : 0;
}

std::optional<SceneBend> scene_bend(const LineRow& line) {
    if (line.kind() != kBendPointLine || !(line.flags() & kLineBendComputed)) return std::nullopt;
    const BendPointLineRow bend(line.bytes());
    uint8_t* near_row = db_row(bend.near_node(), kBendNodeRow);
    uint8_t* far_row = db_row(bend.far_node(), kBendNodeRow);
    uint8_t* radius_row = db_row(bend.radius_row(), kBendRadiusRow);
    if (!near_row || !far_row || !radius_row) return std::nullopt;
    const BendNode near_node(near_row), far_node(far_row);
    const BendRadius radius(radius_row);
    SceneBend b;
    b.near_node = vec3{near_node.coord(0), near_node.coord(1), near_node.coord(2)};
    b.far_node = vec3{far_node.coord(0), far_node.coord(1), far_node.coord(2)};
    b.centre = vec3{radius.centre(0), radius.centre(1), radius.centre(2)};
    b.radius = radius.radius();
    if (!scene_point_valid(b.near_node) || !scene_point_valid(b.far_node) || !scene_point_valid(b.centre) ||
        !(b.radius > 0) || !std::isfinite(b.radius))
        return std::nullopt;
    // The nodes must lie on the circle, and apart, or there is no arc to draw.
    const double tolerance = 1.0e-3 * b.radius;
    if (std::fabs(distance(b.centre, b.near_node) - b.radius) > tolerance ||
        std::fabs(distance(b.centre, b.far_node) - b.radius) > tolerance ||
        distance(b.near_node, b.far_node) < kZeroLength)
        return std::nullopt;
    return b;
}

Rgb screen_rgb(int colour) {
    const VgaRgb& c = kVgaPalette[((colour % 16) + 16) % 16];
    return {c.r, c.g, c.b};
}

int scene_item(int kind) {
    for (const KindItem& k : kKindItems)
        if (k.kind == kind) return k.item;
    return -1;
}

Scene build_scene() { return SceneBuilder().build(); }

void report_skipped(const Scene& scene, const std::string& file) {
    if (scene.skipped.empty()) return;
    std::string list;
    for (const std::string& s : scene.skipped) list += (list.empty() ? "" : ", ") + s;
    warn_box("%s %s: %s", file.c_str(), msg_text(kMsgSkipped), list.c_str());
}

void export_scene_file(uint16_t writing, const char* extension, bool (*write)(const std::string& path)) {
    std::string name = get_text(model().global, gcr::kBaseName, 9);
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    std::string shown = extension;
    for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    status_line("%s%s.%s", msg_text(writing), name.c_str(), shown.c_str());
    write(name + "." + extension);
    wait_seconds(2);
}

}  // namespace ravo
