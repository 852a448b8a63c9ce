// Automatic reducer weights: the pipe from the reducer's point to the next
// point, half in each pipe section, with the material's density.

#include <gtest/gtest.h>

#include <string>

#include "db/libutil.h"
#include "engine_fixture.h"
#include "engine/reducers.h"
#include "core/pathname.h"

namespace ravo {
namespace {

using test::EngineTest;
using test::Typed;

class ReducerTest : public EngineTest {
protected:

    // A 6 x 4 reducer at the FROM point 10 of a run going 10 feet along X
    // to point 20 (or to a bend at 20 with a radius of 2 feet).
    int build(const char* material_code, bool bend_at_next) {
        type_lines({
            {.letter = "F", .name = "10", .x = "0", .y = "0", .z = "0"},
            {.name = "20", .x = "10", .radius = bend_at_next ? "24" : nullptr},
            {.name = "30", .y = "10"},
        });
        const int six = pipe_section("P6", "6", "6.625", "0.280");
        const int four = pipe_section("P4", "4", "4.500", "0.237");
        const int material = property_row(kMaterialRow, "M");
        Material(db_ptr(material)).set_code(material_code);
        Material(db_ptr(material)).set_value(0, "0.283");
        row(1).set_pipe_section(six);
        row(1).set_material(material);
        row(2).set_pipe_section(four);
        const int n = db_next();
        Reducer reducer(db_ptr(n));
        reducer.set_kind(kReducerRow);
        reducer.set_line_row(line_row(1));
        reducer.set_marker(1);
        reducer.set_value("");
        link_row(n);
        row(1).set_attached(0, n);
        return n;
    }
    static std::string value(int reducer) { return Reducer(db_ptr(reducer)).value(); }
};

TEST_F(ReducerTest, WeightOfTheReducingPipe) {
    // (6.625^2 - 6.065^2 + 4.5^2 - 4.026^2) x L x density x pi/8.
    struct Case {
        const char* code;  // blank: the material's own density 0.283
        bool bend_at_next;
        const char* expected;
    };
    const Case cases[] = {
        {"", false, "148.67  "},    // L = 120 inches
        {"CS", false, "148.98  "},  // the library's carbon steel, 0.2836
        {"", true, "118.93  "},     // up to the bend's near node: 96 inches
        {"ZZ", false, "0.00    "},  // no such material in the library
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        start_again();
        set_program_directory(std::string(RAVO_DATA_DIR) + "/");
        ASSERT_EQ(lib_open(), 1);
        const int reducer = build(c.code, c.bend_at_next);
        set_current_line(1);
        recompute_following(true);
        EXPECT_EQ(value(reducer), c.expected);
    }
}

TEST_F(ReducerTest, OnlyAutomaticReducersWithAPipeAheadAreComputed) {
    const int reducer = build("", false);
    Reducer r(db_ptr(reducer));
    r.set_marker(0);
    r.set_value("12.5");
    set_current_line(1);
    recompute_following(false);
    EXPECT_EQ(value(reducer), "12.5    ");  // typed by the user: kept

    r.set_value("");
    recompute_following(false);
    EXPECT_EQ(value(reducer), "148.67  ");  // blank: computed

    // A new run after the reducer's point leaves nothing to weigh.
    char text[kValueWidth] = "kept";
    edit(2, kColumnLetter, "F");
    EXPECT_FALSE(reducer_weight(1, text));
    EXPECT_STREQ(text, "kept");
}

}  // namespace
}  // namespace ravo
