#include "interchange/gltf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "core/message.h"
#include "db/model.h"
#include "graphics/view.h"
#include "interchange/cadscript.h"
#include "interchange/scene.h"
#include "interchange/whole_file.h"
#include "values/bytes.h"
#include "values/dvec3.h"
#include "platform/text_format.h"

namespace ravo {

namespace {

constexpr uint16_t kMsgWriting = 15420;
constexpr uint16_t kMsgCantCreate = 15421;
constexpr uint16_t kMsgWriteFailed = 15422;

constexpr int kAround = 16;  // segments around a pipe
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

std::string number(double v) {
    return format_text("%.9g", std::isfinite(v) ? v : 0.0);
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x80) {
            // Point names are plain characters; anything else is kept as a
            // code so the text stays valid UTF-8.
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", u);
            out += code;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Item i of a JSON list.
void list_item(std::string& json, size_t i, const std::string& item) {
    if (i) json += ',';
    json += item;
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

    size_t append(const void* data, size_t length, int target) {
        while (bin_.size() % 4) bin_.push_back(0);
        const size_t offset = bin_.size();
        bin_.resize(offset + length);
        std::memcpy(bin_.data() + offset, data, length);
        views_.push_back({offset, length, target});
        return views_.size() - 1;
    }

    std::string accessors_json() {
        std::string json;
        shape_accessors_.clear();
        for (const Shape& s : shapes_) {
            const size_t vertices = s.positions.size() / 3;
            float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
            for (size_t i = 0; i < s.positions.size(); ++i) {
                low[i % 3] = std::min(low[i % 3], s.positions[i]);
                high[i % 3] = std::max(high[i % 3], s.positions[i]);
            }
            const size_t first = accessor_count_;
            const size_t pv = append(s.positions.data(), s.positions.size() * 4, 34962);
            const size_t nv = append(s.normals.data(), s.normals.size() * 4, 34962);
            const size_t iv = append(s.indices.data(), s.indices.size() * 2, 34963);
            auto sep = [&] { return json.empty() ? "" : ","; };
            json += sep();
            json += "{\"bufferView\":" + std::to_string(pv) + ",\"componentType\":5126,\"count\":" +
                    std::to_string(vertices) + ",\"type\":\"VEC3\",\"min\":[" + number(low[0]) + "," +
                    number(low[1]) + "," + number(low[2]) + "],\"max\":[" + number(high[0]) + "," +
                    number(high[1]) + "," + number(high[2]) + "]}";
            json += ",{\"bufferView\":" + std::to_string(nv) + ",\"componentType\":5126,\"count\":" +
                    std::to_string(vertices) + ",\"type\":\"VEC3\"}";
            json += ",{\"bufferView\":" + std::to_string(iv) + ",\"componentType\":5123,\"count\":" +
                    std::to_string(s.indices.size()) + ",\"type\":\"SCALAR\"}";
            accessor_count_ += 3;
            shape_accessors_.push_back(first);
        }
        return json;
    }

    // A solid's node lies in its point's node, which carries the point's
    // name and place.
    std::string node_json(const Node& n, V parent, const std::vector<size_t>& children) const {
        std::string json = "{\"name\":" + quoted(n.name);
        if (n.mesh >= 0) json += ",\"mesh\":" + std::to_string(n.mesh);
        if (!children.empty()) {
            json += ",\"children\":[";
            for (size_t i = 0; i < children.size(); ++i) list_item(json, i, std::to_string(children[i]));
            json += "]";
        }
        const V t = sub(n.translation, parent);
        json += ",\"translation\":[" + number(t.x) + "," + number(t.y) + "," + number(t.z) + "]";
        if (n.mesh >= 0) {
            const Quaternion& q = n.rotation;
            json += ",\"rotation\":[" + number(q.x) + "," + number(q.y) + "," + number(q.z) + "," +
                    number(q.w) + "]";
            json += ",\"scale\":[" + number(n.scale.x) + "," + number(n.scale.y) + "," + number(n.scale.z) + "]";
        }
        return json + "}";
    }

    std::string json() {
        std::string accessors = accessors_json();
        // The point nodes follow the solids, in the order of the points.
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
        std::string j = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"ravo\"},\"scene\":0";
        // A model with nothing to show has an empty scene: glTF allows no
        // empty lists.
        if (top.empty()) return j + ",\"scenes\":[{}]}";
        j += ",\"scenes\":[{\"nodes\":[";
        for (size_t i = 0; i < top.size(); ++i) list_item(j, i, std::to_string(top[i]));
        j += "]}],\"nodes\":[";
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const auto found = point_of.find(nodes_[i].point);
            const V parent = found == point_of.end() ? V{} : points[found->second].translation;
            list_item(j, i, node_json(nodes_[i], parent, {}));
        }
        // Point nodes without solids are left out.
        for (size_t p = 0; p < points.size(); ++p)
            if (!children[p].empty()) j += "," + node_json(points[p], {}, children[p]);
        j += "]";
        if (!meshes_.empty()) {
            j += ",\"meshes\":[";
            for (size_t i = 0; i < meshes_.size(); ++i) {
                const size_t a = shape_accessors_[meshes_[i].first];
                list_item(j, i, "{\"primitives\":[{\"attributes\":{\"POSITION\":" +
                     std::to_string(a) + ",\"NORMAL\":" + std::to_string(a + 1) + "},\"indices\":" +
                     std::to_string(a + 2) + ",\"material\":" + std::to_string(meshes_[i].second) + "}]}");
            }
            j += "],\"materials\":[";
            for (size_t i = 0; i < material_looks_.size(); ++i) {
                const Rgb c = screen_rgb(graphic_settings().item_colour(material_looks_[i].item));
                list_item(j, i, "{\"name\":" + quoted(material_looks_[i].name) +
                     ",\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + number(linear(c.r)) + "," +
                     number(linear(c.g)) + "," + number(linear(c.b)) +
                     ",1],\"metallicFactor\":0,\"roughnessFactor\":0.6},\"doubleSided\":true}");
            }
            j += "],\"accessors\":[" + accessors + "],\"bufferViews\":[";
            for (size_t i = 0; i < views_.size(); ++i)
                list_item(j, i, "{\"buffer\":0,\"byteOffset\":" + std::to_string(views_[i].offset) +
                     ",\"byteLength\":" + std::to_string(views_[i].length) +
                     ",\"target\":" + std::to_string(views_[i].target) + "}");
            while (bin_.size() % 4) bin_.push_back(0);
            j += "],\"buffers\":[{\"byteLength\":" + std::to_string(bin_.size()) + "}]";
        }
        return j + "}";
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
    std::vector<size_t> shape_accessors_;
    size_t accessor_count_ = 0;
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
