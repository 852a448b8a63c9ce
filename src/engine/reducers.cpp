#include "engine/reducers.h"

#include <string>

#include "values/bytes.h"
#include "db/dbm.h"
#include "db/libutil.h"
#include "db/model.h"
#include "engine/lines.h"
#include "core/alloc.h"
#include "core/report.h"
#include "core/encode.h"
#include "values/math.h"

namespace ravo {
namespace {

constexpr int kErrWorkArea = 40;  // no memory for the library's material record

constexpr double kPiOverEight = 0.3926990817;

// Unit table entries.
constexpr int kModelLength = 0;
constexpr int kSectionLength = 1;
constexpr int kWeight = 5;
constexpr int kDensity = 14;

bool is_blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Outside diameter squared less inside diameter squared, in square inches.
double ring(const PipeSection& section) {
    uint16_t error = 0;
    const double outside =
        chtoinch(section.outside_diameter().c_str(), error) / unit_factor(kSectionLength);
    const double wall =
        chtoinch(section.wall_thickness().c_str(), error) / unit_factor(kSectionLength);
    const double inside = outside + (-2.0) * wall;
    return outside * outside - inside * inside;
}

// Where the pipe from this point ends: the next point, or the near tangent
// point when the next line is a bend.
vec3 pipe_end(uint8_t* next) {
    if (next[0] == kBendPointLine)
        if (uint8_t* near = db_row(BendPointLineRow(next).near_node(), kBendNodeRow)) {
            const BendNode node(near);
            return vec3{node.coord(0), node.coord(1), node.coord(2)};
        }
    return row_point(LineRow(next));
}

// The material's density in lb/cu.inch: its own first value for a material
// outside the library, else the density of its library record (0 when the
// library has none). False when no work area could be had.
bool density_of(const Material& material, double& density) {
    uint16_t error = 0;
    const std::string code = material.code();
    if (is_blank(code)) {
        density = chtore(material.value(0).c_str(), error) / unit_factor(kDensity);
        return true;
    }
    const TracedArray<uint8_t> record = traced_calloc<uint8_t>(kLibMaterialLength, call_site("wh_check"));
    if (!record) {
        internal_error("wh_check", kErrWorkArea);
        return false;
    }
    density = 0.0;
    if (lib_getr(kLibMaterialType, code.c_str(), record.get()))
        density = chtore(get_text(record.get(), kLibMaterialDensity, kLibTextWidth).c_str(), error);
    return true;
}

}  // namespace

bool reducer_weight(int line, char* destination) {
    uint8_t* bytes = line_ptr(line);
    if (!bytes) return false;
    const LineRow row(bytes);
    uint8_t* section = db_row(row.pipe_section(), kPipeSectionRow);
    uint8_t* material = db_row(row.material(), kMaterialRow);
    const int next = next_connected(line);
    if (!section || !material || next == 0) return false;
    uint8_t* next_bytes = line_ptr(next);
    // A line always carries the pipe section it inherited.
    uint8_t* next_section = db_row(LineRow(next_bytes).pipe_section(), kPipeSectionRow);
    if (!next_section) return false;

    vec3 along;
    const double length =
        vdir3(row_point(row), pipe_end(next_bytes), along) / unit_factor(kModelLength);
    double density = 0.0;
    if (!density_of(Material(material), density)) return false;
    const double weight = (ring(PipeSection(next_section)) + ring(PipeSection(section))) * length *
                          density * kPiOverEight * unit_factor(kWeight);
    format_real(destination, weight, kValueWidth - 1, 2);
    return true;
}

}  // namespace ravo
