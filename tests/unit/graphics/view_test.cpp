// The view transformation: presets, projection with its 32-bit sums and the
// perspective, window fit, pixels, tilt and turn.
#include <cmath>
#include <fstream>
#include <string>

#include "graphics_fixture.h"

namespace ravo::test {
namespace {

class ViewTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        select_adapter(kDeviceVga, 16);
    }
    static GraphicSettings g() { return graphic_settings(); }
    static void set_z_up(bool on) { put_i16(model().global, gcr::kVerticalAxis, on ? 1 : 0); }
    static vec3 row(int r) { return {g().matrix(3 * r), g().matrix(3 * r + 1), g().matrix(3 * r + 2)}; }
};

TEST_F(ViewTest, TheIsometricViewsShowTheVerticalAxisStraightUp) {
    for (bool z_up : {false, true}) {
        set_z_up(z_up);
        choose_preset(0);
        const vec2 up = project_direction(vertical_axis());
        EXPECT_NEAR(up.x, 0.0f, 1e-6f) << z_up;
        EXPECT_NEAR(up.y, 0.8165f, 1e-6f) << z_up;
    }
}

TEST_F(ViewTest, APresetCopiesItsRowsStoresItsNumberAndClearsTheRoll) {
    struct Case {
        bool z_up;
        int n;
        vec3 r0, r2;
    };
    const Case cases[] = {
        {false, 1, {1, 0, 0}, {0, 0, 1}},  {false, 2, {0, 0, -1}, {1, 0, 0}}, {false, 3, {1, 0, 0}, {0, 1, 0}},
        {true, 1, {1, 0, 0}, {0, 0, 1}},   {true, 2, {0, 1, 0}, {1, 0, 0}},   {true, 3, {-1, 0, 0}, {0, 1, 0}},
        {true, 0, {-0.70711f, 0.70711f, 0}, {0.57735f, 0.57735f, 0.57735f}},
    };
    for (const Case& c : cases) {
        set_z_up(c.z_up);
        g().set_roll_flag(1);
        g().set_real(grec::kRoll, 0.5f);
        choose_preset(c.n);
        EXPECT_EQ(g().preset_view(), c.n);
        EXPECT_EQ(g().roll_flag(), 0);
        EXPECT_EQ(g().real(grec::kRoll), 0.0f);
        EXPECT_EQ(row(0).x, c.r0.x);
        EXPECT_EQ(row(0).y, c.r0.y);
        EXPECT_EQ(row(0).z, c.r0.z);
        EXPECT_EQ(row(2).x, c.r2.x);
        EXPECT_EQ(row(2).z, c.r2.z);
    }
}

TEST_F(ViewTest, ProductsAreSummedInThirtyTwoBitsInTheOrderXYZ) {
    for (int i = 0; i < 9; ++i) g().set_matrix(i, 1.0f);
    // 1e8 + 1 is 1e8 in a 32-bit real, so the sum in the order X, Y, Z is 0;
    // summed in double precision it would be 1.
    const vec2 v = project_point({1e8f, 1.0f, -1e8f});
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(rotate_point({1e8f, 1.0f, -1e8f}, false).depth, 0.0f);
}

TEST_F(ViewTest, PerspectiveSetUpTakesItsLimitsFromTheWindow) {
    choose_preset(1);
    g().set_perspective(1);
    // A window whose coordinates are all tiny still gets a far limit of 1.
    for (int i = 0; i < 4; ++i) g().set_real(grec::kWindow, i, 0.00005f);
    setup_perspective({0, 0, 0}, 100.0f);
    EXPECT_EQ(g().real(grec::kLimits, 0), 1.0f);
    EXPECT_EQ(g().real(grec::kLimits, 1), 1.0f);
    // A window up to 9 gives 90000 and its inverse.
    g().set_real(grec::kWindow, 2, 9.0f);
    setup_perspective({0, 0, 0}, 100.0f);
    EXPECT_EQ(g().real(grec::kLimits, 0), 90000.0f);
    EXPECT_FLOAT_EQ(g().real(grec::kLimits, 1), 1.0f / 90000.0f);
    EXPECT_EQ(g().real(grec::kEye, 0), 100.0f);
    EXPECT_EQ(g().real(grec::kEye, 1), 100.0f);
    // An eye on the centre's depth stands one unit in front of the deepest point.
    g().set_real(grec::kDepths, 0, 7.0f);
    setup_perspective({0, 0, 50}, 50.0f);
    EXPECT_EQ(g().real(grec::kEye, 0), 8.0f);
    EXPECT_EQ(g().real(grec::kEye, 1), 1.0f);
}

TEST_F(ViewTest, PointsInFrontOfTheEyeShrinkAndPointsBehindItArePushedOut) {
    choose_preset(1);
    g().set_perspective(1);
    g().set_real(grec::kWindow, 2, 9.0f);
    setup_perspective({0, 0, 0}, 100.0f);
    // Depth 0 is at the eye distance: unchanged; depth 50 is twice as near.
    const vec2 same = project_point({4, 2, 0});
    EXPECT_FLOAT_EQ(same.x, 4.0f);
    const vec2 near = project_point({4, 2, 50});
    EXPECT_FLOAT_EQ(near.x, 8.0f);
    EXPECT_FLOAT_EQ(near.y, 4.0f);
    // Behind the eye the larger coordinate becomes the far limit.
    const vec2 behind = project_point({4, -2, 150});
    EXPECT_FLOAT_EQ(behind.x, 90000.0f);
    EXPECT_FLOAT_EQ(behind.y, -45000.0f);
    // Directions are never put in perspective.
    const vec2 d = project_direction({4, 2, 50});
    EXPECT_EQ(d.x, 4.0f);
}

TEST_F(ViewTest, ThePerspectSwitchTracesTheEyeAndEveryScale) {
    setdebug("perspect");
    ASSERT_TRUE(open_trace_stream("trace.txt"));
    choose_preset(1);
    g().set_perspective(1);
    g().set_real(grec::kWindow, 2, 9.0f);
    setup_perspective({0, 0, 0}, 100.0f);
    project_point({4, 2, 50});
    close_trace_stream();
    std::ifstream in("trace.txt");
    std::string eye, scale;
    std::getline(in, eye);
    std::getline(in, scale);
    EXPECT_EQ(eye, "offs 100.000000 maxmin 90000.000000 0.000011 zeye 100.000000 deye 100.000000");
    EXPECT_EQ(scale, "zdist  50.000 scale   2.000");
}

TEST_F(ViewTest, TheRollTurnsTheProjectedPoint) {
    choose_preset(1);
    g().set_roll_flag(1);
    g().set_real(grec::kRoll, 1, 0.0f);  // cosine
    g().set_real(grec::kRoll, 2, 1.0f);  // sine: a quarter turn
    const vec2 p = project_point({3, 1, 0});
    EXPECT_EQ(p.x, -1.0f);
    EXPECT_EQ(p.y, 3.0f);
    // Rotating for the tables leaves the roll out.
    EXPECT_EQ(rotate_point({3, 1, 0}, true).x, 3.0f);
}

TEST_F(ViewTest, TiltAndTurnGoBackAndKeepTheMatrixRightHanded) {
    for (bool z_up : {false, true}) {
        set_z_up(z_up);
        choose_preset(0);
        const vec3 r0 = row(0), r1 = row(1);
        tilt_view(15);
        EXPECT_NEAR(row(0).x, r0.x, 1e-6f);  // tilting keeps the screen's x axis
        tilt_view(-15);
        turn_view(37);
        turn_view(-37);
        EXPECT_NEAR(row(0).x, r0.x, 1e-5f);
        EXPECT_NEAR(row(0).z, r0.z, 1e-5f);
        EXPECT_NEAR(row(1).y, r1.y, 1e-5f);
        EXPECT_NEAR(row(1).z, r1.z, 1e-5f);
        turn_view(90);
        vec3 cross;
        vcross3(row(0), row(1), cross);
        EXPECT_NEAR(row(2).x, cross.x, 1e-6f);
        EXPECT_NEAR(row(2).y, cross.y, 1e-6f);
        EXPECT_NEAR(row(2).z, cross.z, 1e-6f);
        // Turning keeps the vertical axis where it was on the screen.
        const vec2 up = project_direction(vertical_axis());
        EXPECT_NEAR(up.x, 0.0f, 1e-5f);
        EXPECT_NEAR(up.y, 0.8165f, 1e-4f);
    }
}

TEST_F(ViewTest, TurningByAPositiveAngleFollowsTheRightHandRule) {
    choose_preset(1);  // looking down Z of a Y-up model
    turn_view(90);     // about +Y: the screen's x axis goes from +X to -Z
    EXPECT_NEAR(row(0).x, 0.0f, 1e-6f);
    EXPECT_NEAR(row(0).z, -1.0f, 1e-6f);
}

TEST_F(ViewTest, FitWindowCentresTheBoxWithItsMargin) {
    fit_window(0, 0, 9, 3);
    const float xl = g().real(grec::kWindow, 0), yl = g().real(grec::kWindow, 1);
    const float xh = g().real(grec::kWindow, 2), yh = g().real(grec::kWindow, 3);
    EXPECT_NEAR(xh - xl, 9 * 1.12f, 1e-4f);
    EXPECT_NEAR(yh - yl, 6 * 1.12f, 1e-4f);  // the viewport's proportions
    EXPECT_NEAR((xl + xh) / 2, 4.5f, 1e-4f);
    EXPECT_NEAR((yl + yh) / 2, 1.5f, 1e-4f);
    EXPECT_FLOAT_EQ(g().real(grec::kUnitsPerPixel, 0), (xh - xl) / 639);
    EXPECT_FLOAT_EQ(g().real(grec::kUnitsPerPixel, 1), (yh - yl) / 441);
    EXPECT_FLOAT_EQ(g().real(grec::kTextCell, 0), (xh - xl) * 0.0125f);
    EXPECT_EQ(g().marker_size(), 5.0f);
    // A box of no size still gets a window.
    fit_window(2, 2, 2, 2);
    EXPECT_GT(g().real(grec::kWindowScale), 0.0f);
    EXPECT_GT(g().real(grec::kWindow, 2), g().real(grec::kWindow, 0));
    EXPECT_GT(g().real(grec::kWindow, 3), g().real(grec::kWindow, 1));
}

TEST_F(ViewTest, TheMarkerSizeFollowsThePointsItem) {
    struct Case {
        const char* size;
        float marker;
    };
    for (const Case& c : {Case{"10", 5}, Case{"3", 1}, Case{"12", 7}, Case{"0", 1}, Case{"abc", 5}}) {
        put_text(graphic_settings().record(), grec::kItems + 2, kItemSizeTextWidth, c.size);
        fit_window(0, 0, 9, 6);
        EXPECT_EQ(g().marker_size(), c.marker) << c.size;
    }
}

TEST_F(ViewTest, ViewToPixelMapsTheWindowOntoTheDrawingArea) {
    fit_window(0, 0, 9, 6);
    const float xl = g().real(grec::kWindow, 0), yl = g().real(grec::kWindow, 1);
    const float xh = g().real(grec::kWindow, 2), yh = g().real(grec::kWindow, 3);
    struct Case {
        float x, y;
        int px, py;
    };
    const float ux = g().real(grec::kUnitsPerPixel, 0), uy = g().real(grec::kUnitsPerPixel, 1);
    const Case cases[] = {{xl, yl, 0, 0}, {xh, yh, 639, 441}, {xl + 10.2f * ux, yl + 20.7f * uy, 10, 21},
                          {1e12f, -1e12f, 32767, -32768}, {NAN, NAN, -32768, -32768}};
    for (const Case& c : cases) {
        const Pixel p = view_to_pixel(c.x, c.y);
        EXPECT_EQ(p.x, c.px) << c.x;
        EXPECT_EQ(p.y, c.py) << c.y;
    }
}

}  // namespace
}  // namespace ravo::test
