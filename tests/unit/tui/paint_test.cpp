// The model listing: one row per line kind in both listing modes, the
// attached-row labels, the pipe-support markup, and the whole repaint.

#include <string>
#include <vector>

#include "listing_fixture.h"

namespace ravo::test {
namespace {

constexpr uint8_t kWriting = 0x1E;

class PaintTest : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        put_i16(model().screen, scr::kFirstShown, 1);
    }

    static int property(int kind, const char* name) {
        const int n = listed_row(kind);
        PropertyRow(db_ptr(n)).set_name(name);
        return n;
    }
    static int support(int type) {
        const int n = listed_row(kSupportRow);
        Support(db_ptr(n)).set_type(type);
        return n;
    }

    // Line 1: a FROM point with its properties given and three attachments;
    // line 2: a comment; line 3: a bend point; line 4: an empty line; line
    // 5: a TO point whose properties carry on from line 1 (not given here).
    void build_model() {
        const int pipe = property(kPipeSectionRow, "P1");
        const int material = property(kMaterialRow, "M1");
        const int load = property(kLoadSetRow, "L1");

        add_point(kPointLine, 'F', "A1");
        LineRow a1 = line_view(1);
        a1.set_offset_text(0, "10");
        a1.set_offset_text(1, "0");
        a1.set_offset_text(2, "-5.5");
        a1.set_coord(0, 10.0f);
        a1.set_coord(1, -2.5f);
        a1.set_coord(2, 0.0f);
        a1.set_pipe_section(pipe);
        a1.set_material(material);
        a1.set_load_set(load);
        a1.set_flags(kLineHasPipeSection | kLineHasMaterial | kLineHasLoadSet);
        a1.set_attached(0, listed_row(kAnchorRow));
        a1.set_attached(1, support(kSpring));
        a1.set_attached(2, listed_row(kWeightRow));

        const int comment = new_row(kCommentLine);
        db_ptr(comment)[4] = '*';
        CommentLineRow(db_ptr(comment)).set_comment("hello world");
        append_line(comment);

        add_point(kBendPointLine, ' ', "B1");
        BendPointLineRow b1(db_ptr(line_row(3)));
        for (int axis = 0; axis < 3; ++axis) {
            b1.set_offset_text(axis, axis == 1 ? "3" : "0");
            b1.set_coord(axis, static_cast<float>(axis + 1));
        }
        const int radius = new_row(kBendRadiusRow);
        BendRadius(db_ptr(radius)).set_radius_text("long");
        b1.set_radius_row(radius);

        append_line(0);

        add_point(kPointLine, ' ', "A2");
        LineRow a2 = line_view(5);
        a2.set_offset_text(0, "1");
        a2.set_pipe_section(pipe);
    }

    static void coordinates(bool on) { put_i16(model().screen, scr::kListingMode, on ? 1 : 0); }
    static int screen_row(int line) { return settings().l_beg + line - 1; }
};

TEST_F(PaintTest, EachLineKindInBothListingModes) {
    build_model();
    struct Case {
        int line;
        const char* offsets;
        const char* coordinates;
    };
    const Case cases[] = {
        {1, "1  |F|A1   |10      |0       |-5.5    |        |P1 |M1 |L1 |Anchor|Suport|Weight",
         "1  |F|A1   |10      |0       |-5.5    |        |    10.000|    -2.500|     0.000"},
        {2, "2  |*|hello world", "2  |*|hello world"},
        {3, "3  | |B1   |0       |3       |0       |long    |   |   |   |      |      |",
         "3  | |B1   |0       |3       |0       |long    |     1.000|     2.000|     3.000"},
        {4, "4  | |     |        |        |        |        |   |   |   |      |      |",
         "4  | |     |        |        |        |        |          |          |"},
        {5, "5  | |A2   |1       |        |        |        |   |   |   |      |      |",
         "5  | |A2   |1       |        |        |        |     0.000|     0.000|     0.000"},
    };
    wsetattr(3, kWriting);
    for (bool coords : {false, true}) {
        coordinates(coords);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "line " << c.line << (coords ? " coordinates" : " offsets"));
            paint_row(c.line);
            EXPECT_EQ(row_text(screen_row(c.line)), coords ? c.coordinates : c.offsets);
            for (int column = 0; column < 80; ++column) ASSERT_EQ(attr_at(screen_row(c.line), column), kWriting);
        }
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PaintTest, HighlightedRowUsesTheReversedWorkAttributeAndRestoresIt) {
    build_model();
    set_work_attr(0x1E);
    wsetattr(3, 0x05);
    paint_row_highlighted(1);
    EXPECT_EQ(writing_attr(), 0x05);
    for (int column = 0; column < 80; ++column)
        ASSERT_EQ(attr_at(screen_row(1), column), attr_reverse(0x1E)) << column;
}

TEST_F(PaintTest, AttachedRowLabels) {
    struct Case {
        int kind;
        const char* label;
    };
    const Case cases[] = {
        {kAnchorRow, "Anchor"}, {kSupportRow, "Suport"},      {kSifRow, "S.I.F."},
        {kWeightRow, "Weight"}, {kForcesRow, "Forces"},       {kMassRow, "Mass  "},
        {kCutRow, "Cut   "},    {kValveRow, "Valve "},        {kFlangeRow, "Flange"},
        {kReducerRow, "Reducr"}, {kBellowRow, "Bellow"},      {kTeeRow, "Tee   "},
        {kPipeSupportRow, "P.Supp"}, {kTimeHistoryRow, "Histry"}, {kFrequencyRow, "Freqcy"},
        {kSpectrumRow, "Spectr"}, {kMaterialRow, ""},         {kBendNodeRow, ""},
    };
    for (const Case& c : cases) {
        const int n = new_row(c.kind);
        std::string label = "junk";
        EXPECT_EQ(row_label(n, label), c.kind);
        EXPECT_EQ(label, c.label) << "kind " << c.kind;
    }
}

TEST_F(PaintTest, SupportTypeOptionNamesEachSubType) {
    const char* names[] = {"Rigid ", "Spring", "Const.", "Hanger", "Snubbr", "Guide ",
                           "LneStp", "Rotat.", "Inclin", "Oneway", "Limit "};
    std::string label;
    row_label(support(kRigid), label);
    EXPECT_EQ(label, "Suport");  // without the option

    settings().support_type = true;
    for (int type = kRigid; type <= kLimitStop; ++type) {
        row_label(support(type), label);
        EXPECT_EQ(label, names[type - 1]) << "type " << type;
    }
    for (int type : {0, 12, 200}) {
        row_label(support(type), label);
        EXPECT_EQ(label, "Suport") << "type " << type;
    }

    build_model();
    paint_row(1);
    EXPECT_EQ(text_at(screen_row(1), 67, 6), "Spring");
}

TEST_F(PaintTest, PipeSupportIsMarkedUpUnlessItsStyleBitIsSetOrTheRowIsHighlighted) {
    add_point(kPointLine, 'F', "A1");
    const int marked = listed_row(kPipeSupportRow);
    const int plain = listed_row(kPipeSupportRow);
    ListedRow(db_ptr(plain)).set_flags(kPipeSupportStyle);
    line_view(1).set_attached(0, marked);
    line_view(1).set_attached(2, plain);
    const int row = screen_row(1);

    wsetattr(3, kWriting);
    paint_row(1);
    EXPECT_EQ(text_at(row, 60, 6), "P.Supp");
    EXPECT_EQ(text_at(row, 74, 6), "P.Supp");
    for (int column = 60; column < 66; ++column) EXPECT_EQ(attr_at(row, column), kWriting + 8) << column;
    for (int column = 74; column < 80; ++column) EXPECT_EQ(attr_at(row, column), kWriting) << column;

    paint_row_highlighted(1);
    const uint8_t reversed = attr_reverse(screen_layout().work);
    EXPECT_EQ(text_at(row, 60, 6), "P.Supp");
    for (int column = 60; column < 66; ++column) EXPECT_EQ(attr_at(row, column), reversed) << column;
}

TEST_F(PaintTest, OnlyLinesBetweenTheFirstAndLastListingRowsAreDrawn) {
    for (int i = 0; i < 30; ++i) add_point(kPointLine, ' ', "P");
    put_i16(model().screen, scr::kFirstShown, 5);
    const std::vector<uint8_t> before(video_page(), video_page() + kPageBytes);

    paint_row(4);   // scrolled above the top line
    paint_row(24);  // one past the last listing row
    EXPECT_EQ(std::vector<uint8_t>(video_page(), video_page() + kPageBytes), before);

    paint_row(5);
    paint_row(23);
    EXPECT_EQ(text_at(settings().l_beg, 0, 9), "5  | |P  ");
    EXPECT_EQ(text_at(settings().l_end, 0, 9), "23 | |P  ");
}

TEST_F(PaintTest, DamagedRowsAreReportedAndTheRestOfTheRowDrawn) {
    add_point(kPointLine, 'F', "A1");
    line_view(1).set_attached(0, new_row(kMaterialRow));  // a kind without a label
    line_view(1).set_attached(1, listed_row(kCutRow));
    append_line(0);
    put_i16(model().screen, scr::line_entry(2), -3);

    paint_row(1);
    EXPECT_EQ(text_at(screen_row(1), 60, 13), "      |Cut   ");
    paint_row(2);
    EXPECT_EQ(row_text(screen_row(2)), "2  | |     |        |        |        |        |   |   |   |      |      |");

    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].module, "paint");
    EXPECT_EQ(boxes.boxes[0].number, 238);
    EXPECT_EQ(boxes.boxes[1].module, "paint");
    EXPECT_EQ(boxes.boxes[1].number, 149);
}

// Row numbers stored in a line (its properties, a bend's radius row) that
// name no row of theirs show as blank fields, as lines without them do.
TEST_F(PaintTest, StoredNumbersThatNameNoRowShowBlank) {
    const int bad_numbers[] = {999, -4, 0};
    add_point(kPointLine, 'F', "A1");
    add_point(kBendPointLine, ' ', "B1");
    const uint8_t all = kLineHasPipeSection | kLineHasMaterial | kLineHasLoadSet;
    for (int bad : bad_numbers) {
        SCOPED_TRACE(bad);
        LineRow a1 = line_view(1);
        a1.set_flags(all);
        a1.set_pipe_section(bad);
        a1.set_material(bad);
        a1.set_load_set(bad);
        BendPointLineRow(db_ptr(line_row(2))).set_radius_row(bad);
        paint_row(1);
        paint_row(2);
        const std::string damaged[] = {row_text(screen_row(1)), row_text(screen_row(2))};
        EXPECT_TRUE(boxes.empty());

        a1.set_flags(0);
        BendPointLineRow(db_ptr(line_row(2))).set_radius_row(new_row(kBendRadiusRow));
        paint_row(1);
        paint_row(2);
        EXPECT_EQ(damaged[0], row_text(screen_row(1)));
        EXPECT_EQ(damaged[1], row_text(screen_row(2)));
    }
}

// ---- the whole listing ----------------------------------------------------------

TEST_F(PaintTest, RepaintDrawsHeaderRowsAndBorder) {
    build_model();
    set_work_attr(0x1E);
    scr_puts(0, 0, "left over", 0x07);
    repaint_listing(3, 4);

    EXPECT_EQ(row_text(0), "");
    EXPECT_EQ(text_at(3, 0, 80),
              "No |L|Name |   X    |   Y    |   Z    | Radius |Pip|Mat|Lod|Attch1|Attch2|Attch3");
    for (int column = 0; column < 80; ++column) ASSERT_EQ(attr_at(3, column), screen_layout().work_highlight);
    EXPECT_EQ(writing_attr(), 0x1E);

    const Settings& s = settings();
    for (int line = 1; line <= s.l_end - s.l_beg + 1; ++line) {
        const bool lit = line == 3 || line == 4;
        EXPECT_EQ(text_at(screen_row(line), 0, 3), (std::to_string(line) + "   ").substr(0, 3));
        EXPECT_EQ(attr_at(screen_row(line), 10), lit ? attr_reverse(0x1E) : 0x1E) << line;
    }
    for (int column = 0; column < 80; ++column) {
        ASSERT_EQ(ch_at(s.l_end + 1, column), 223);
        ASSERT_EQ(attr_at(s.l_end + 1, column), 0x1E);
    }

    coordinates(true);
    repaint_listing(1, 0);
    EXPECT_EQ(text_at(3, 0, 80),
              "No |L|Name |   X    |   Y    |   Z    | Radius |  X coord |  Y coord |  Z coord ");
    for (int line = 1; line <= 5; ++line) EXPECT_EQ(attr_at(screen_row(line), 10), 0x1E) << line;
}

TEST_F(PaintTest, RepaintKeepsTheFirstLineShownWithinTheLineLimit) {
    struct Case {
        int stored, first;
    };
    const Case cases[] = {{0, 1}, {-7, 1}, {40, 40}, {982, 982}, {995, 982}};
    for (const Case& c : cases) {
        put_i16(model().screen, scr::kFirstShown, c.stored);
        repaint_listing(1, 0);
        EXPECT_EQ(get_i16(model().screen, scr::kFirstShown), c.first) << c.stored;
        EXPECT_EQ(text_at(settings().l_beg, 0, 4), (std::to_string(c.first) + "   ").substr(0, 3) + "|");
    }
}

TEST_F(PaintTest, RepaintFollowsTheListingRowSettings) {
    settings().l_beg = 6;
    settings().l_end = 10;
    repaint_listing(1, 0);
    EXPECT_EQ(text_at(6, 0, 3), "1  ");
    EXPECT_EQ(text_at(10, 0, 3), "5  ");
    EXPECT_EQ(ch_at(11, 0), 223);
    EXPECT_EQ(row_text(12), "");
}

}  // namespace
}  // namespace ravo::test
