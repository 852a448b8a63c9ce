// The Sketchmod file written by the drawing pass's EKM output: records with
// the attributes the pass announces, marks, texts, bends and symbols in
// model coordinates, and files that cannot be created.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "db/graphic_template.h"
#include "ekm_fixture.h"
#include "graphics/output.h"
#include "graphics/view.h"
#include "interchange/ekmin.h"
#include "interchange/ekmout.h"

namespace ravo {
namespace {

using test::Bytes;
using test::EkmFile;

class EkmExport : public test::EkmTest {
protected:
    void SetUp() override {
        EkmTest::SetUp();
        GraphicSettings g = graphic_settings();
        // The front view: the screen shows X across and Y up.
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i) g.set_matrix(i, identity[i]);
        g.set_largest_y(200);
    }
    // Opens the output for "PUMP" with a window 40 wide and 20 high: the
    // pixel size is 0.1.
    EkmOutput& opened() {
        EkmOutput& out = ekm_output();
        EXPECT_TRUE(out.open("PUMP   "));
        out.set_view(ViewFit{{}, {}, {-10, 0, 30, 20}});
        return out;
    }
    static Bytes records() {
        const Bytes b = test::read_bytes("PUMP.ekm");
        return b.size() >= 808 ? Bytes(b.begin() + 808, b.end()) : Bytes{};
    }
    static ModelSpot spot(vec3 p) { return ModelSpot{p, {p.x, p.y}}; }
};

TEST_F(EkmExport, AnEmptyDrawingIs808BytesWithTheHeaderOfTheView) {
    EkmOutput& out = opened();
    EXPECT_TRUE(output_active(OutputKind::Ekm));
    out.close();
    EXPECT_FALSE(output_active(OutputKind::Ekm));
    const Bytes b = test::read_bytes("PUMP.ekm");
    ASSERT_EQ(b.size(), 808u);
    EXPECT_EQ(Bytes(b.begin() + 2, b.end()),
              Bytes(out.header().bytes().begin(), out.header().bytes().end()));
    EXPECT_FLOAT_EQ(get_f32(b.data() + 2, 30), 40 * 0.00001f);
    EXPECT_FLOAT_EQ(get_f32(b.data() + 2, 326), 1);
    EXPECT_FLOAT_EQ(get_f32(b.data() + 2, 342), 1);
    EXPECT_FLOAT_EQ(out.pixel_size(), 0.1f);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST_F(EkmExport, TheHeaderOfTheRunIsKeptForTheNextFile) {
    opened().close();
    EkmOutput& out = ekm_output();
    ASSERT_TRUE(out.open("OTHER"));
    // The view is not set again: the header written holds the last one.
    out.close();
    const Bytes first = test::read_bytes("PUMP.ekm"), second = test::read_bytes("OTHER.ekm");
    EXPECT_EQ(first, second);
}

TEST_F(EkmExport, LinesCarryTheAnnouncedColourLayerAndGroup) {
    EkmOutput& out = opened();
    struct Case {
        int category, colour, group;
        EkmAttributes expected;
    };
    const Case cases[] = {
        {0, 11, 0, {4, 0, 0}},  {0, 3, 0, {4, 0, 0}},   {12, 5, 4, {9, 7, 4}},
        {26, 21, 4, {9, 7, 4}}, {92, 0, 99, {0, 99, 99}}, {93, 15, 1, {7, 1, 1}},
    };
    out.move_to_point(spot({0, 0, 0}));
    float x = 0;
    for (const Case& c : cases) {
        out.layer(c.category, c.colour, true);
        out.group(c.group);
        out.line_to_point(spot({++x, 0, 0}));
    }
    out.close();
    const Bytes r = records();
    ASSERT_EQ(r.size(), std::size(cases) * 32);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const EkmRecord rec(r.data() + 32 * i, 32);
        EXPECT_EQ(ekm_record_attributes(rec), cases[i].expected);
        const EkmLine line = *ekm_line(rec);
        EXPECT_FLOAT_EQ(line.start.x, static_cast<float>(i));  // each from the pen
        EXPECT_FLOAT_EQ(line.end.x, static_cast<float>(i + 1));
    }
}

TEST_F(EkmExport, APointMarkIsThreeCirclesAboutThePoint) {
    EkmOutput& out = opened();
    out.point_mark(spot({1, 2, 3}), 1.5f);  // radius 0.15
    out.close();
    const Bytes r = records();
    ASSERT_EQ(r.size(), 3u * 48);
    const vec3 axes[3][2] = {{{1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const EkmCircle c = *ekm_circle(EkmRecord(r.data() + 48 * i, 48));
        EXPECT_FLOAT_EQ(c.centre.x, 1);
        EXPECT_FLOAT_EQ(c.centre.y, 2);
        EXPECT_FLOAT_EQ(c.centre.z, 3);
        EXPECT_FLOAT_EQ(c.radius, 0.15f);
        EXPECT_FLOAT_EQ(c.first_axis.x, axes[i][0].x * 0.15f);
        EXPECT_FLOAT_EQ(c.first_axis.y, axes[i][0].y * 0.15f);
        EXPECT_FLOAT_EQ(c.second_axis.y, axes[i][1].y * 0.15f);
        EXPECT_FLOAT_EQ(c.second_axis.z, axes[i][1].z * 0.15f);
    }
}

TEST_F(EkmExport, ANameIsATextAlongTheScreen) {
    EkmOutput& out = opened();
    out.name_label(NameLabel{spot({1, 2, 3}), {1, 0}, {0, 1}, 2.0f, "AB"});
    out.close();
    const Bytes r = records();
    ASSERT_EQ(r.size(), 51u);
    const EkmText t = *ekm_text(EkmRecord(r.data(), r.size()));
    const float h = 0.1f * 2 * 6;
    EXPECT_EQ(t.text, "AB");
    EXPECT_FLOAT_EQ(t.insertion.x, 1 + 0.4f * h);
    EXPECT_FLOAT_EQ(t.baseline_end.x, 1 + 0.4f * h + 2 * h);
    EXPECT_FLOAT_EQ(t.up.y, h);
    EXPECT_FLOAT_EQ(t.insertion.z, 3);
}

TEST_F(EkmExport, ABendIsOneArcThatImportsAsItsCorner) {
    EkmOutput& out = opened();
    out.move_to_point(spot({0, 0, 0}));
    out.line_to_point(spot({8, 0, 0}));
    const float a = std::numbers::pi_v<float> / 2;
    const std::vector<ModelSpot> vertices(5, spot({10, 2, 0}));
    out.bend_arc(BendArc{{8, 2, 0}, {8, 0, 0}, {10, 2, 0}, 2, a, vertices});
    out.line_to_point(spot({10, 7, 0}));
    out.close();
    const Bytes r = records();
    ASSERT_EQ(r.size(), 32u + 64 + 32);
    const EkmArc arc = *ekm_arc(EkmRecord(r.data() + 32, 64));
    EXPECT_FLOAT_EQ(arc.radius_field, -2);
    EXPECT_FLOAT_EQ(arc.start_angle, 0);
    EXPECT_FLOAT_EQ(arc.swept_angle, a);
    EXPECT_FLOAT_EQ(arc.cos_half, std::cos(a / 2));
    EXPECT_NEAR(arc.first_axis.y, -2, 1e-6);
    EXPECT_NEAR(arc.second_axis.x, 2, 1e-6);
    // The pen went on from the far node.
    EXPECT_FLOAT_EQ(ekm_line(EkmRecord(r.data() + 96, 32))->start.y, 2);

    ekm_import("PUMP");
    ASSERT_EQ(line_count(), 3);
    ASSERT_EQ(row(2).kind(), kBendPointLine);
    EXPECT_NEAR(row_point(row(2)).x, 10, 1e-4);
    EXPECT_NEAR(row_point(row(2)).y, 0, 1e-4);
    EXPECT_NEAR(row_point(row(3)).y, 7, 1e-4);
}

TEST_F(EkmExport, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    EkmOutput& out = ekm_output();
    EXPECT_FALSE(out.open("no/such/folder/PUMP"));
    EXPECT_FALSE(out.is_open());
    EXPECT_FALSE(output_active(OutputKind::Ekm));
    EXPECT_EQ(texts(BoxKind::Error), std::vector<std::string>{msg(15300) + " no/such/folder/PUMP.ekm (no such folder)"});
    out.line_to_point(spot({1, 1, 1}));  // the pass still draws; nothing is written
    out.close();
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(EkmExport, AnOldFileIsReplacedOnlyWhenTheNewOneIsComplete) {
    test::write_bytes("PUMP.ekm", Bytes{1, 2, 3});
    EkmOutput& out = opened();
    EXPECT_EQ(test::read_bytes("PUMP.ekm"), (Bytes{1, 2, 3}));
    out.close();
    EXPECT_EQ(test::read_bytes("PUMP.ekm").size(), 808u);
}

// ---- symbols ------------------------------------------------------------------

class EkmSymbols : public EkmExport {
protected:
    // Two runs: 10 (0,0,0) - 20 (10,0,0) - bend 30 (10,0,-8) radius 24 in -
    // 40 (10,5,-8); and 50 (0,0,20) - 60 (0,4,20).
    void SetUp() override {
        EkmExport::SetUp();
        EkmFile f;
        f.line({0, 0, 0}, {10, 0, 0})
            .line({10, 0, 0}, {10, 0, -6})
            .arc({10, 2, -6}, {0, -2, 0}, {0, 0, -2}, 2, std::numbers::pi_v<float> / 2)
            .line({10, 2, -8}, {10, 5, -8})
            .line({0, 0, 20}, {0, 4, 20});
        test::write_bytes("runs.ekm", f.bytes);
        ekm_import("runs");
        ASSERT_EQ(line_count(), 6);
        ASSERT_EQ(row(3).kind(), kBendPointLine);
        boxes.clear();
    }
    static int attach(int line, int kind, int type = 0, int direction = 0, const char* position = "") {
        const int n = db_next();
        Support s(db_ptr(n));
        s.set_kind(kind);
        s.set_type(type);
        s.set_direction(direction);
        s.set_bend_position(position);
        for (int i = 0; i < 3; ++i) s.set_cosine(i, "");
        s.set_line_row(line_row(line));
        LineRow(line_ptr(line)).set_attached(0, n);
        return n;
    }
};

TEST_F(EkmSymbols, FramesFollowTheKindOfTheSymbol) {
    const vec3 orientation{0, 0, 3}, up{0, 1, 0};
    const float m = 0.2f * 10 * 0.1f;  // size 10, pixel size 0.1
    struct Case {
        const char* name;
        int line, kind, type, direction;
        const char* position;
        vec3 origin, a, b;
    };
    const Case cases[] = {
        // In-line: a tenth of the segment; b across it, size x |a| x 0.1.
        {"valve", 1, kValveRow, 0, 0, "", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"valve before a bend ends at its near node", 2, kValveRow, 0, 0, "", {10, 0, 0}, {0, 0, -0.6f}, {0, 0, 0.6f}},
        {"flange at the end of a run", 6, kFlangeRow, 0, 0, "", {0, 4, 20}, {0, -0.4f, 0}, {0, 0, 0.4f}},
        {"rigid support stands up", 1, kSupportRow, kRigid, 0, "", {0, 0, 0}, {m, 0, 0}, {0, m, 0}},
        {"one-way +Y", 2, kSupportRow, kOneWay, 4, "", {10, 0, 0}, {0, 0, -m}, {0, m, 0}},
        {"one-way -X", 2, kSupportRow, kOneWay, 1, "", {10, 0, 0}, {0, 0, -m}, {-m, 0, 0}},
        {"limit stop along Z", 4, kSupportRow, kLimitStop, 3, "", {10, 5, -8}, {0, -m, 0}, {0, 0, m}},
        {"guide takes the orientation", 5, kSupportRow, kGuide, 0, "", {0, 0, 20}, {0, m, 0}, {0, 0, m}},
        {"pipe support 25 along X", 5, kPipeSupportRow, 25, 0, "", {0, 0, 20}, {0, m, 0}, {m, 0, 0}},
        {"anchor at the end looks back", 6, kAnchorRow, 0, 0, "", {0, 4, 20}, {0, -m, 0}, {0, 0, m}},
        {"SIF shows the screen's up", 1, kSifRow, 0, 0, "", {0, 0, 0}, {m, 0, 0}, {0, m, 0}},
        {"weight at Far on the bend", 3, kWeightRow, 0, 0, "Far", {10, 2, -8}, {0, m, 0}, {0, m, 0}},
        {"weight at Near on the bend", 3, kWeightRow, 0, 0, "Near", {10, 0, -6}, {0, 0, m}, {0, m, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = attach(c.line, c.kind, c.type, c.direction, c.position);
        const auto f = ekm_symbol_frame(n, 10, orientation, up, 0.1f);
        ASSERT_TRUE(f.has_value());
        expect_near(f->origin, c.origin);
        expect_near(f->a, c.a);
        expect_near(f->b, c.b);
        LineRow(line_ptr(c.line)).set_attached(0, 0);
    }
    // A valve at the end of a run has no segment to span.
    EXPECT_FALSE(ekm_symbol_frame(attach(6, kValveRow), 10, orientation, up, 0.1f).has_value());
}

TEST_F(EkmSymbols, ASymbolIsWrittenAsItsStrokes) {
    EkmOutput& out = opened();
    const int n = attach(1, kValveRow);
    const Stroke strokes[] = {{kPenMove, 0, 1}, {kPenDraw, 0, -2}, {kPenMove, 10, 0}, {kPenDraw, 0, 2}};
    SymbolPlacement p;
    p.strokes = strokes;
    p.category = 21;
    p.row = n;
    p.size_text = "10";
    p.model_orientation = {0, 0, 1};
    out.layer(21, 4, true);
    out.group(3);
    out.whole_symbol(p);
    out.close();
    const Bytes r = records();
    ASSERT_EQ(r.size(), 2u * 32);  // the moves write nothing
    const EkmLine first = *ekm_line(EkmRecord(r.data(), 32)), second = *ekm_line(EkmRecord(r.data() + 32, 32));
    EXPECT_EQ(first.attributes, (EkmAttributes{2, 3, 3}));
    expect_near(first.start, {0, 0, 1});
    expect_near(first.end, {0, 0, -1});
    expect_near(second.start, {10, 0, -1});
    expect_near(second.end, {10, 0, 1});
}

}  // namespace
}  // namespace ravo
