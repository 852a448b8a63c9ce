// The model as a three-dimensional scene for the DXF and glTF writers: the
// pipe runs as straight pieces and bends between their points' absolute
// coordinates, the point names, and every support and component in the
// model-space frame the Sketchmod export lays its symbols in. Whatever cannot
// be placed (a point that is not a number, a bend without its geometry, an
// element on a line without a point) is left out and counted, so that the
// writers can say once what they skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/model.h"
#include "values/math.h"

namespace ravo {

struct ScenePoint {
    std::string name;
    vec3 at;
};

// A straight piece of pipe; its outside diameter is in the model's length
// unit, 0 when its pipe section gives none.
struct ScenePipe {
    vec3 from, to;
    double diameter = 0;
    std::string from_name, to_name;
};

// A bend from its near to its far node around its centre.
struct SceneBend {
    vec3 near_node, far_node, centre;
    double radius = 0, diameter = 0;
    std::string name;
};

// A support or component. Its symbol's strokes (pen, u, v) step by
// u a + v b from the origin; an in-line component spans its segment from
// the origin to origin + 10 a.
struct SceneElement {
    int kind = 0, sub_type = 0;
    std::string host;          // the point name of its line
    vec3 origin, a, b;
    bool in_line = false;
    double diameter = 0;       // of the pipe at its point
    double far_diameter = 0;   // of the pipe at the end of its span
    vec3 load;                 // a force's direction (its first three values); 0 for none
};

struct Scene {
    bool english = true;        // feet; else millimetres
    bool z_up = false;
    double metres_per_unit = 0.3048;
    std::vector<ScenePoint> points;
    std::vector<ScenePipe> pipes;
    std::vector<SceneBend> bends;
    std::vector<SceneElement> elements;
    double largest_diameter = 0;  // of all pipes and bends
    // The diameter a pipe without one is drawn with: a quarter of the
    // largest, else a two-hundredth of the extent.
    double default_diameter = 1.0e-3;
    vec3 low, high;               // extent of the points and bend nodes
    // What was left out, one phrase per fault with its count.
    std::vector<std::string> skipped;
};

// A point a writer can place: finite and not beyond the remains of a
// damaged model.
bool scene_point_valid(const vec3& p);

// The outside diameter of a pipe section row in the model's length unit:
// its own text, else the library's for its nominal size; 0 when neither
// gives one.
double section_diameter(int row);

// The bend of a bend point line with computed geometry whose nodes lie on
// its circle; nothing for a line without one.
std::optional<SceneBend> scene_bend(const LineRow& line);

// The scene of the model in memory. The symbols are sized as on a screen
// that shows the whole model: `size` steps of the drawing items' size texts.
Scene build_scene();

// Gives the one warning naming what the scene left out, after `file`
// ("DXF file pump.dxf"); nothing when nothing was skipped.
void report_skipped(const Scene& scene, const std::string& file);

// The colour of a drawing item's screen colour (taken modulo 16) in the
// standard 16-colour palette.
struct Rgb {
    int r, g, b;
};
Rgb screen_rgb(int colour);

// The item of the graphic record whose colour a kind of row is drawn in;
// -1 for kinds without one.
int scene_item(int kind);

// The export of the model to "<base name>.<extension>" by `write`: message
// `writing` and the file name (in capitals) on the status line, then the
// two-second pause that lets the user read it.
void export_scene_file(uint16_t writing, const char* extension, bool (*write)(const std::string& path));

}  // namespace ravo
