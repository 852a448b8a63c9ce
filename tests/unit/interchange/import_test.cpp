// Import of hand-written neutral files: lines, coordinates, bends, the
// properties completed from the library, supports on their host lines, and
// the messages of records that do not fit.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interchange/tnfin.h"
#include "tnf_fixture.h"
#include "values/math.h"

namespace ravo {
namespace {

using test::write_text;

// Records in an order a person might write them: an element before its
// line, the properties after the lines that use them.
const char* const kSmall =
    "TITLE     Small test model\n"
    "unit      English\n"
    "GLOBAL    B31.1  75  1.0\n"
    "ANCHOR    10\n"
    "FROM      10  0  0  0  P6  CS  L1\n"
    "TO        20  10  *  *  *\n"
    "TO        30  *  *  -8  long\n"
    "TO        40  *  5\n"
    "COMMENT     two blanks lead\n"
    "TO        *  *  *  2\n"
    "TO        10\n"
    "PIPE      P6  6  40  1.0  1.0\n"
    "MATERIAL  CS  A53\n"
    "LOAD      L1  100  200\n"
    "RIGID     20  *  1E6\n"
    "SPRING    20  *  100  200\n"
    "Guide     20\n"
    "HANGER    20\n"
    "LIMITSTOP 40  *  5  *  *  *  0 1 0\n"
    "ONEWAY    40  *  +z  0.1\n"
    "WEIGHT    30  Mid  500\n"
    "SIF       10  *\n"
    "CUT       10  0.25\n"
    "FORCE     10  *  1  2  3\n"
    "MASS      10  *  7\n"
    "WEIGHT    99  *  5\n"
    "BOGUS     1\n";

class TnfImport : public test::TnfTest {
protected:
    static int attached(int line, int slot) { return row(line).attached(slot); }
    void import(const std::string& text) {
        write_text("small.tnf", text);
        tnf_import("small");
    }
};

TEST_F(TnfImport, BuildsLinesCoordinatesAndBendsAsTyped) {
    import(kSmall);
    EXPECT_EQ(trimmed(model_name()), "small");
    EXPECT_EQ(get_i16(model().global, gcr::kChanges), 1);
    EXPECT_EQ(trimmed(get_text(model().global, gcr::kTitles[0], gcr::kTitleWidth)), "Small test model");
    EXPECT_EQ(get_i16(model().global, gcr::kPipingCode), 1);
    EXPECT_EQ(trimmed(get_text(model().global, gcr::kAmbient, kValueWidth)), "75");

    ASSERT_EQ(line_count(), 7);
    EXPECT_TRUE(row(1).is_from());
    expect_near(point(2), {10, 0, 0});
    expect_near(point(3), {10, 0, -8});
    expect_near(point(4), {10, 5, -8});
    EXPECT_EQ(row(5).kind(), kCommentLine);
    EXPECT_EQ(trimmed(CommentLineRow(line_ptr(5)).comment()), "  two blanks lead");
    // The unnamed point is named after its line; the repeated name closes
    // the loop at the first point, its offsets rewritten from the point before.
    EXPECT_EQ(trimmed(row(6).point_name()), ".6");
    expect_near(point(6), {10, 5, -6});
    expect_near(point(7), {0, 0, 0});
    EXPECT_EQ(trimmed(row(7).offset_text(0)), "-10.000");
    EXPECT_EQ(trimmed(row(7).offset_text(2)), "6.000");

    // A long bend on a 6-inch pipe: radius 9 inches, tangent points 0.75 ft
    // from the corner, a middle node for the weight at Mid.
    ASSERT_EQ(row(3).kind(), kBendPointLine);
    const BendPointLineRow bend(line_ptr(3));
    EXPECT_TRUE(row(3).flags() & kLineBendComputed);
    expect_near(node(bend.near_node()), {10, 0, -7.25});
    expect_near(node(bend.far_node()), {10, 0.75, -8});
    ASSERT_NE(bend.mid_node(), 0);
    EXPECT_EQ(BendNode(db_ptr(bend.mid_node())).position(), kNodeMiddle);
    const float s = static_cast<float>(0.75 * (1 - std::sqrt(0.5)));
    expect_near(node(bend.mid_node()), {10, s, -8 + s});
}

TEST_F(TnfImport, PropertiesComeFromTheirRecordsAndTheLibrary) {
    import(kSmall);
    const int pipe = find_named(gcr::kPipeSectionHead, "P6 ");
    ASSERT_NE(pipe, 0);
    const PipeSection p(db_ptr(pipe));
    EXPECT_EQ(trimmed(p.outside_diameter()), "6.625");
    EXPECT_EQ(trimmed(p.wall_thickness()), "0.280");
    EXPECT_TRUE(p.flags() & kPipeSectionFromLibrary);
    EXPECT_EQ(Material(db_ptr(find_named(gcr::kMaterialHead, "CS "))).code(), "A53");
    EXPECT_EQ(trimmed(LoadSet(db_ptr(find_named(gcr::kLoadSetHead, "L1 "))).second(0)), "200");

    EXPECT_EQ(row(1).pipe_section(), pipe);
    EXPECT_EQ(row(1).flags() & 7, 7);
    // The next lines carry the properties on without giving them.
    EXPECT_EQ(row(2).pipe_section(), pipe);
    EXPECT_EQ(row(2).flags() & 7, 0);
}

TEST_F(TnfImport, ElementsFindTheirHostLinesAndFillTheirRows) {
    import(kSmall);
    // Point 20: three supports, the fourth is refused.
    const int types[] = {kRigid, kSpring, kGuide};
    for (int slot = 0; slot < 3; ++slot) {
        const Support s(db_ptr(attached(2, slot)));
        EXPECT_EQ(s.kind(), kSupportRow);
        EXPECT_EQ(s.type(), types[slot]);
        EXPECT_EQ(s.line_row(), line_row(2));
    }
    EXPECT_EQ(trimmed(Support(db_ptr(attached(2, 0))).value(2)), "1E6");
    EXPECT_EQ(trimmed(Support(db_ptr(attached(2, 1))).value(1)), "200");

    // Point 10 is named on lines 1 and 7. The anchor, read while the cursor
    // stood after the last line, wraps round to line 1; the search for the
    // others starts at the line of the element before (point 30) and finds
    // line 7 until its slots are full, then wraps round to line 1 again.
    for (int slot = 0; slot < 3; ++slot) ASSERT_NE(attached(7, slot), 0);
    ASSERT_NE(attached(1, 0), 0);
    ASSERT_NE(attached(1, 1), 0);
    EXPECT_EQ(db_ptr(attached(1, 0))[0], kAnchorRow);
    const Sif sif(db_ptr(attached(7, 0)));
    EXPECT_EQ(sif.value(0), "        ");
    EXPECT_EQ(sif.value(1), "1.00    ");
    EXPECT_EQ(db_ptr(attached(7, 1))[0], kCutRow);
    const Forces force(db_ptr(attached(7, 2)));
    EXPECT_EQ(force.kind(), kForcesRow);
    EXPECT_EQ(trimmed(force.value(2)), "3");
    EXPECT_EQ(db_ptr(attached(1, 1))[0], kMassRow);

    // The limit stop along Y reads its axis as three cosines.
    const Support stop(db_ptr(attached(4, 0)));
    EXPECT_EQ(stop.type(), kLimitStop);
    EXPECT_EQ(stop.direction(), 4);
    EXPECT_EQ(trimmed(stop.value(0)), "5");
    EXPECT_EQ(trimmed(stop.cosine(0)) + trimmed(stop.cosine(1)) + trimmed(stop.cosine(2)), "010");
    const Support oneway(db_ptr(attached(4, 1)));
    EXPECT_EQ(oneway.direction(), 5);
    EXPECT_EQ(trimmed(SubRow(db_ptr(oneway.detail_row())).value(0)), "0.1");

    const Weight w(db_ptr(attached(3, 0)));
    EXPECT_EQ(trimmed(w.bend_position()), "Mid");
    EXPECT_EQ(trimmed(w.weight()), "500");

    recount();
    EXPECT_EQ(get_i16(model().global, gcr::kSupportCount), 5);
    EXPECT_EQ(get_i16(model().global, gcr::kWeightCount), 1);
    EXPECT_EQ(get_i16(model().global, gcr::kMassCount), 1);

    EXPECT_EQ(texts(BoxKind::Error), (std::vector<std::string>{
                                         msg(15005) + " 20",
                                         msg(15006) + " 99",
                                         msg(15007) + " 27: BOGUS     1",
                                     }));
    // The cursor ends where the last element went.
    EXPECT_EQ(current_line(), 1);
}

TEST_F(TnfImport, UnitSiConvertsLibraryDimensionsToMillimetres) {
    struct Case {
        const char* unit;
        const char* outside;
        const char* wall;
        int units;
    };
    const Case cases[] = {
        {"UNIT si\n", "168.275", "7.112", kUnitsSI},
        {"UNIT English\n", "6.625", "0.280", kUnitsEnglish},
        {"", "6.625", "0.280", kUnitsEnglish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        SetUp();
        import(std::string(c.unit) + "PIPE P6 6 40\nPIPE P1 1.5 STD\nPIPE PX 7 40 1 2\nPIPE PN 6 * 3 4\n");
        EXPECT_EQ(get_i16(model().global, gcr::kUnits), c.units);
        const PipeSection p(db_ptr(find_named(gcr::kPipeSectionHead, "P6 ")));
        EXPECT_EQ(trimmed(p.outside_diameter()), c.outside);
        EXPECT_EQ(trimmed(p.wall_thickness()), c.wall);
        // No library entry for the size: no diameter, the wall as read.
        const PipeSection x(db_ptr(find_named(gcr::kPipeSectionHead, "PX ")));
        EXPECT_EQ(trimmed(x.outside_diameter()), c.units == kUnitsSI ? "0.000" : "");
        EXPECT_EQ(trimmed(x.wall_thickness()), "2");
        // Without a schedule the section keeps its own values.
        const PipeSection n(db_ptr(find_named(gcr::kPipeSectionHead, "PN ")));
        EXPECT_FALSE(n.flags() & kPipeSectionFromLibrary);
        EXPECT_EQ(trimmed(n.outside_diameter()), "3");
        TearDown();
    }
}

TEST_F(TnfImport, KeywordTablesOfTheElementRecords) {
    struct Case {
        const char* record;
        int kind;
        int type;  // support direction, flange type or tee type
        const char* value;
    };
    const Case cases[] = {
        {"FLANGE 1 * Screwed 150 10 20", kFlangeRow, 5, "20"},
        {"FLANGE 1 * * 150", kFlangeRow, 1, ""},
        {"FLANGE 1 * lapjoint", kFlangeRow, 4, ""},
        {"TEE 1 Branch 5 6", kTeeRow, -1, "5"},
        {"TEE 1 reinforced 5 6", kTeeRow, 2, "5"},
        {"TEE 1 Extruded 5 6", kTeeRow, 4, ""},
        {"TEE 1 Unreinforced 5", kTeeRow, 3, ""},
        {"ONEWAY 1 * -x", kSupportRow, 2, ""},
        {"ONEWAY 1 * up", kSupportRow, 4, ""},
        {"VALVE 1 12345 2 3", kValveRow, 0, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        SetUp();
        import(std::string("FROM 1 0 0 0\n") + c.record + "\n");
        const int n = attached(1, 0);
        ASSERT_NE(n, 0);
        EXPECT_EQ(db_ptr(n)[0], c.kind);
        std::string value;
        if (c.kind == kFlangeRow) {
            EXPECT_EQ(Flange(db_ptr(n)).type(), c.type);
            value = Flange(db_ptr(n)).value(2);
        } else if (c.kind == kTeeRow) {
            EXPECT_EQ(Tee(db_ptr(n)).type(), c.type);
            value = Tee(db_ptr(n)).value(0);
        } else if (c.kind == kSupportRow) {
            EXPECT_EQ(Support(db_ptr(n)).direction(), c.type);
        } else {
            EXPECT_EQ(Valve(db_ptr(n)).short_value(), "1234 ");
            value = Valve(db_ptr(n)).value(0);
        }
        EXPECT_EQ(trimmed(value), c.value);
        // Records without a position field sit at Near.
        EXPECT_EQ(trimmed(AttachedRow(db_ptr(n)).bend_position()), "");
        TearDown();
    }
}

TEST_F(TnfImport, ListingScrollsToEachElementsLine) {
    // Thirty points; the elements go to lines 30, 2 and 20 in turn.
    std::string text = "FROM 1 0 0 0\n";
    for (int i = 2; i <= 30; ++i) text += "TO " + std::to_string(i) + " 1\n";
    text += "GUIDE 30\nGUIDE 2\nGUIDE 20\n";
    struct Case {
        int rows;   // listing rows
        int first;  // first line shown at the end
    };
    // With six listing rows or fewer the current line itself comes first.
    const Case cases[] = {{19, 7}, {10, 16}, {6, 20}, {4, 20}, {0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        SetUp();
        settings().l_tot = c.rows;
        import(text);
        EXPECT_EQ(current_line(), 20);
        EXPECT_EQ(first_line_shown(), c.first);
        TearDown();
    }
}

TEST_F(TnfImport, ListingStopsScrollingAtTheLastLine) {
    // An element on the last line of the longest model: the listing shows
    // that line on its last row, not above it, even with no screen painted.
    std::string text = "FROM 1 0 0 0\n";
    for (int i = 2; i <= kLineLimit; ++i) text += "TO " + std::to_string(i) + " 1\n";
    text += "GUIDE " + std::to_string(kLineLimit) + "\n";
    settings().l_tot = 19;
    import(text);
    EXPECT_EQ(current_line(), kLineLimit);
    EXPECT_EQ(first_line_shown(), kLineLimit - 19 + 2);
}

TEST_F(TnfImport, FileThatCannotBeOpenedLeavesTheModelAlone) {
    import(kSmall);
    boxes.clear();
    const std::vector<uint8_t> before(model().global, model().global + kGlobalRecordSize);
    tnf_import("missing");
    EXPECT_EQ(texts(BoxKind::Error), std::vector<std::string>{msg(15000) + " missing.tnf"});
    EXPECT_EQ(line_count(), 7);
    EXPECT_EQ(std::vector<uint8_t>(model().global, model().global + kGlobalRecordSize), before);
    EXPECT_EQ(trimmed(model_name()), "small");
}

TEST_F(TnfImport, PassTraceSwitchesShowEveryLineOfTheirPass) {
    setdebug("tnfpass2");
    import("TITLE x\nFROM 1\n");
    EXPECT_EQ(texts(BoxKind::Note), (std::vector<std::string>{"TNF2 TITLE x", "TNF2 FROM 1"}));
}

}  // namespace
}  // namespace ravo
