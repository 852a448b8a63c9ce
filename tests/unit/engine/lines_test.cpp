// Typing listing lines: rows, coordinates, repeated point names, the
// following lines, empty lines, the cursor and the naming of points.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "fake_display.h"
#include "engine_fixture.h"
#include "platform/display.h"

namespace ravo {
namespace {

using test::EngineTest;
using test::expect_near;
using test::Typed;

TEST_F(EngineTest, OffsetsAddUpAndAbsoluteModeTakesTextsAsTheyAre) {
    struct Case {
        int mode;
        vec3 expected[4];
    };
    const Case cases[] = {
        {0, {{1, 2, 3}, {11.5, 2, 3}, {11.5, 7, 3}, {11.5, 7, 0.5}}},
        {1, {{1, 2, 3}, {10.5, 0, 0}, {0, 5, 0}, {0, 0, -2.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        start_again();
        set_coordinate_mode(c.mode);
        type_lines({
            {.letter = "F", .name = "10", .x = "1", .y = "2", .z = "3"},
            {.name = "20", .x = "10'6\""},
            {.name = "30", .y = "5"},
            {.name = "40", .z = "-2.5"},
        });
        for (int line = 1; line <= 4; ++line) expect_near(point(line), c.expected[line - 1]);
        EXPECT_EQ(line_count(), 4);
        EXPECT_EQ(current_line(), 5);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(EngineTest, NewLinesCarryOnThePropertiesOfThePointAbove) {
    const int pipe = pipe_section("P1", "6");
    const int material = property_row(kMaterialRow, "M1");
    const int load = property_row(kLoadSetRow, "L1");
    type({.letter = "F", .name = "10"});
    LineRow first = row(1);
    first.set_pipe_section(pipe);
    first.set_material(material);
    first.set_load_set(load);
    first.set_flags(kLineHasPipeSection | kLineHasMaterial | kLineHasLoadSet);
    type({.letter = "C"});  // a comment line
    set_current_line(2);
    cell(kColumnComment, "a note");
    set_current_line(3);
    type({.name = "15"});  // commented out below
    row(3).set_pipe_section(0);
    edit(3, kColumnLetter, "C");
    set_current_line(4);
    type({.name = "20", .x = "5"});

    const LineRow to = row(4);
    EXPECT_EQ(to.kind(), kPointLine);
    EXPECT_EQ(to.line_number(), 4);
    EXPECT_EQ(to.pipe_section(), pipe);
    EXPECT_EQ(to.material(), material);
    EXPECT_EQ(to.load_set(), load);
    EXPECT_EQ(to.flags(), 0);
    EXPECT_EQ(to.letter(), ' ');

    const CommentLineRow comment(line_ptr(2));
    EXPECT_EQ(comment.kind(), kCommentLine);
    EXPECT_EQ(comment.comment(), "a note");

    // A letter other than C on a comment line makes it a new point line.
    edit(2, kColumnLetter, "F");
    EXPECT_EQ(row(2).kind(), kPointLine);
    EXPECT_EQ(row(2).letter(), 'F');
    EXPECT_EQ(row(2).point_name().find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(row(2).pipe_section(), pipe);
}

TEST_F(EngineTest, RepeatedNameTakesTheEarlierPointAndFollowsIt) {
    type_lines({
        {.letter = "F", .name = "10", .x = "0", .y = "0", .z = "0"},
        {.name = "20", .x = "10"},
        {.name = "30", .y = "5"},
        {.name = "10"},
    });
    expect_near(point(4), {0, 0, 0});
    EXPECT_EQ(row(4).offset_text(0), "-10.000 ");
    EXPECT_EQ(row(4).offset_text(1), "-5.000  ");
    EXPECT_EQ(row(4).offset_text(2), "0.000   ");
    EXPECT_EQ(point_row(1).next_same(), 4);
    EXPECT_EQ(point_row(4).prev_same(), 1);
    EXPECT_TRUE(boxes.empty());

    // Moving the first point 10 moves the second, and its offsets follow.
    edit(1, kColumnX, "2");
    expect_near(point(2), {12, 0, 0});
    expect_near(point(4), {2, 0, 0});
    EXPECT_EQ(row(4).offset_text(0), "-10.000 ");
    EXPECT_EQ(row(4).offset_text(1), "-5.000  ");

    // A longer pipe before it stretches its offsets, not its point.
    edit(2, kColumnX, "20");
    expect_near(point(4), {2, 0, 0});
    EXPECT_EQ(row(4).offset_text(0), "-20.000 ");
}

TEST_F(EngineTest, SameNameChainsLinkInOrderAndLetGoOnRename) {
    type_lines({
        {.letter = "F", .name = "A", .x = "0"},
        {.name = "B", .x = "10"},
        {.letter = "F", .name = "A"},
        {.name = "A"},
        {.name = "D", .y = "5"},
    });
    // Line 4 is named like line 3 just above it (not a FROM line).
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{msg_text(17100)});
    EXPECT_EQ(point_row(1).next_same(), 3);
    EXPECT_EQ(point_row(3).prev_same(), 1);
    EXPECT_EQ(point_row(3).next_same(), 4);
    EXPECT_EQ(point_row(4).prev_same(), 3);

    // Renaming the middle line takes it out; its neighbours join up.
    boxes.clear();
    edit(3, kColumnName, "C");
    EXPECT_EQ(point_row(3).prev_same(), 0);
    EXPECT_EQ(point_row(3).next_same(), 0);
    EXPECT_EQ(point_row(1).next_same(), 4);
    EXPECT_EQ(point_row(4).prev_same(), 1);

    // Naming a line like the one after it links it forward.
    edit(4, kColumnName, "D");
    EXPECT_EQ(point_row(1).next_same(), 0);
    EXPECT_EQ(point_row(4).prev_same(), 0);
    EXPECT_EQ(point_row(4).next_same(), 5);
    EXPECT_EQ(point_row(5).prev_same(), 4);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{msg_text(17101)});
    // The later line now names the same point and takes it.
    expect_near(point(5), point(4));
    EXPECT_EQ(row(5).offset_text(1), "0.000   ");
}

TEST_F(EngineTest, RepeatedNameWarnsOnlyOnAContinuingLine) {
    struct Case {
        const char* letter;
        bool warned;
    };
    for (const Case c : {Case{nullptr, true}, Case{"F", false}}) {
        SCOPED_TRACE(c.warned);
        start_again();
        type_lines({{.letter = "F", .name = "10"}, {.name = "20", .x = "10"}});
        type({.letter = c.letter, .name = "20"});
        EXPECT_EQ(boxes.texts(), c.warned ? std::vector<std::string>{msg_text(17100)}
                                          : std::vector<std::string>{});
    }
}

TEST_F(EngineTest, ChangingAnOffsetMovesTheFollowingPointsAndBends) {
    // A zigzag run of ten points with a bend of one foot at every corner.
    type({.letter = "F", .name = "1", .x = "0", .y = "0", .z = "0"});
    for (int line = 2; line <= 10; ++line) {
        const std::string name = std::to_string(line);
        const bool along_x = line % 2 == 0;
        type({.name = name.c_str(),
              .x = along_x ? "10" : nullptr,
              .y = along_x ? nullptr : "10",
              .radius = line < 10 ? "12" : nullptr});
    }
    vec3 before[11], near_before[11];
    for (int line = 1; line <= 10; ++line) before[line] = point(line);
    for (int line = 2; line <= 9; ++line) {
        ASSERT_TRUE(row(line).flags() & kLineBendComputed) << line;
        near_before[line] = node(bend_row(line).near_node());
    }
    expect_near(near_before[2], {9, 0, 0});

    edit(3, kColumnX, "5");
    for (int line = 3; line <= 10; ++line) {
        SCOPED_TRACE(line);
        expect_near(point(line), {before[line].x + 5, before[line].y, 0});
    }
    for (int line = 4; line <= 9; ++line) {
        SCOPED_TRACE(line);
        expect_near(node(bend_row(line).near_node()),
                    {near_before[line].x + 5, near_before[line].y, 0});
    }
    // The bend at 2 now turns by 63.4 degrees: tangent length cot(58.28) = 0.618034.
    expect_near(node(bend_row(2).near_node()), {9.381966f, 0, 0});
    expect_near(node(bend_row(2).far_node()), {10.276393f, 0.552786f, 0});
    expect_near(centre(2), {9.381966f, 1, 0});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EngineTest, CommentingOutAPointJoinsItsNeighbours) {
    type_lines({
        {.letter = "F", .name = "10", .x = "0"},
        {.name = "20", .x = "10"},
        {.name = "30", .x = "10"},
    });
    edit(2, kColumnLetter, "C");
    expect_near(point(2), {0, 0, 0});
    expect_near(point(3), {10, 0, 0});
    edit(2, kColumnLetter, " ");
    expect_near(point(3), {20, 0, 0});
}

TEST_F(EngineTest, SettlingRemovesALineThatHoldsNothing) {
    struct Case {
        Typed line;
        bool removed;
    };
    const Case cases[] = {
        {{.name = ".5"}, true},
        {{.letter = " "}, true},
        {{.name = ".5", .x = "1"}, false},
        {{.name = "P"}, false},
        {{.letter = "C", .name = ".5"}, false},  // a comment line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        start_again();
        type_lines({{.letter = "F", .name = "10"}, {.name = "20", .x = "1"}});
        set_current_line(4);  // line 3 stays empty
        redrawn.clear();
        type(c.line);
        EXPECT_EQ(line_row(4) == 0, c.removed);
        EXPECT_EQ(line_count(), c.removed ? 2 : 4);
        EXPECT_EQ(redrawn, std::vector<int>{4});
    }
}

TEST_F(EngineTest, BendRadiusCellMakesABendAndABlankOneStraightensIt) {
    type_lines({{.letter = "F", .name = "10"}, {.name = "20", .x = "10", .radius = "12"}});
    const int owner = line_row(2);
    const BendPointLineRow bend = bend_row(2);
    ASSERT_EQ(bend.kind(), kBendPointLine);
    const int rows[3] = {bend.near_node(), bend.far_node(), bend.radius_row()};
    EXPECT_EQ(BendNode(db_ptr(rows[0])).position(), kNodeNear);
    EXPECT_EQ(BendNode(db_ptr(rows[1])).position(), kNodeFar);
    for (int n : rows) EXPECT_EQ(BendNode(db_ptr(n)).line_row(), owner);
    EXPECT_EQ(BendRadius(db_ptr(rows[2])).radius_text(), "12");

    edit(2, kColumnRadius, "        ");
    EXPECT_EQ(row(2).kind(), kPointLine);
    EXPECT_EQ(point_row(2).prev_same(), 0);
    EXPECT_EQ(point_row(2).next_same(), 0);
    for (int n : rows) EXPECT_EQ(db_ptr(n)[0], kFreeRow);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EngineTest, ALinkedLineLeavesItsChainWhenItBecomesABendOrIsRemoved) {
    type_lines({
        {.letter = "F", .name = "10", .x = "0"},
        {.name = "20", .x = "10"},
        {.name = "10"},
        {.name = "30", .y = "5"},
        {.name = "10"},
    });
    ASSERT_EQ(point_row(1).next_same(), 3);
    ASSERT_EQ(point_row(3).next_same(), 5);
    // The bend rows take the words of the links: the chain closes over it.
    edit(3, kColumnRadius, "12");
    EXPECT_EQ(point_row(1).next_same(), 5);
    EXPECT_EQ(point_row(5).prev_same(), 1);
    // A line emptied cell by cell is removed: nothing may link to it any more.
    set_current_line(1);
    cell(kColumnLetter, " ");
    cell(kColumnName, "");
    cell(kColumnX, "");
    settle_line();
    EXPECT_EQ(line_row(1), 0);
    EXPECT_EQ(point_row(5).prev_same(), 0);
}

TEST_F(EngineTest, ACellBeyondTheLastColumnIsRefused) {
    set_current_column(13);
    store_cell("x");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].module, "wh_save");
    EXPECT_EQ(line_count(), 0);
    EXPECT_EQ(block_count(), 0);
}

TEST_F(EngineTest, CursorDownScrollsAndStopsAtTheLineLimit) {
    struct Case {
        int line, first;
        int expected_line, expected_first, redraws, beeps;
    };
    const Case cases[] = {
        {1, 1, 2, 1, 0, 0},         {18, 1, 19, 1, 0, 0},       {19, 1, 20, 2, 1, 0},
        {998, 980, 999, 981, 1, 0}, {999, 981, 999, 981, 0, 1},
    };
    test::FakeInput input;
    test::open_fake_display(input);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        input.beeps = 0;
        listing_redraws = 0;
        set_current_line(c.line);
        put_i16(model().screen, scr::kFirstShown, c.first);
        cursor_down();
        EXPECT_EQ(current_line(), c.expected_line);
        EXPECT_EQ(first_line_shown(), c.expected_first);
        EXPECT_EQ(listing_redraws, c.redraws);
        EXPECT_EQ(input.beeps, c.beeps);
    }
    display_close();
}

TEST_F(EngineTest, UnnamedPointsAreNamedAfterTheirLines) {
    type_lines({
        {.letter = "F", .name = "10"},
        {.name = ".3", .x = "1"},
        {.name = ".7", .x = "3"},
        {.letter = "X", .name = "", .x = "2"},
    });
    edit(3, kColumnLetter, "C");
    redrawn.clear();
    name_points();
    EXPECT_EQ(row(1).point_name(), "10");
    EXPECT_EQ(row(2).point_name(), ".2   ");
    EXPECT_EQ(row(3).point_name(), ".7");  // commented out: no point
    EXPECT_EQ(row(4).point_name(), ".4   ");
    EXPECT_EQ(redrawn, (std::vector<int>{2, 4}));
}

// Which earlier line a repeated name takes its point from: the nearest one
// of that name, whatever its case and trailing blanks, never a comment's
// text, a name the line no longer has, or a line of the model before.
TEST_F(EngineTest, ARepeatedNameFindsTheNearestEarlierLineOfThatName) {
    struct Case {
        const char* what;
        std::function<void()> build;  // lines 1 to 3; line 4 is then named "AB"
        int linked;                   // the line that line 4 follows, 0 none
    } cases[] = {
        {"case and trailing blanks do not count",
         [] { type_lines({{.letter = "F", .name = "ab  ", .x = "1"}, {.name = "x"}, {.name = "y"}}); }, 1},
        {"the nearest of several",
         [] { type_lines({{.letter = "F", .name = "AB", .x = "1"}, {.name = "Ab", .x = "2"}, {.name = "y"}}); }, 2},
        {"a comment's text is no name",
         [] {
             type_lines({{.letter = "F", .name = "z"}, {.letter = "C"}, {.name = "y"}});
             edit(2, kColumnComment, "AB");
         },
         0},
        {"a renamed line no longer has the name",
         [] {
             type_lines({{.letter = "F", .name = "AB"}, {.name = "x"}, {.name = "y"}});
             edit(1, kColumnName, "CD");
         },
         0},
        {"a name an importer wrote into the row counts once its cell is finished",
         [] {
             type_lines({{.letter = "F", .name = "x"}, {.name = "y"}, {.name = "z"}});
             row(2).set_point_name("AB");
             set_current_line(2);
             set_current_column(kColumnName);
             finish_cell();
         },
         2},
        {"a model read from its file is found as read",
         [] {
             type_lines({{.letter = "F", .name = "x"}, {.name = "AB"}, {.name = "y"}});
             db_save("SAVED", false);
             db_new("TEST");
             set_current_line(1);
             type_lines({{.letter = "F", .name = "x"}, {.name = "y"}, {.name = "z"}});
             ASSERT_EQ(db_open("SAVED"), 0);
         },
         2},
        {"the model before is forgotten",
         [] {
             type_lines({{.letter = "F", .name = "AB"}, {.name = "x"}, {.name = "y"}});
             db_new("OTHER");
             set_current_line(1);
             type_lines({{.letter = "F", .name = "x"}, {.name = "y"}, {.name = "z"}});
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db_new("TEST");
        set_current_line(1);
        c.build();
        set_current_line(4);
        type({.name = "AB"});
        EXPECT_EQ(point_row(4).prev_same(), c.linked);
        if (c.linked) {
            EXPECT_EQ(point_row(c.linked).next_same(), 4);
        }
    }
}

// And a later line of the name follows a newly named one.
TEST_F(EngineTest, ANewlyNamedLineIsFollowedByTheFirstLaterLineOfItsName) {
    type_lines({{.letter = "F", .name = "A"}, {.name = "B"}, {.name = "c"}, {.name = "C "}, {.name = "D"}});
    EXPECT_EQ(point_row(3).next_same(), 4);
    edit(2, kColumnName, "C");
    EXPECT_EQ(point_row(2).next_same(), 3) << "the first later one, not the last";
    EXPECT_EQ(point_row(3).prev_same(), 2);
}

}  // namespace
}  // namespace ravo
