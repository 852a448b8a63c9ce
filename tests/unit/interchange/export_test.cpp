// Export of a model built in memory: the exact records, the property
// records written once, the numbered keywords, and the refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "interchange/tnfout.h"
#include "tnf_fixture.h"

namespace ravo {
namespace {

using test::crlf;
using test::read_text;

class TnfExport : public test::TnfTest {
protected:
    static int new_row(int kind) {
        const int n = db_next();
        db_ptr(n)[0] = static_cast<uint8_t>(kind);
        return n;
    }
    static void put_line(int line, int n) {
        put_i16(model().screen, scr::line_entry(line), n);
        if (line_count() < line) put_i16(model().screen, scr::kLineCount, line);
    }
    static int named(int kind, const char* name) {
        const int n = new_row(kind);
        PropertyRow(db_ptr(n)).set_name(name);
        add_named(list_head(n), n);
        return n;
    }
    static int sub_row(int kind) { return new_row(kind); }
    static LineRow point(int line, int kind, char letter, const char* name,
                         std::initializer_list<const char*> xyz) {
        const int n = new_row(kind);
        LineRow row(db_ptr(n));
        row.set_line_number(line);
        row.set_letter(letter);
        row.set_point_name(name);
        int axis = 0;
        for (const char* t : xyz) row.set_offset_text(axis++, t);
        for (; axis < 3; ++axis) row.set_offset_text(axis, "");
        put_line(line, n);
        return row;
    }
    static void give(LineRow row, int pipe, int material, int load) {
        int flags = 0;
        if (pipe) row.set_pipe_section(pipe), flags |= kLineHasPipeSection;
        if (material) row.set_material(material), flags |= kLineHasMaterial;
        if (load) row.set_load_set(load), flags |= kLineHasLoadSet;
        row.set_flags(flags);
    }
    static void bend(LineRow row, const char* radius) {
        const int r = new_row(kBendRadiusRow);
        BendRadius(db_ptr(r)).set_radius_text(radius);
        BendPointLineRow(row.bytes()).set_radius_row(r);
    }
    static int attach(LineRow row, int slot, int kind) {
        const int n = new_row(kind);
        AttachedRow a(db_ptr(n));
        a.set_bend_position("");
        row.set_attached(slot, n);
        return n;
    }

    // The small model: a comment, a run with a bend, a deleted line, a
    // commented-out point and the supports and components of every variant
    // the records have.
    void build() {
        put_text_padded(model().global, gcr::kTitles[0], gcr::kTitleWidth, "Pump discharge");
        const int p6 = named(kPipeSectionRow, "P6");
        {
            PipeSection p(db_ptr(p6));
            p.set_nominal_size("6");
            p.set_schedule("40");
            p.set_outside_diameter("6.625");
            p.set_wall_thickness("0.280");
            for (int i = 0; i < 4; ++i) p.set_value(i, "");
        }
        const int p4 = named(kPipeSectionRow, "P4");
        {
            PipeSection p(db_ptr(p4));
            p.set_nominal_size("4");
            p.set_schedule("");
            p.set_outside_diameter("4.5");
            p.set_wall_thickness("0.237");
            p.set_value(0, "0.1");
        }
        named(kPipeSectionRow, "P9");  // on the list, used by no line
        const int a1 = named(kMaterialRow, "A1");
        Material(db_ptr(a1)).set_code("A53");
        const int m2 = named(kMaterialRow, "M2");
        {
            Material m(db_ptr(m2));
            m.set_code("");
            m.set_value(0, "0.283");
            m.set_value(1, "");
            for (int t = 0; t < 5; ++t) m.set_table_row(t, sub_row(kTableRow));
            SubRow(db_ptr(m.table_row(0))).set_value(0, "70");
            SubRow(db_ptr(m.table_row(1))).set_value(0, "29.5E6");
            SubRow(db_ptr(m.table_row(2))).set_value(0, "6.07");
            SubRow(db_ptr(m.table_row(0))).set_value(1, "200");
        }
        {
            Material m(db_ptr(a1));
            for (int t = 0; t < 5; ++t) m.set_table_row(t, sub_row(kTableRow));
            SubRow(db_ptr(m.table_row(3))).set_value(0, "20000");
            SubRow(db_ptr(m.table_row(4))).set_value(0, "18000");
        }
        const int l1 = named(kLoadSetRow, "L1");
        {
            LoadSet l(db_ptr(l1));
            l.set_first(0, "150");
            l.set_second(0, "300");
            l.set_second(1, "250");
        }
        const int l2 = named(kLoadSetRow, "L2");

        const int comment = new_row(kCommentLine);
        CommentLineRow(db_ptr(comment)).set_comment("  Pump discharge");
        put_line(1, comment);

        LineRow l_10 = point(2, kPointLine, 'F', "10", {"0", "0", "0"});
        give(l_10, p6, a1, l1);
        {
            Anchor a(db_ptr(attach(l_10, 0, kAnchorRow)));
            a.set_value(0, "rigid");
            for (int t = 0; t < 3; ++t) a.set_table_row(t, sub_row(kTableRow));
            SubRow(db_ptr(a.table_row(0))).set_value(0, "1");
            a.set_flags(kAnchorFreeY);
        }

        LineRow l_20 = point(3, kBendPointLine, ' ', "20", {"5.0"});
        bend(l_20, "lo");
        {
            Support s(db_ptr(attach(l_20, 0, kSupportRow)));
            s.set_type(kRigid);
            s.set_value(2, "1E6");
            s.set_bend_position("m");
        }
        {
            Sif s(db_ptr(attach(l_20, 2, kSifRow)));
            s.set_value(0, "2.1");
            s.set_value(1, "1.00");
        }

        // Line 4 is a deleted line.
        put_line(4, 0);

        LineRow l_25 = point(5, kPointLine, 'c', "25", {"1"});
        give(l_25, 0, 0, l2);
        attach(l_25, 0, kWeightRow);

        LineRow l_30 = point(6, kPointLine, ' ', "30", {"", "-4"});
        give(l_30, p4, m2, 0);
        {
            Support s(db_ptr(attach(l_30, 0, kSupportRow)));
            s.set_type(kLimitStop);
            s.set_direction(2);
            s.set_value(0, "100");
            s.set_detail_row(sub_row(kDetailRow));
            SubRow d(db_ptr(s.detail_row()));
            d.set_value(0, "d1");
            d.set_value(1, "d2");
            d.set_value(2, "d3");
        }
        {
            Tee t(db_ptr(attach(l_30, 1, kTeeRow)));
            t.set_type(2);
            t.set_value(0, "1.5");
            t.set_value(1, "9");
        }
        {
            Flange f(db_ptr(attach(l_30, 2, kFlangeRow)));
            f.set_type(0);
            f.set_short_value("150");
            f.set_value(0, "10");
            f.set_value(1, "x");
            f.set_value(2, "20");
        }

        LineRow l_40 = point(7, kBendPointLine, ' ', "40", {"3"});
        bend(l_40, "12.5");
        give(l_40, p6, 0, 0);
        {
            Support s(db_ptr(attach(l_40, 0, kSupportRow)));
            s.set_type(kOneWay);
            s.set_direction(3);
            s.set_detail_row(sub_row(kDetailRow));
            SubRow(db_ptr(s.detail_row())).set_value(0, "0.5");
        }
        {
            Valve v(db_ptr(attach(l_40, 1, kValveRow)));
            v.set_short_value("V1");
            v.set_value(0, "250");
            v.set_value(1, "12");
        }
        attach(l_40, 2, kPipeSupportRow);
    }

    static std::string exported() { return read_text("SMALL.tnf"); }
};

TEST_F(TnfExport, WritesEveryRecordOfTheModelExactly) {
    build();
    tnf_export();
    const std::string anchor = "ANCHOR    10  *  rigid  *  *  *  *  *  1  *  *  *  *  *  *  *  *  "
                               "*  *  *  *  *  *  *  *  *  FreeY";
    EXPECT_EQ(exported(), crlf({
                              "TITLE     Pump discharge",
                              "TITLE",
                              "TITLE",
                              "TITLE",
                              "TITLE",
                              "TITLE",
                              "UNIT      English",
                              "GLOBAL    B31.3  70  1.0  1.33  8  33  12  3  5",
                              "COMMENT     Pump discharge",
                              "FROM      10  0  0  0  P6  A1  L1",
                              "PIPE      P6  6  40  6.625  0.280",
                              "MATERIAL  A1  A53",
                              "ALLOWABLE A1  20000  18000",
                              "LOAD      L1  150  300  *  250",
                              anchor,
                              "TO        20  5.0  *  *  Long",
                              "RIGID     20  Mid  1E6",
                              "SIF       20  2.1  1.00",
                              "COMMENT   25  1  *  *  *  *  L2",
                              "TO        30  *  -4  *  *  P4  M2",
                              "PIPE      P4  4  *  4.5  0.237  0.1",
                              "MATERIAL  M2  NSTD  0.283  *  70  29.5E6  6.07  200",
                              "ALLOWABLE M2",
                              "LIMITSTOP 30  *  100  d2  d3  d1  0 1 0",
                              "TEE       30  Reinforced  1.5",
                              "FLANGE    30  *  *  150  10  20",
                              "TO        40  3  *  *  12.5  P6",
                              "ONEWAY    40  Near  +Y  0.5",
                              "VALVE     40  V1  250  12",
                          }));
    EXPECT_TRUE(boxes.empty()) << boxes.texts()[0];
}

TEST_F(TnfExport, RecordVariantsFollowTheRowsTypes) {
    struct Case {
        const char* what;
        void (*set)(uint8_t*);
        int kind;
        const char* record;
    };
    const Case cases[] = {
        {"tee Other", [](uint8_t* p) { Tee t(p); t.set_type(-1); t.set_value(0, "1"); t.set_value(1, "2"); },
         kTeeRow, "TEE       50  Other  1  2"},
        {"tee Extruded", [](uint8_t* p) { Tee t(p); t.set_type(4); t.set_value(0, "1"); t.set_value(1, "2"); },
         kTeeRow, "TEE       50  Extruded  2"},
        {"tee Branch", [](uint8_t* p) { Tee t(p); t.set_type(6); t.set_value(0, "1"); }, kTeeRow,
         "TEE       50  Branch"},
        {"tee type 0", [](uint8_t* p) { Tee(p).set_type(0); }, kTeeRow, "TEE       50  Other"},
        {"flange Screwed", [](uint8_t* p) { Flange(p).set_type(5); }, kFlangeRow,
         "FLANGE    50  Far  Screwed"},
        {"skewed limit stop",
         [](uint8_t* p) {
             Support s(p);
             s.set_type(kLimitStop);
             s.set_direction(4);
             s.set_cosine(0, "0.707");
             s.set_cosine(2, "0.707");
         },
         kSupportRow, "LIMITSTOP 50  Far  *  *  *  *  0.707  *  0.707"},
        {"limit stop without a direction", [](uint8_t* p) { Support s(p); s.set_type(kLimitStop); s.set_direction(0); s.set_value(0, "9"); },
         kSupportRow, "LIMITSTOP 50  Far  9"},
        {"one-way -Z", [](uint8_t* p) { Support s(p); s.set_type(kOneWay); s.set_direction(6); },
         kSupportRow, "ONEWAY    50  Far  -Z"},
        {"inclined",
         [](uint8_t* p) {
             Support s(p);
             s.set_type(kInclined);
             for (int i = 0; i < 3; ++i) s.set_value(i, std::to_string(i + 1));
             s.set_cosine(1, "1");
         },
         kSupportRow, "INCLINED  50  Far  1  2  3  *  1"},
        {"spring", [](uint8_t* p) { Support s(p); s.set_type(kSpring); s.set_value(0, "k"); s.set_value(1, "load"); },
         kSupportRow, "SPRING    50  Far  k  load"},
        {"support type 12 writes nothing", [](uint8_t* p) { Support(p).set_type(12); }, kSupportRow, ""},
        {"force", [](uint8_t* p) { Forces f(p); f.set_value(5, "-200"); }, kForcesRow,
         "FORCE     50  Far  *  *  *  *  *  -200"},
        {"cut", [](uint8_t* p) { Cut(p).set_cut("0.5"); }, kCutRow, "CUT       50  0.5"},
        {"reducer", [](uint8_t* p) { Reducer(p).set_value("12.3"); }, kReducerRow, "REDUCER   50  12.3"},
        {"mass", [](uint8_t* p) { Mass(p).set_mass("3"); }, kMassRow, "MASS      50  Far  3"},
        {"time history writes nothing", [](uint8_t*) {}, kTimeHistoryRow, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        LineRow from = point(1, kPointLine, 'F', "1", {"0"});
        (void)from;
        LineRow host = point(2, kBendPointLine, ' ', "50", {"1"});
        bend(host, "short");
        const int n = attach(host, 0, c.kind);
        AttachedRow(db_ptr(n)).set_bend_position("far");
        if (c.kind == kBellowRow) Bellow(db_ptr(n)).set_detail_row(sub_row(kDetailRow));
        c.set(db_ptr(n));
        tnf_export();
        std::string expected = crlf({"FROM      1  0", "TO        50  1  *  *  Short"});
        if (*c.record) expected += std::string(c.record) + "\r\n";
        const std::string text = exported();
        EXPECT_EQ(text.substr(text.find("FROM")), expected);
        TearDown();
    }
}

TEST_F(TnfExport, BellowWritesItsDetailValuesInRecordOrder) {
    point(1, kPointLine, 'F', "1", {"0"});
    LineRow host = point(2, kPointLine, ' ', "2", {"1"});
    Bellow b(db_ptr(attach(host, 0, kBellowRow)));
    b.set_value(0, "v1");
    b.set_value(1, "v2");
    b.set_value(2, "v3");
    b.set_detail_row(sub_row(kDetailRow));
    for (int i = 0; i < 6; ++i) SubRow(db_ptr(b.detail_row())).set_value(i, std::string("d").append(std::to_string(i + 1)));
    tnf_export();
    EXPECT_NE(exported().find("BELLOW    2  v1  v3  d1  d2  d5  d3  d6  d4\r\n"), std::string::npos);
}

TEST_F(TnfExport, TwoExportsAreIdenticalAndOnlyTheWrittenMarksChange) {
    build();
    tnf_export();
    const std::string first = exported();
    tnf_export();
    EXPECT_EQ(exported(), first);
    // The marks are set on the rows written, and only there.
    EXPECT_TRUE(db_ptr(find_named(gcr::kPipeSectionHead, "P6 "))[2] & kWrittenMark);
    EXPECT_FALSE(db_ptr(find_named(gcr::kPipeSectionHead, "P9 "))[2] & kWrittenMark);
    EXPECT_FALSE(db_ptr(find_named(gcr::kLoadSetHead, "L2 "))[2] & kWrittenMark);
}

// Row numbers stored in rows (a line's pipe section, a bend's radius row, a
// material's table rows, a support's detail row) that name no row are
// written as the missing rows they stand for: blank, without a box.
TEST_F(TnfExport, StoredNumbersThatNameNoRowAreWrittenAsMissing) {
    build();
    LineRow l_10(db_ptr(line_row(2)));
    BendPointLineRow l_20(db_ptr(line_row(3)));
    Material m2(db_ptr(find_named(gcr::kMaterialHead, "M2 ")));
    Support limit_stop(db_ptr(LineRow(db_ptr(line_row(6))).attached(0)));
    auto refer = [&](int pipe, int radius, int table, int detail) {
        l_10.set_pipe_section(pipe);
        l_20.set_radius_row(radius);
        m2.set_table_row(0, table);
        limit_stop.set_detail_row(detail);
    };
    for (int bad : {999, -7}) {
        SCOPED_TRACE(bad);
        refer(bad, bad, bad, bad);
        tnf_export();
        const std::string damaged = exported();
        EXPECT_TRUE(boxes.empty()) << boxes.texts()[0];
        refer(0, 0, 0, 0);
        tnf_export();
        EXPECT_EQ(damaged, exported());
    }
}

TEST_F(TnfExport, SequenceSwitchNumbersPointLinesButNotCommentLines) {
    build();
    setdebug("sequence");
    tnf_export();
    const std::string text = exported();
    EXPECT_NE(text.find("\r\nCOMMENT     Pump discharge\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n002FROM   10  0  0  0  P6  A1  L1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n003TO     20  5.0  *  *  Long\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n005COMMENT25  1  *  *  *  *  L2\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n007TO     40"), std::string::npos);
}

TEST_F(TnfExport, MetricModelIsWrittenAsSi) {
    build();
    put_i16(model().global, gcr::kUnits, kUnitsMetric);
    tnf_export();
    EXPECT_NE(exported().find("\r\nUNIT      SI\r\n"), std::string::npos);
}

TEST_F(TnfExport, FileThatCannotBeCreatedIsReportedAndNothingWritten) {
    build();
    std::filesystem::create_directory("SMALL.tnf");
    tnf_export();
    ASSERT_EQ(texts(BoxKind::Error).size(), 1u);
    EXPECT_EQ(texts(BoxKind::Error)[0], msg(15101) + " SMALL.tnf (is a folder)");
    EXPECT_TRUE(std::filesystem::is_directory("SMALL.tnf"));
}

TEST_F(TnfExport, ExportCommandRefusesAModelWithoutPointLines) {
    const int comment = new_row(kCommentLine);
    CommentLineRow(db_ptr(comment)).set_comment("only a comment");
    put_line(1, comment);
    point(2, kPointLine, 'C', "10", {"0"});
    for (char letter : {'N', 'A', 'S'}) {
        boxes.clear();
        export_command(letter);
        EXPECT_EQ(texts(BoxKind::Note), std::vector<std::string>{msg(14147)}) << letter;
    }
    EXPECT_FALSE(std::filesystem::exists("SMALL.tnf"));
}

// The drawing exports (A, S) have tests of their own.
TEST_F(TnfExport, ExportCommandRunsTheNeutralExportAndRefusesUnknownLetters) {
    build();
    export_command('n');
    EXPECT_TRUE(std::filesystem::exists("SMALL.tnf"));
    EXPECT_TRUE(boxes.empty());
    export_command('X');
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::Internal);
}

}  // namespace
}  // namespace ravo
