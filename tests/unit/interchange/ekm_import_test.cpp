// Import of hand-made Sketchmod files: runs, bends from arcs, points met
// again by name, the blank cells and the limits of the listing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "ekm_fixture.h"
#include "engine/bends.h"
#include "interchange/ekmin.h"
#include "values/math.h"

namespace ravo {
namespace {

using test::EkmFile;

class EkmImport : public test::EkmTest {
protected:
    void import(const EkmFile& f) {
        test::write_bytes("drawn.ekm", f.bytes);
        ekm_import("drawn");
    }
    // Letter, name and the three coordinate cells of a line as typed.
    static std::string cells(int line) {
        const LineRow r = row(line);
        std::string s = r.is_from() ? "F" : " ";
        s += "|" + r.point_name();
        for (int axis = 0; axis < 3; ++axis) s += "|" + r.offset_text(axis);
        return s;
    }
};

TEST_F(EkmImport, RunsOfLinesAndArcsBecomeListingLines) {
    struct Case {
        const char* name;
        EkmFile file;
        std::vector<std::string> lines;
    };
    // A quarter arc of radius 2 turning from +X to +Y about (8, 2, 0): its
    // tangent points are (8, 0, 0) and (10, 2, 0), its corner (10, 0, 0).
    auto bend = [](EkmFile f) {
        return f.line({0, 0, 0}, {8, 0, 0})
            .arc({8, 2, 0}, {0, -2, 0}, {2, 0, 0}, 2, std::numbers::pi_v<float> / 2)
            .line({10, 2, 0}, {10, 7, 0});
    };
    const Case cases[] = {
        {"two lines at a point",
         EkmFile{}.line({1, 2, 3}, {11, 2, 3}).line({11, 2, 3}, {11, 2, -5}),
         {"F|10   |1.0000  |2.0000  |3.0000  ", " |20   |10.0000 |        |        ",
          " |30   |        |        |-8.0000 "}},
        {"line, arc and line",
         bend(EkmFile{}),
         {"F|10   |        |        |        ", " |40   |10.0000 |        |        ",
          " |50   |        |7.0000  |        "}},
        // The same bend with its axes turned: it starts at -90 degrees.
        {"an arc with a start angle",
         EkmFile{}.line({0, 0, 0}, {8, 0, 0})
             .arc({8, 2, 0}, {2, 0, 0}, {0, 2, 0}, 2, std::numbers::pi_v<float> / 2, -std::numbers::pi_v<float> / 2)
             .line({10, 2, 0}, {10, 7, 0}),
         {"F|10   |        |        |        ", " |40   |10.0000 |        |        ",
          " |50   |        |7.0000  |        "}},
        // The same bend swept the other way: from 0 to -90 degrees about
        // axes whose second one is turned over.
        {"an arc swept backwards",
         EkmFile{}.line({0, 0, 0}, {8, 0, 0})
             .arc({8, 2, 0}, {0, -2, 0}, {-2, 0, 0}, 2, -std::numbers::pi_v<float> / 2)
             .line({10, 2, 0}, {10, 7, 0}),
         {"F|10   |        |        |        ", " |40   |10.0000 |        |        ",
          " |50   |        |7.0000  |        "}},
        // The run the other way round: clockwise from 0 to -90 degrees.
        {"a run the other way round",
         EkmFile{}.line({10, 7, 0}, {10, 2, 0})
             .arc({8, 2, 0}, {2, 0, 0}, {0, 2, 0}, 2, -std::numbers::pi_v<float> / 2)
             .line({8, 0, 0}, {0, 0, 0}),
         {"F|10   |10.0000 |7.0000  |        ", " |40   |        |-7.0000 |        ",
          " |50   |-10.0000|        |        "}},
        {"a closed loop",
         EkmFile{}.line({0, 0, 0}, {4, 0, 0}).line({4, 0, 0}, {4, 4, 0}).line({4, 4, 0}, {0, 0, 0}),
         {"F|10   |        |        |        ", " |20   |4.0000  |        |        ",
          " |30   |        |4.0000  |        ", " |10   |-4.000  |-4.000  |0.000   "}},
        // The repeated name takes the first point; the engine writes its
        // offsets. The zero-length line at a new place still takes number 3.
        {"a zero-length line",
         EkmFile{}.line({0, 0, 0}, {5, 0, 0}).line({9, 9, 9}, {9, 9, 9}).line({5, 0, 0}, {5, 5, 0}),
         {"F|10   |        |        |        ", " |20   |5.0000  |        |        ",
          " |40   |        |5.0000  |        "}},
        {"X of 0.00003 is blank",
         EkmFile{}.line({0, 0, 0}, {0.00003f, 5, 0.00006f}),
         {"F|10   |        |        |        ", " |20   |        |5.0000  |0.0001  "}},
        // Separate runs; the second starts at a point already on a line.
        {"a branch from a known point",
         EkmFile{}.line({0, 0, 0}, {5, 0, 0}).line({5, 0, 0}, {9, 0, 0}).line({5, 0, 0}, {5, 0, 3}),
         {"F|10   |        |        |        ", " |20   |5.0000  |        |        ",
          " |30   |4.0000  |        |        ", "F|20   |5.000   |0.000   |0.000   ",
          " |40   |        |        |3.0000  "}},
        // Points within 0.0005 are the same; 0.0006 apart are not.
        {"the tolerance",
         EkmFile{}.line({0, 0, 0}, {1, 0, 0}).line({1.0004f, 0.0004f, -0.0004f}, {2, 0, 0})
             .line({2.0006f, 0, 0}, {3, 0, 0}),
         {"F|10   |        |        |        ", " |20   |1.0000  |        |        ",
          " |30   |1.0000  |        |        ", "F|40   |2.0006  |        |        ",
          " |50   |0.9994  |        |        "}},
        {"every layer is pipe",
         EkmFile{}.line({0, 0, 0}, {1, 0, 0}, 1).line({1, 0, 0}, {2, 0, 0}, 7).line({2, 0, 0}, {3, 0, 0}, 99),
         {"F|10   |        |        |        ", " |20   |1.0000  |        |        ",
          " |30   |1.0000  |        |        ", " |40   |1.0000  |        |        "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        import(c.file);
        ASSERT_EQ(line_count(), static_cast<int>(c.lines.size()));
        for (int line = 1; line <= line_count(); ++line) EXPECT_EQ(cells(line), c.lines[line - 1]) << line;
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(trimmed(model_name()), "drawn");
        EXPECT_EQ(get_i16(model().global, gcr::kChanges), 1);
    }
}

TEST_F(EkmImport, AnArcBecomesABendWithItsRadiusAndTangentPoints) {
    // Radius 2 feet is 24 inches in the radius column; a 60 degree turn.
    const float a = std::numbers::pi_v<float> / 3;
    const vec3 c{8, 2, 0};
    EkmFile f;
    f.line({0, 0, 0}, {8, 0, 0})
        .arc(c, {0, -2, 0}, {2 * std::sin(a) / std::sin(a), 0, 0}, 2, a)
        .line({8 + 2 * std::sin(a), 2 - 2 * std::cos(a), 0}, {8 + 2 * std::sin(a) + 5 * std::cos(a), 2 - 2 * std::cos(a) + 5 * std::sin(a), 0});
    import(f);
    ASSERT_EQ(line_count(), 3);
    ASSERT_EQ(row(2).kind(), kBendPointLine);
    const BendPointLineRow bend(line_ptr(2));
    EXPECT_EQ(trimmed(BendRadius(db_ptr(bend.radius_row())).radius_text()), "24.0000");
    ASSERT_TRUE(bend.flags() & kLineBendComputed);
    expect_near(node(bend.near_node()), {8, 0, 0});
    expect_near(node(bend.far_node()), {8 + 2 * std::sin(a), 2 - 2 * std::cos(a), 0});
    // The corner: 2 tan 30 degrees past the near tangent point.
    expect_near(point(2), {8 + 2 * std::tan(a / 2), 0, 0});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EkmImport, InSiTheRadiusIsInMillimetresOfTheModelsLength) {
    select_units(kUnitsSI, kUnitsSI);
    EkmFile f;
    f.line({0, 0, 0}, {800, 0, 0})
        .arc({800, 200, 0}, {0, -200, 0}, {200, 0, 0}, 200, std::numbers::pi_v<float> / 2)
        .line({1000, 200, 0}, {1000, 900, 0});
    import(f);
    ASSERT_EQ(row(2).kind(), kBendPointLine);
    EXPECT_EQ(trimmed(BendRadius(db_ptr(BendPointLineRow(line_ptr(2)).radius_row())).radius_text()),
              "200.0000");
}

TEST_F(EkmImport, ATangentPointMetAgainKeepsItsPlace) {
    // A branch from the near tangent point of a bend: that point has no line
    // of its own, so the branch gives its coordinates.
    EkmFile f;
    f.line({0, 0, 0}, {8, 0, 0})
        .arc({8, 2, 0}, {0, -2, 0}, {2, 0, 0}, 2, std::numbers::pi_v<float> / 2)
        .line({10, 2, 0}, {10, 7, 0})
        .line({8, 0, 0}, {8, 0, 4});
    import(f);
    ASSERT_EQ(line_count(), 5);
    EXPECT_EQ(cells(4), "F|20   |8.0000  |        |        ");
    expect_near(point(4), {8, 0, 0});
    expect_near(point(5), {8, 0, 4});
}

TEST_F(EkmImport, TextsAreReadButMakeNoModelData) {
    EkmFile f;
    f.text({0, 0, 0}, "A1").line({0, 0, 0}, {1, 0, 0}).text({1, 0, 0}, "VALVE");
    import(f);
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(row(1).attached(0), 0);
    EXPECT_EQ(row(2).attached(0), 0);
    recount();
    EXPECT_EQ(get_i16(model().global, gcr::kValveCount), 0);
}

TEST_F(EkmImport, TheListingStopsAtItsLastLineWithOneNote) {
    // 500 separate lines need 1000 listing lines.
    EkmFile f;
    for (int i = 0; i < 500; ++i) f.line({0, 0, static_cast<float>(i)}, {1, 0, static_cast<float>(i)});
    import(f);
    EXPECT_EQ(line_count(), kLineLimit);
    EXPECT_EQ(texts(BoxKind::Note), std::vector<std::string>{msg(16005)});
    EXPECT_EQ(cells(kLineLimit), "F|9990 |        |        |499.0000");
}

TEST_F(EkmImport, TooManyPipeEntitiesLeaveTheModelAsItWas) {
    for (int count : {1261, 2000}) {
        SCOPED_TRACE(count);
        SetUp();
        EkmFile f;
        for (int i = 0; i < count; ++i) f.line({0, 0, 0}, {1, static_cast<float>(i), 0});
        import(f);
        EXPECT_EQ(texts(BoxKind::Error),
                  std::vector<std::string>{msg(16002) + " drawn.ekm: " + std::to_string(count) + " " + msg(16010) +
                                           " 1260"});
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(trimmed(model_name()), "SMALL");
        EXPECT_EQ(line_count(), 0);
    }
    SetUp();
    EkmFile f;
    for (int i = 0; i < 1260; ++i) f.line({0, 0, static_cast<float>(i)}, {1, 0, static_cast<float>(i)});
    import(f);
    EXPECT_EQ(trimmed(model_name()), "drawn");
    EXPECT_EQ(texts(BoxKind::Note), std::vector<std::string>{msg(16005)});
}

TEST_F(EkmImport, TracesListRecordsArcsEntitiesAndTexts) {
    ASSERT_TRUE(open_trace_stream("trace.txt"));
    setdebug("ekmread");
    EkmFile f;
    f.line({0, 0, 0}, {8, 0, 0}, 3)
        .arc({8, 2, 0}, {0, -2, 0}, {2, 0, 0}, 2, std::numbers::pi_v<float> / 2)
        .text({1, 2, 3}, "P1");
    import(f);
    close_trace_stream();
    std::FILE* in = std::fopen("trace.txt", "r");
    ASSERT_NE(in, nullptr);
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, in)) lines.emplace_back(buffer);
    std::fclose(in);
    const std::vector<std::string> expected = {
        "3 0 1\n",
        "0 0 3\n",
        "0 0 4\n",
        "pts=   8.000    2.000    0.000      0.000   -2.000    0.000     2.000    0.000    0.000    "
        "-2.000    0.000    1.571\n",
        "  1 type=1 pts=   0.000    0.000    0.000      8.000    0.000    0.000     0.000    0.000    "
        "0.000     0.000\n",
        "  2 type=3 pts=   8.000    0.000    0.000     10.000    2.000    0.000    10.000   -0.000    "
        "0.000     2.000\n",
        "  1 type=4 pts=   1.000    2.000    3.000   2  >P1<\n",
    };
    EXPECT_EQ(lines, expected);
}

// Ctrl-C is seen while the records are read: with a break pending, the first
// scan stops before it traces its first record.
TEST_F(EkmImport, CtrlCStopsTheReadingOfRecords) {
    struct BreakSeen {};
    ASSERT_TRUE(open_trace_stream("trace.txt"));
    EkmFile f;
    for (int i = 0; i < 200; ++i) f.line({0, 0, 0}, {8, 0, 0}, 3);
    dos_set_break_handler([] { throw BreakSeen{}; });
    dos_raise_break();
    EXPECT_THROW(import(f), BreakSeen);
    dos_set_break_handler(nullptr);
    dos_clear_break();
    close_trace_stream();
    std::FILE* in = std::fopen("trace.txt", "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::fgetc(in), EOF);
    std::fclose(in);
}

// The point numbers against a plain search of the table from its start.
TEST(EkmPointNumbering, GivesTheNumbersOfAPlainSearch) {
    std::vector<vec3> asked;
    unsigned lcg = 7;
    auto next = [&lcg] {
        lcg = lcg * 1103515245u + 12345u;
        return static_cast<float>((lcg >> 16) % 2000) * 0.0003f;  // points crowded within the tolerance
    };
    for (int i = 0; i < 3000; ++i) asked.push_back({next(), next() * 0.001f, 0.25f});
    EkmPointNumbers numbers(4000);
    ASSERT_TRUE(numbers.ready());
    std::vector<vec3> table;
    for (size_t i = 0; i < asked.size(); ++i) {
        const vec3& p = asked[i];
        int expected = 0;
        for (size_t j = 0; j < table.size() && expected == 0; ++j)
            if (std::fabs(double(table[j].x) - p.x) < 0.0005 && std::fabs(double(table[j].y) - p.y) < 0.0005 &&
                std::fabs(double(table[j].z) - p.z) < 0.0005)
                expected = static_cast<int>(j) + 1;
        if (i % 97 == 0) {
            table.push_back({-0.01234f, -0.01234f, -0.01234f});
            ASSERT_EQ(numbers.corner(), static_cast<int>(table.size()));
        }
        bool is_new = false;
        const int got = numbers.number(p, is_new);
        if (expected == 0) {
            table.push_back(p);
            expected = static_cast<int>(table.size());
            EXPECT_TRUE(is_new);
        } else {
            EXPECT_FALSE(is_new);
        }
        ASSERT_EQ(got, expected) << "point " << i;
    }
}

}  // namespace
}  // namespace ravo
