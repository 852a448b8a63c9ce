// Vectors in double precision for geometry that is worked out once and
// written out (file formats), where the single precision of the model's
// coordinates would lose digits.
#pragma once

#include <cmath>

#include "values/math.h"

namespace ravo {

struct dvec3 {
    double x = 0, y = 0, z = 0;
};

inline dvec3 dvec(const vec3& p) { return {p.x, p.y, p.z}; }
inline dvec3 add(dvec3 a, dvec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline dvec3 sub(dvec3 a, dvec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline dvec3 mul(dvec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(dvec3 a, dvec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline dvec3 cross(dvec3 a, dvec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double len(dvec3 a) { return std::sqrt(dot(a, a)); }
// `a` scaled to length 1; a zero vector stays as it is.
inline dvec3 unit(dvec3 a) {
    const double l = len(a);
    return l > 0 ? mul(a, 1 / l) : a;
}

}  // namespace ravo
