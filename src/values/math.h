// Points and directions of the model and of the drawing plane. Arithmetic is
// done in double precision; vector results are stored as single precision,
// like the model's coordinates. An output argument may be one of the inputs.
#pragma once

namespace ravo {

struct vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct vec2 {
    float x = 0.0f, y = 0.0f;
};

double vlen3(const vec3& v);
// out = direction from a to b (left unnormalised when a and b coincide);
// returns the distance.
double vdir3(const vec3& a, const vec3& b, vec3& out);
// Normalises v in place unless its length is at most 1.0E-20.
void vnorm3(vec3& v);

double vlen2(const vec2& v);
double vdir2(const vec2& a, const vec2& b, vec2& out);
void vnorm2(vec2& v);

void vaxpy3(const vec3& p, const vec3& q, double s, vec3& out);  // out = p + s q
double vdot3(const vec3& a, const vec3& b);
void vcross3(const vec3& a, const vec3& b, vec3& out);  // out = a x b
// out = direction of v turned by theta radians about the unit axis u.
void vrotate3(vec3& out, const vec3& v, const vec3& u, double theta);

// Segments a-b and c-d run the same or opposite ways within tol (sum of the
// component differences of their directions); a segment of length 1.0E-6 or
// less counts as parallel to anything.
bool segments_parallel(const vec3& a, const vec3& b, const vec3& c, const vec3& d, double tol);

}  // namespace ravo
