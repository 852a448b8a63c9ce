// Bend geometry and bend radii against hand-computed values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "engine/bends.h"

namespace ravo {
namespace {

using test::EngineTest;
using test::expect_near;
using test::Typed;

// A middle node for the bend at `line`, as an element placed at Mid gets.
int add_middle_node(int line) {
    const int n = db_next();
    BendNode mid(db_ptr(n));
    mid.set_kind(kBendNodeRow);
    mid.set_line_row(line_row(line));
    mid.set_position(kNodeMiddle);
    BendPointLineRow(line_ptr(line)).set_mid_node(n);
    return n;
}

TEST_F(EngineTest, BendNodesAndCentreMatchTheCornerGeometry) {
    struct Case {
        const char* name;
        const char* jx;
        const char* jy;
        vec3 near_point, far_point, centre, middle;
    };
    // From (0,0,0) to the corner (10,0,0), radius 24 inches = 2 feet. A
    // square corner has tangent length R; turning by 60 degrees, R tan 30.
    const Case cases[] = {
        {"square", "0", "10", {8, 0, 0}, {10, 2, 0}, {8, 2, 0}, {9.414214f, 0.585786f, 0}},
        {"sixty",
         "5",
         "8.660254",
         {8.845299f, 0, 0},
         {10.577350f, 1, 0},
         {8.845299f, 2, 0},
         {9.845299f, 0.267949f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_again();
        type_lines({
            {.letter = "F", .name = "10", .x = "0", .y = "0", .z = "0"},
            {.name = "20", .x = "10", .radius = "24"},
            {.name = "30", .x = c.jx, .y = c.jy},
        });
        const BendPointLineRow bend = bend_row(2);
        ASSERT_TRUE(bend.flags() & kLineBendComputed);
        expect_near(node(bend.near_node()), c.near_point);
        expect_near(node(bend.far_node()), c.far_point);
        expect_near(centre(2), c.centre);
        EXPECT_FLOAT_EQ(BendRadius(db_ptr(bend.radius_row())).radius(), 2.0f);

        const int mid = add_middle_node(2);
        bend_geometry(2, true);
        expect_near(node(mid), c.middle);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(EngineTest, ABendThatCannotBeMadeKeepsItsOldNodes) {
    struct Case {
        int line, column;
        const char* text;
        std::string box;
    };
    const Case cases[] = {
        {2, kColumnX, "1", "Bend radius too large for the pipe before point 20 (1.000000)"},
        {3, kColumnX + 1, "1", "Bend radius too large for the pipe after point 20 (1.000000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        start_again();
        type_lines({
            {.letter = "F", .name = "10", .x = "0", .y = "0", .z = "0"},
            {.name = "20", .x = "10", .radius = "24"},
            {.name = "30", .y = "10"},
        });
        const BendPointLineRow bend = bend_row(2);
        const vec3 near_point = node(bend.near_node());
        const vec3 far_point = node(bend.far_node());
        const vec3 old_centre = centre(2);
        edit(c.line, c.column, c.text);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.box});
        EXPECT_FALSE(bend.flags() & kLineBendComputed);
        expect_near(node(bend.near_node()), near_point, 0);
        expect_near(node(bend.far_node()), far_point, 0);
        expect_near(centre(2), old_centre, 0);

        // Without reporting the same failure is silent.
        boxes.clear();
        bend_geometry(2, false);
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(bend.flags() & kLineBendComputed);
    }
}

TEST_F(EngineTest, ACornerWithoutATurnIsReported) {
    struct Case {
        const char* jx;
        uint16_t message;
    };
    for (const Case c : {Case{"-5", 16800}, Case{"10", 16801}}) {
        SCOPED_TRACE(c.jx);
        start_again();
        type_lines({
            {.letter = "F", .name = "10", .x = "0"},
            {.name = "20", .x = "10", .radius = "24"},
            {.name = "30", .x = c.jx},
        });
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(msg_text(c.message)) +
                                                          " at row 2 point 20"});
        EXPECT_FALSE(bend_row(2).flags() & kLineBendComputed);
    }
}

TEST_F(EngineTest, ABendJustBeforeLeavesOnlyThePipeUpToItsFarNode) {
    // The corner at 30 is 3 feet from 20, but the bend at 20 ends 2 feet up
    // that pipe: a second bend of 2 feet does not fit in the remaining foot.
    type_lines({
        {.letter = "F", .name = "10", .x = "0"},
        {.name = "20", .x = "10", .radius = "24"},
        {.name = "30", .y = "3", .radius = "24"},
        {.name = "40", .x = "10"},
    });
    EXPECT_TRUE(bend_row(2).flags() & kLineBendComputed);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{
                                 "Bend radius too large for the pipe before point 30 (1.000000)"});
    EXPECT_FALSE(bend_row(3).flags() & kLineBendComputed);
}

TEST_F(EngineTest, BendRadiusFollowsTheTextTheUnitsAndThePipeSection) {
    struct Case {
        uint16_t units;
        const char* radius;
        const char* nominal;  // nullptr: the line has no pipe section
        bool from_library;
        double expected;
        const char* box;
    };
    const Case cases[] = {
        {kUnitsEnglish, "24", "6", false, 2.0, nullptr},
        {kUnitsEnglish, "long", "6", false, 0.75, nullptr},
        {kUnitsEnglish, "short", "6", true, 0.5, nullptr},
        {kUnitsEnglish, "long", nullptr, false, 0.00001, nullptr},
        {kUnitsEnglish, "long", "0", false, 0.00001,
         "Long or short bend radius needs the nominal pipe size; a tiny radius is used"},
        {kUnitsEnglish, "x", "6", false, 0.00001, "Code tangent-51, please notify us"},
        {kUnitsSI, "300", "150", false, 300.0, nullptr},
        {kUnitsSI, "long", "6", true, 228.6, nullptr},
        {kUnitsSI, "long", "150", false, 225.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radius) + " " + (c.nominal ? c.nominal : "-"));
        start_again();
        put_i16(model().global, gcr::kUnits, c.units);
        select_units(c.units, c.units);
        type_lines({{.letter = "F", .name = "10"}, {.name = "20", .x = "10", .radius = c.radius}});
        if (c.nominal) {
            const int section = pipe_section("P", c.nominal);
            if (c.from_library) PipeSection(db_ptr(section)).set_flags(kPipeSectionFromLibrary);
            row(2).set_pipe_section(section);
        }
        boxes.clear();
        EXPECT_NEAR(bend_radius(2), c.expected, 1e-5 * c.expected);
        EXPECT_EQ(boxes.texts(),
                  c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
}

TEST_F(EngineTest, TangentSwitchTracesTheBendsPoints) {
    setdebug("tangent");
    type_lines({
        {.letter = "F", .name = "10", .x = "0"},
        {.name = "20", .x = "10", .radius = "24"},
        {.name = "30", .y = "10"},
    });
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                                 "t 10.000000 0.000000 0.000000   ",
                                 "i 0.000000 0.000000 0.000000   ",
                                 "j 10.000000 10.000000 0.000000 2.000000",
                             }));
}

}  // namespace
}  // namespace ravo
