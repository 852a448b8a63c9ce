#include "values/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ravo {
namespace {

void expect_vec(const vec3& v, double x, double y, double z) {
    EXPECT_NEAR(v.x, x, 1e-6);
    EXPECT_NEAR(v.y, y, 1e-6);
    EXPECT_NEAR(v.z, z, 1e-6);
}

TEST(Vectors, DirectionAndDistance) {
    vec3 out{9, 9, 9};
    EXPECT_DOUBLE_EQ(vdir3({1, 2, 3}, {4, 6, 3}, out), 5.0);
    expect_vec(out, 0.6, 0.8, 0.0);
    EXPECT_EQ(vdir3({1, 2, 3}, {1, 2, 3}, out), 0.0);
    expect_vec(out, 0, 0, 0);

    vec2 d;
    EXPECT_DOUBLE_EQ(vdir2({1, 1}, {4, -3}, d), 5.0);
    EXPECT_NEAR(d.x, 0.6, 1e-7);
    EXPECT_NEAR(d.y, -0.8, 1e-7);
    EXPECT_DOUBLE_EQ(vlen2({3, 4}), 5.0);
}

TEST(Vectors, NormaliseLeavesTinyVectorsAlone) {
    vec3 v{3, 0, 4};
    vnorm3(v);
    expect_vec(v, 0.6, 0, 0.8);
    vec3 tiny{0, 0, 1.0e-21f};
    vnorm3(tiny);
    EXPECT_EQ(tiny.z, 1.0e-21f);
    vec2 w{0, -2};
    vnorm2(w);
    EXPECT_EQ(w.y, -1.0f);
}

TEST(Vectors, ProductsAndAxpy) {
    vec3 x{1, 0, 0}, y{0, 1, 0}, out;
    vcross3(x, y, out);
    expect_vec(out, 0, 0, 1);
    vcross3(y, x, y);  // output may be an input
    expect_vec(y, 0, 0, -1);
    EXPECT_DOUBLE_EQ(vdot3({1, 2, 3}, {4, -5, 6}), 12.0);
    EXPECT_DOUBLE_EQ(vlen3({2, 3, 6}), 7.0);
    vaxpy3({1, 1, 1}, {0, 1, -1}, 2.0, out);
    expect_vec(out, 1, 3, -1);
}

TEST(Vectors, RotateGivesANormalisedDirection) {
    const double quarter = std::numbers::pi / 2;
    vec3 out;
    vrotate3(out, {1, 0, 0}, {0, 0, 1}, quarter);
    expect_vec(out, 0, 1, 0);
    // The part along the axis stays; the result is scaled to unit length.
    vrotate3(out, {2, 0, 2}, {0, 0, 1}, std::numbers::pi);
    expect_vec(out, -std::sqrt(0.5), 0, std::sqrt(0.5));
    vec3 v{0, 3, 0};
    vrotate3(v, v, {1, 0, 0}, quarter);
    expect_vec(v, 0, 0, 1);
}

TEST(Vectors, SegmentsParallel) {
    const vec3 a{0, 0, 0}, b{10, 0, 0};
    EXPECT_TRUE(segments_parallel(a, b, b, a, 1e-3));              // reversed
    EXPECT_TRUE(segments_parallel(a, b, {5, 5, 5}, {7, 5, 5}, 1e-3));  // same way, elsewhere
    EXPECT_FALSE(segments_parallel(a, b, a, {0, 10, 0}, 1e-3));    // perpendicular
    EXPECT_FALSE(segments_parallel(a, b, a, {10, 1, 0}, 1e-3));    // slightly off
    EXPECT_TRUE(segments_parallel(a, b, a, {10, 1, 0}, 0.2));      // ... within a loose tolerance
    EXPECT_TRUE(segments_parallel(a, b, {1, 1, 1}, {1, 1, 1}, 1e-3));  // degenerate
}

}  // namespace
}  // namespace ravo
