#include "interchange/gltf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "core/message.h"
#include "db/model.h"
#include "graphics/view.h"
#include "interchange/cadscript.h"
#include "interchange/json_writer.h"
#include "interchange/scene.h"
#include "interchange/whole_file.h"
#include "platform/cp437.h"
#include "platform/text_format.h"
#include "values/bytes.h"
#include "values/dvec3.h"

namespace ravo {

namespace {

constexpr uint16_t kMsgWriting = 15420;
constexpr uint16_t kMsgCantCreate = 15421;
constexpr uint16_t kMsgWriteFailed = 15422;

constexpr int kAround = 16;  // segments around a pipe
// The codes of glTF for the binary's views and accessors.
constexpr int kVertexTarget = 34962, kIndexTarget = 34963;
constexpr int kFloatComponent = 5126, kShortComponent = 5123;
constexpr double kPi = 3.14159265358979323846;
// A bend gets a ring of its tube every this many degrees (at least four
// pieces).
constexpr double kBendStep = 7.5;

// The material of a kind: its drawing item's colour, under its layer name.
struct Look {
    int item;
    std::string_view name;
};
constexpr Look kPipeLook{25, "PIPE"};

// ---- vectors in glTF space (metres, y up) -----------------------------------

using V = dvec3;

// A unit vector square to `d`.
V square_to(V d) {
    const V other = std::fabs(d.y) < 0.9 ? V{0, 1, 0} : V{1, 0, 0};
    return unit(cross(other, d));
}

struct Quaternion {
    double x = 0, y = 0, z = 0, w = 1;
};

// The rotation that takes the x, y and z axes to the orthonormal, right-
// handed columns cx, cy, cz.
Quaternion rotation(V cx, V cy, V cz) {
    const double trace = cx.x + cy.y + cz.z;
    Quaternion q;
    if (trace > 0) {
        const double s = 0.5 / std::sqrt(trace + 1);
        q = {(cy.z - cz.y) * s, (cz.x - cx.z) * s, (cx.y - cy.x) * s, 0.25 / s};
    } else if (cx.x > cy.y && cx.x > cz.z) {
        const double s = 2 * std::sqrt(1 + cx.x - cy.y - cz.z);
        q = {0.25 * s, (cy.x + cx.y) / s, (cz.x + cx.z) / s, (cy.z - cz.y) / s};
    } else if (cy.y > cz.z) {
        const double s = 2 * std::sqrt(1 + cy.y - cx.x - cz.z);
        q = {(cy.x + cx.y) / s, 0.25 * s, (cz.y + cy.z) / s, (cz.x - cx.z) / s};
    } else {
        const double s = 2 * std::sqrt(1 + cz.z - cx.x - cy.y);
        q = {(cz.x + cx.z) / s, (cz.y + cy.z) / s, 0.25 * s, (cx.y - cy.x) / s};
    }
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// The rotation that takes the y axis along `d`.
Quaternion along(V d) {
    const V y = unit(d), x = square_to(y);
    return rotation(x, y, cross(x, y));
}

// ---- unit shapes --------------------------------------------------------------

struct Shape {
    std::vector<float> positions, normals;
    std::vector<uint16_t> indices;

    uint16_t vertex(V p, V n) {
        for (double c : {p.x, p.y, p.z}) positions.push_back(static_cast<float>(c));
        for (double c : {n.x, n.y, n.z}) normals.push_back(static_cast<float>(c));
        return static_cast<uint16_t>(positions.size() / 3 - 1);
    }
    void triangle(uint16_t a, uint16_t b, uint16_t c) { indices.insert(indices.end(), {a, b, c}); }
};

V around(double angle, double r, double y) { return {r * std::cos(angle), y, r * std::sin(angle)}; }

// A closed solid of revolution about the y axis through the profile's
// (y, radius) points.
Shape revolution(const std::vector<std::pair<double, double>>& profile) {
    Shape s;
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const auto [y0, r0] = profile[i];
        const auto [y1, r1] = profile[i + 1];
        const double slope = std::hypot(y1 - y0, r1 - r0);
        const double nr = (y1 - y0) / slope, ny = -(r1 - r0) / slope;
        std::vector<uint16_t> low, high;
        for (int k = 0; k < kAround; ++k) {
            const double a = 2 * kPi * k / kAround;
            const V n = around(a, nr, ny);
            low.push_back(s.vertex(around(a, r0, y0), n));
            high.push_back(s.vertex(around(a, r1, y1), n));
        }
        for (int k = 0; k < kAround; ++k) {
            const int j = (k + 1) % kAround;
            s.triangle(low[k], high[k], low[j]);
            s.triangle(low[j], high[k], high[j]);
        }
    }
    auto cap = [&](double y, double r, double ny) {
        if (r <= 0) return;
        const uint16_t centre = s.vertex({0, y, 0}, {0, ny, 0});
        std::vector<uint16_t> ring;
        for (int k = 0; k < kAround; ++k) ring.push_back(s.vertex(around(2 * kPi * k / kAround, r, y), {0, ny, 0}));
        for (int k = 0; k < kAround; ++k) {
            const int j = (k + 1) % kAround;
            if (ny < 0)
                s.triangle(centre, ring[k], ring[j]);
            else
                s.triangle(centre, ring[j], ring[k]);
        }
    };
    cap(profile.front().first, profile.front().second, -1);
    cap(profile.back().first, profile.back().second, 1);
    return s;
}

// A cube from -1 to 1.
Shape cube() {
    Shape s;
    for (int axis = 0; axis < 3; ++axis)
        for (double sign : {-1.0, 1.0}) {
            auto at = [&](double u, double w) {
                double c[3];
                c[axis] = sign;
                c[(axis + 1) % 3] = u;
                c[(axis + 2) % 3] = w;
                return V{c[0], c[1], c[2]};
            };
            const V n = at(0, 0);
            const uint16_t a = s.vertex(at(-1, -1), n), b = s.vertex(at(1, -1), n);
            const uint16_t c = s.vertex(at(1, 1), n), d = s.vertex(at(-1, 1), n);
            if (sign > 0) {
                s.triangle(a, b, c);
                s.triangle(a, c, d);
            } else {
                s.triangle(a, c, b);
                s.triangle(a, d, c);
            }
        }
    return s;
}

// A torus segment of bend radius 1 about the z axis from the x axis,
// turning by `sweep` radians, with a tube of radius `tube`.
Shape torus(double sweep, double tube) {
    Shape s;
    const int pieces = std::max(4, static_cast<int>(std::ceil(sweep * 180 / kPi / kBendStep)));
    std::vector<std::vector<uint16_t>> rings;
    for (int i = 0; i <= pieces; ++i) {
        const double phi = sweep * i / pieces;
        const V e1{std::cos(phi), std::sin(phi), 0}, e2{0, 0, 1};
        std::vector<uint16_t> ring;
        for (int k = 0; k < kAround; ++k) {
            const double psi = 2 * kPi * k / kAround;
            const V n = add(mul(e1, std::cos(psi)), mul(e2, std::sin(psi)));
            ring.push_back(s.vertex(add(e1, mul(n, tube)), n));
        }
        rings.push_back(std::move(ring));
    }
    for (int i = 0; i < pieces; ++i)
        for (int k = 0; k < kAround; ++k) {
            const int j = (k + 1) % kAround;
            s.triangle(rings[i][k], rings[i + 1][k], rings[i][j]);
            s.triangle(rings[i][j], rings[i + 1][k], rings[i + 1][j]);
        }
    return s;
}

// ---- the file -----------------------------------------------------------------------

struct Node {
    std::string name;
    std::string point;  // the point it stands at
    int mesh = -1;
    V translation;
    Quaternion rotation;
    V scale{1, 1, 1};
};

// A real of the file in nine digits, which hold glTF's 32-bit reals; one
// that is not finite, which JSON cannot hold, as 0.
void number(JsonWriter& w, double v) { w.real(std::isfinite(v) ? v : 0.0, 9); }

// Members of the file's objects: numbers, indices, an integer, a text of
// the model.
void numbers(JsonWriter& w, std::string_view name, std::initializer_list<double> values) {
    w.key(name);
    w.begin_array();
    for (double v : values) number(w, v);
    w.end_array();
}

void indices(JsonWriter& w, std::string_view name, const std::vector<size_t>& values) {
    w.key(name);
    w.begin_array();
    for (size_t v : values) w.integer(v);
    w.end_array();
}

void integer(JsonWriter& w, std::string_view name, long long value) {
    w.key(name);
    w.integer(value);
}

void text(JsonWriter& w, std::string_view name, std::string_view cp437) {
    w.key(name);
    w.text(utf8_from_cp437(cp437));
}

// Linear colour of an sRGB channel, as glTF's colour factors are.
double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

class GltfWriter {
public:
    explicit GltfWriter(const Scene& scene) : scene_(scene) {
        fallback_ = scene.largest_diameter > 0 ? scene.largest_diameter / 4
                                               : std::max(extent_of(scene) / 200, 1.0e-3);
    }

    std::string write() {
        for (const ScenePipe& p : scene_.pipes) pipe(p);
        for (const SceneBend& b : scene_.bends) bend(b);
        for (const SceneElement& e : scene_.elements) element(e);
        return glb();
    }

private:
    static double extent_of(const Scene& s) {
        return std::max({s.high.x - s.low.x, s.high.y - s.low.y, s.high.z - s.low.z, 0.0f}) * 1.0;
    }

    // Model coordinates to metres with y up; a z-up model turns about x.
    V to_gltf(const vec3& p) const {
        const double m = scene_.metres_per_unit;
        if (scene_.z_up) return {p.x * m, p.z * m, -p.y * m};
        return {p.x * m, p.y * m, p.z * m};
    }
    V direction(const vec3& d) const {
        if (scene_.z_up) return {d.x, d.z, -d.y};
        return {d.x, d.y, d.z};
    }
    double metres(double model_length) const {
        return (model_length > 0 ? model_length : fallback_) * scene_.metres_per_unit;
    }

    // ---- materials and meshes ----

    int material(const Look& look) {
        const int item = look.item;
        const auto found = materials_.find(item);
        if (found != materials_.end()) return found->second;
        const int index = static_cast<int>(materials_.size());
        materials_[item] = index;
        material_looks_.push_back(look);
        return index;
    }

    // The shape's accessors are written once; each material it is shown in
    // makes a mesh of its own over them.
    int mesh(const std::string& shape_key, const Look& look, Shape (*make)(double, double), double p1, double p2) {
        auto found = shape_index_.find(shape_key);
        int shape;
        if (found == shape_index_.end()) {
            shape = static_cast<int>(shapes_.size());
            shapes_.push_back(make(p1, p2));
            shape_index_[shape_key] = shape;
        } else {
            shape = found->second;
        }
        const std::pair<int, int> key{shape, material(look)};
        auto m = mesh_index_.find(key);
        if (m != mesh_index_.end()) return m->second;
        const int index = static_cast<int>(meshes_.size());
        meshes_.push_back(key);
        mesh_index_[key] = index;
        return index;
    }

    static Shape make_cylinder(double, double) { return revolution({{0, 1}, {1, 1}}); }
    static Shape make_frustum(double top, double) { return revolution({{0, 1}, {1, top}}); }
    static Shape make_cone(double, double) { return revolution({{0, 0}, {1, 1}}); }
    static Shape make_valve(double, double) { return revolution({{0, 1}, {0.5, 0.2}, {1, 1}}); }
    static Shape make_cube(double, double) { return cube(); }
    static Shape make_torus(double sweep, double tube) { return torus(sweep, tube); }

    // A solid of revolution of `radius` from `from` along `span`.
    void revolved(const std::string& name, const std::string& point, int mesh_index, V from, V span,
                  double radius) {
        const double length = len(span);
        if (!(length > 0) || !(radius > 0)) return;
        nodes_.push_back({name, point, mesh_index, from, along(span), {radius, length, radius}});
    }

    void pipe(const ScenePipe& p) {
        const V from = to_gltf(p.from), to = to_gltf(p.to);
        revolved("pipe " + p.from_name + "-" + p.to_name, p.to_name, mesh("cylinder", kPipeLook, make_cylinder, 0, 0),
                 from, sub(to, from), metres(p.diameter) / 2);
    }

    // Bends of the same sweep and the same tube for their radius share a
    // torus segment, scaled by the radius.
    void bend(const SceneBend& b) {
        const V c = to_gltf(b.centre), n0 = sub(to_gltf(b.near_node), c), f0 = sub(to_gltf(b.far_node), c);
        const double radius = b.radius * scene_.metres_per_unit;
        const V x = unit(n0), z = unit(cross(n0, f0));
        if (len(z) < 0.5 || !(radius > 0)) return;
        const V y = cross(z, x);
        const double sweep = std::atan2(dot(f0, y), dot(f0, x));
        const double tube = metres(b.diameter) / 2 / radius;
        const double sweep_key = std::round(sweep * 180 / kPi * 2) / 2;   // half degrees
        const double tube_key = std::round(tube * 1000) / 1000;
        const std::string key = format_text("torus %.1f %.3f", sweep_key, tube_key);
        const int m = mesh(key, kPipeLook, make_torus, sweep_key * kPi / 180, std::max(tube_key, 0.001));
        nodes_.push_back({"bend " + b.name, b.name, m, c, rotation(x, y, z), {radius, radius, radius}});
    }

    void element(const SceneElement& e) {
        const Look look{scene_item(e.kind), cad_layer_name(e.kind)};
        const std::string name = std::string(cad_layer_name(e.kind)) + " " + e.host;
        const V o = to_gltf(e.origin);
        const double d = metres(e.diameter);
        if (e.in_line) {
            const V span = direction(vec3{e.a.x * 10, e.a.y * 10, e.a.z * 10});
            in_line(e, look, name, o, mul(span, scene_.metres_per_unit), d);
            return;
        }
        const V b = unit(direction(e.b)), a = unit(direction(e.a));
        switch (e.kind) {
            case kAnchorRow: box(name, e.host, look, o, a, 0.55 * d); break;
            case kTeeRow: box(name, e.host, look, o, a, 0.5 * d); break;
            case kSupportRow:
            case kPipeSupportRow:
                // A cone from the pipe's axis away from the support's
                // direction: it holds the pipe from there.
                revolved(name, e.host, mesh("cone", look, make_cone, 0, 0), o, mul(b, -0.9 * d), 0.35 * d);
                break;
            default:
                box(name, e.host, look, add(o, mul(b, 0.55 * d)), a, 0.3 * d);
                break;
        }
    }

    void in_line(const SceneElement& e, const Look& look, const std::string& name, V o, V span, double d) {
        const double length = len(span);
        if (!(length > 0)) return;
        const V dir = mul(span, 1 / length);
        switch (e.kind) {
            case kValveRow: revolved(name, e.host, mesh("valve", look, make_valve, 0, 0), o, span, 0.8 * d); break;
            case kFlangeRow: {
                const double thickness = std::min(0.2 * d, length / 4);
                revolved(name, e.host, mesh("cylinder", look, make_cylinder, 0, 0), o, mul(dir, thickness), 0.8 * d);
                break;
            }
            case kReducerRow: {
                const double far = metres(e.far_diameter);
                const double top = std::round(far / d * 100) / 100;
                const int m = mesh(format_text("frustum %.2f", top), look, make_frustum, top, 0);
                revolved(name, e.host, m, o, span, 0.52 * d);
                break;
            }
            case kBellowRow:
                revolved(name, e.host, mesh("cylinder", look, make_cylinder, 0, 0), add(o, mul(span, 0.2)),
                         mul(span, 0.6), 0.65 * d);
                break;
            default: break;
        }
    }

    // A cube of half-size h at `centre`, one face square to the pipe.
    void box(const std::string& name, const std::string& point, const Look& look, V centre, V pipe, double h) {
        if (!(h > 0)) return;
        const V y = len(pipe) > 0 ? pipe : V{0, 1, 0};
        const V x = square_to(y);
        nodes_.push_back({name, point, mesh("cube", look, make_cube, 0, 0), centre, rotation(x, y, cross(x, y)), {h, h, h}});
    }

    // ---- the binary and its description ----

    struct View {
        size_t offset, length;
        int target;
    };
    // A shape in the binary: its views and what its accessors tell.
    struct Packed {
        size_t vertices, indices;
        float low[3], high[3];
        size_t position_view = 0, normal_view = 0, index_view = 0;
    };

    size_t append(const void* data, size_t length, int target) {
        while (bin_.size() % 4) bin_.push_back(0);
        const size_t offset = bin_.size();
        bin_.resize(offset + length);
        std::memcpy(bin_.data() + offset, data, length);
        views_.push_back({offset, length, target});
        return views_.size() - 1;
    }

    // Each shape's positions, normals and indices into the binary, a view
    // each, with the bounds of its positions.
    void pack_shapes() {
        for (const Shape& s : shapes_) {
            Packed p{s.positions.size() / 3, s.indices.size(), {1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
            for (size_t i = 0; i < s.positions.size(); ++i) {
                p.low[i % 3] = std::min(p.low[i % 3], s.positions[i]);
                p.high[i % 3] = std::max(p.high[i % 3], s.positions[i]);
            }
            p.position_view = append(s.positions.data(), s.positions.size() * 4, kVertexTarget);
            p.normal_view = append(s.normals.data(), s.normals.size() * 4, kVertexTarget);
            p.index_view = append(s.indices.data(), s.indices.size() * 2, kIndexTarget);
            packed_.push_back(p);
        }
    }

    // An accessor's object, left open for what only some have.
    static void begin_accessor(JsonWriter& w, size_t view, int component_type, size_t count, const char* type) {
        w.begin_object();
        integer(w, "bufferView", view);
        integer(w, "componentType", component_type);
        integer(w, "count", count);
        w.key("type");
        w.text(type);
    }

    // Three accessors a shape, in the order of the shapes.
    void accessors(JsonWriter& w) const {
        w.key("accessors");
        w.begin_array();
        for (const Packed& p : packed_) {
            begin_accessor(w, p.position_view, kFloatComponent, p.vertices, "VEC3");
            numbers(w, "min", {p.low[0], p.low[1], p.low[2]});
            numbers(w, "max", {p.high[0], p.high[1], p.high[2]});
            w.end_object();
            begin_accessor(w, p.normal_view, kFloatComponent, p.vertices, "VEC3");
            w.end_object();
            begin_accessor(w, p.index_view, kShortComponent, p.indices, "SCALAR");
            w.end_object();
        }
        w.end_array();
    }

    // A solid's node lies in its point's node, which carries the point's
    // name and place.
    static void node(JsonWriter& w, const Node& n, V parent, const std::vector<size_t>& children) {
        w.begin_object();
        text(w, "name", n.name);
        if (n.mesh >= 0) integer(w, "mesh", n.mesh);
        if (!children.empty()) indices(w, "children", children);
        const V t = sub(n.translation, parent);
        numbers(w, "translation", {t.x, t.y, t.z});
        if (n.mesh >= 0) {
            const Quaternion& q = n.rotation;
            numbers(w, "rotation", {q.x, q.y, q.z, q.w});
            numbers(w, "scale", {n.scale.x, n.scale.y, n.scale.z});
        }
        w.end_object();
    }

    // The scene's nodes and the nodes, the point nodes after the solids in
    // the order of the points; point nodes without solids are left out.
    void scene_and_nodes(JsonWriter& w) const {
        std::map<std::string, size_t> point_of;
        std::vector<Node> points;
        std::vector<std::vector<size_t>> children;
        for (const ScenePoint& p : scene_.points) {
            if (point_of.count(p.name)) continue;
            point_of[p.name] = points.size();
            points.push_back({p.name, p.name, -1, to_gltf(p.at), {}, {1, 1, 1}});
            children.emplace_back();
        }
        std::vector<size_t> top;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const auto found = point_of.find(nodes_[i].point);
            if (found == point_of.end())
                top.push_back(i);
            else
                children[found->second].push_back(i);
        }
        size_t index = nodes_.size();
        for (size_t p = 0; p < points.size(); ++p)
            if (!children[p].empty()) top.push_back(index++);
        w.key("scenes");
        w.begin_array();
        w.begin_object();
        if (!top.empty()) indices(w, "nodes", top);
        w.end_object();
        w.end_array();
        if (top.empty()) return;
        w.key("nodes");
        w.begin_array();
        for (const Node& n : nodes_) {
            const auto found = point_of.find(n.point);
            node(w, n, found == point_of.end() ? V{} : points[found->second].translation, {});
        }
        for (size_t p = 0; p < points.size(); ++p)
            if (!children[p].empty()) node(w, points[p], {}, children[p]);
        w.end_array();
    }

    void meshes_and_materials(JsonWriter& w) const {
        w.key("meshes");
        w.begin_array();
        for (const auto& [shape, material] : meshes_) {
            const int a = 3 * shape;  // the shape's first accessor
            w.begin_object();
            w.key("primitives");
            w.begin_array();
            w.begin_object();
            w.key("attributes");
            w.begin_object();
            integer(w, "POSITION", a);
            integer(w, "NORMAL", a + 1);
            w.end_object();
            integer(w, "indices", a + 2);
            integer(w, "material", material);
            w.end_object();
            w.end_array();
            w.end_object();
        }
        w.end_array();
        w.key("materials");
        w.begin_array();
        for (const Look& look : material_looks_) {
            const Rgb c = screen_rgb(graphic_settings().item_colour(look.item));
            w.begin_object();
            text(w, "name", look.name);
            w.key("pbrMetallicRoughness");
            w.begin_object();
            numbers(w, "baseColorFactor", {linear(c.r), linear(c.g), linear(c.b), 1});
            w.key("metallicFactor");
            number(w, 0);
            w.key("roughnessFactor");
            number(w, 0.6);
            w.end_object();
            w.key("doubleSided");
            w.boolean(true);
            w.end_object();
        }
        w.end_array();
    }

    void buffers(JsonWriter& w) {
        w.key("bufferViews");
        w.begin_array();
        for (const View& v : views_) {
            w.begin_object();
            integer(w, "buffer", 0);
            integer(w, "byteOffset", v.offset);
            integer(w, "byteLength", v.length);
            integer(w, "target", v.target);
            w.end_object();
        }
        w.end_array();
        while (bin_.size() % 4) bin_.push_back(0);
        w.key("buffers");
        w.begin_array();
        w.begin_object();
        integer(w, "byteLength", bin_.size());
        w.end_object();
        w.end_array();
    }

    // A model with nothing to show has a scene without nodes, and no empty
    // lists, which glTF does not allow.
    std::string json() {
        pack_shapes();
        JsonWriter w(JsonWriter::Layout::Compact);
        w.begin_object();
        w.key("asset");
        w.begin_object();
        text(w, "version", "2.0");
        text(w, "generator", "ravo");
        w.end_object();
        integer(w, "scene", 0);
        scene_and_nodes(w);
        if (!nodes_.empty() && !meshes_.empty()) {
            meshes_and_materials(w);
            accessors(w);
            buffers(w);
        }
        w.end_object();
        return w.document();
    }

    std::string glb() {
        std::string j = json();
        while (j.size() % 4) j += ' ';
        std::string out;
        auto word = [&](uint32_t w) {
            for (int i = 0; i < 4; ++i) out += static_cast<char>((w >> (8 * i)) & 0xFF);
        };
        const bool with_bin = !bin_.empty();
        const size_t total = 12 + 8 + j.size() + (with_bin ? 8 + bin_.size() : 0);
        word(0x46546C67);  // "glTF"
        word(2);
        word(static_cast<uint32_t>(total));
        word(static_cast<uint32_t>(j.size()));
        word(0x4E4F534A);  // "JSON"
        out += j;
        if (with_bin) {
            word(static_cast<uint32_t>(bin_.size()));
            word(0x004E4942);  // "BIN"
            out.append(reinterpret_cast<const char*>(bin_.data()), bin_.size());
        }
        return out;
    }

    const Scene& scene_;
    double fallback_ = 0;
    std::vector<Node> nodes_;
    std::vector<Shape> shapes_;
    std::map<std::string, int> shape_index_;
    std::vector<std::pair<int, int>> meshes_;  // shape, material
    std::map<std::pair<int, int>, int> mesh_index_;
    std::map<int, int> materials_;  // drawing item -> material
    std::vector<Look> material_looks_;
    std::vector<uint8_t> bin_;
    std::vector<View> views_;
    std::vector<Packed> packed_;
};

}  // namespace

bool gltf_write(const std::string& path) {
    const Scene scene = build_scene();
    const std::string bytes = GltfWriter(scene).write();
    report_skipped(scene, path);
    return write_whole_file(path, bytes, kMsgCantCreate, kMsgWriteFailed);
}

void gltf_export() {
    export_scene_file(kMsgWriting, "glb", gltf_write);
}

}  // namespace ravo
