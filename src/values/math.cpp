#include "values/math.h"

#include <cmath>

namespace ravo {
namespace {

constexpr double kSmallestLength = 1.0E-20;  // shorter vectors are not normalised
constexpr double kDegenerate = 1.0E-6;       // a segment this short has no direction

vec3 make3(double x, double y, double z) {
    return vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

}  // namespace

double vlen3(const vec3& v) {
    double x = v.x, y = v.y, z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

void vnorm3(vec3& v) {
    double len = vlen3(v);
    if (len > kSmallestLength) v = make3(v.x / len, v.y / len, v.z / len);
}

double vdir3(const vec3& a, const vec3& b, vec3& out) {
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    out = len > kSmallestLength ? make3(dx / len, dy / len, dz / len) : make3(dx, dy, dz);
    return len;
}

double vlen2(const vec2& v) {
    double x = v.x, y = v.y;
    return std::sqrt(x * x + y * y);
}

void vnorm2(vec2& v) {
    double len = vlen2(v);
    if (len > kSmallestLength)
        v = vec2{static_cast<float>(v.x / len), static_cast<float>(v.y / len)};
}

double vdir2(const vec2& a, const vec2& b, vec2& out) {
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double len = std::sqrt(dx * dx + dy * dy);
    if (len > kSmallestLength) {
        dx /= len;
        dy /= len;
    }
    out = vec2{static_cast<float>(dx), static_cast<float>(dy)};
    return len;
}

void vaxpy3(const vec3& p, const vec3& q, double s, vec3& out) {
    out = make3(p.x + s * q.x, p.y + s * q.y, p.z + s * q.z);
}

double vdot3(const vec3& a, const vec3& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

void vcross3(const vec3& a, const vec3& b, vec3& out) {
    double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
    out = make3(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
}

void vrotate3(vec3& out, const vec3& v, const vec3& u, double theta) {
    // Split v into its part along the axis (p), which stays, and its part
    // across it (w), which turns in the plane of w and u x w.
    double along = vdot3(v, u);
    double px = along * u.x, py = along * u.y, pz = along * u.z;
    double wx = v.x - px, wy = v.y - py, wz = v.z - pz;
    double cx = u.y * wz - u.z * wy, cy = u.z * wx - u.x * wz, cz = u.x * wy - u.y * wx;
    double c = std::cos(theta), s = std::sin(theta);
    out = make3(px + c * wx + s * cx, py + c * wy + s * cy, pz + c * wz + s * cz);
    vnorm3(out);
}

bool segments_parallel(const vec3& a, const vec3& b, const vec3& c, const vec3& d, double tol) {
    vec3 u, v;
    double l1 = vdir3(a, b, u);
    double l2 = vdir3(c, d, v);
    if (l1 <= kDegenerate || l2 <= kDegenerate) return true;
    double same = std::fabs(u.x - v.x) + std::fabs(u.y - v.y) + std::fabs(u.z - v.z);
    if (same < tol) return true;
    double opposite = std::fabs(u.x + v.x) + std::fabs(u.y + v.y) + std::fabs(u.z + v.z);
    return opposite < tol;
}

}  // namespace ravo
