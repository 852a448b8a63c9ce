// Export > AutoCAD of a small model built for the purpose: one straight pipe
// of 10 units along X from A1 to A2 with an anchor at A1, seen in the front
// view (view x = X, view y = Y) on a 640 x 480 screen. The expected script
// was worked out by hand from the drawing rules:
// - the drawn range's box (0, 0)-(10, 0) fits to the window
//   x -0.600005 .. 10.600005, y -3.733333 .. 3.733333, so one drawing unit is
//   0.829630 view units both ways and A1, A2 lie at (0.7232, 4.5), (12.7768, 4.5);
// - the pipe is one wide polyline (size 10: width 10 x 0.0027);
// - the anchor's frame has u = (-m, 0) and v = (0, m) with m the symbol unit
//   11.200010 / (479 x 9) x 15 = 0.038970; inserted with scale 10 m / 0.829630;
// - markers are doughnuts of 0.108; names go 2h along the dimension slot's
//   projection (0.57735, 0.57735), then 0.8h along the pipe (h = 0.135);
// - the triad stands at (x high - W/12, y low + H/8) with arrows of
//   a = W / 9 x 0.05 = 0.062222; Z points at the viewer, so its arrow has no
//   length;
// - the dimension, variant 0, lies a to 6a above the pipe, its text "10" at
//   (5, 5.5a), its arrowheads 1.2a long and 0.5a wide.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fresh_context.h"
#include "box_capture.h"
#include "core/debug.h"
#include "core/message.h"
#include "core/pathname.h"
#include "core/program.h"
#include "db/dbm.h"
#include "db/graphic_template.h"
#include "db/libutil.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "graphics/output.h"
#include "graphics/view.h"
#include "interchange/interchange.h"
#include "interchange/tnfin.h"
#include "platform/dos.h"
#include "work_folder.h"

namespace ravo {
namespace {

const char* const kModel =
    "UNIT      English\n"
    "PIPE      P6  6  40\n"
    "MATERIAL  CS  CS\n"
    "LOAD      L1  300  150\n"
    "FROM      A1  0  0  0  P6  CS  L1\n"
    "TO        A2  10\n"
    "ANCHOR    A1\n";

const std::vector<std::string> kExpected = {
        "UNDO Control None",
        "BLIPMODE Off",
        "ZOOM Window 0.0000,0.0000 13.5000,9.0000",
        "PLINE 0.0000,0.0000 0.0000,9.0000 13.5000,9.0000 13.5000,0.0000 0.0000,0.0000",
        "",
        "LAYER Make 0 Color 7 0",
        "On 0",
        "",
        "PLINE 0.7232,4.5000",
        "Width 0.0270",
        "",
        "12.7768,4.5000",
        "",
        "LAYER Make ANCHOR Color 14 ANCHOR",
        "On ANCHOR",
        "",
        "INSERT ANCHOR 0.7232,4.5000",
        "0.4697 0.4697 0.7232,4.5470",
        "LAYER Make POINT Color 3 POINT",
        "On POINT",
        "",
        "DOUGHNUT 0 0.1080 0.7232,4.5000",
        "",
        "DOUGHNUT 0 0.1080 12.7768,4.5000",
        "",
        "LAYER Make NAME Color 3 NAME",
        "On NAME",
        "",
        "LINE 0.7232,4.5000",
        "0.9111,4.6879",
        "",
        "LINE 0.9111,4.6879",
        "1.0413,4.6879",
        "",
        "TEXT 1.0901,4.6879 0.1350 2.2955,4.6879 A1",
        "LINE 12.7768,4.5000",
        "12.9647,4.6879",
        "",
        "LINE 12.9647,4.6879",
        "13.0949,4.6879",
        "",
        "TEXT 13.1437,4.6879 0.1350 14.3490,4.6879 A2",
        "LAYER Make AXIS Color 2 AXIS",
        "On AXIS",
        "",
        "LINE 12.3750,1.1250",
        "12.9000,1.1250",
        "",
        "LINE 12.9000,1.1250",
        "12.9000,0.9900",
        "",
        "LINE 12.9000,0.9900",
        "13.0950,1.1250",
        "",
        "LINE 13.0950,1.1250",
        "12.9000,1.2600",
        "",
        "LINE 12.9000,1.2600",
        "12.9000,1.1250",
        "",
        "TEXT M 13.3125,1.1250 0.2025 14.5179,1.1250 X",
        "LINE 12.3750,1.1250",
        "12.3750,1.6500",
        "",
        "LINE 12.3750,1.6500",
        "12.5100,1.6500",
        "",
        "LINE 12.5100,1.6500",
        "12.3750,1.8450",
        "",
        "LINE 12.3750,1.8450",
        "12.2400,1.6500",
        "",
        "LINE 12.2400,1.6500",
        "12.3750,1.6500",
        "",
        "TEXT M 12.3750,2.0625 0.2025 13.5804,2.0625 Y",
        "LINE 12.3750,1.1250",
        "12.3750,1.1250",
        "",
        "LINE 12.3750,1.1250",
        "12.3750,1.1250",
        "",
        "LINE 12.3750,1.1250",
        "12.3750,1.1250",
        "",
        "LINE 12.3750,1.1250",
        "12.3750,1.1250",
        "",
        "LINE 12.3750,1.1250",
        "12.3750,1.1250",
        "",
        "TEXT M 12.3750,1.1250 0.2025 13.5804,1.1250 Z",
        "LAYER Make DIMENSION Color 3 DIMENSION",
        "On DIMENSION",
        "",
        "LINE 0.7232,4.5750",
        "0.7232,4.9500",
        "",
        "LINE 0.7232,4.8750",
        "12.7768,4.8750",
        "",
        "LINE 12.7768,4.9500",
        "12.7768,4.5750",
        "",
        "TEXT C 6.7500,4.9125 0.1350 7.9554,4.9125 10",
        "LINE 0.7232,4.8750",
        "0.8132,4.8563",
        "",
        "LINE 0.8132,4.8563",
        "0.8132,4.8938",
        "",
        "LINE 0.8132,4.8938",
        "0.7232,4.8750",
        "",
        "LINE 12.7768,4.8750",
        "12.6868,4.8563",
        "",
        "LINE 12.6868,4.8563",
        "12.6868,4.8938",
        "",
        "LINE 12.6868,4.8938",
        "12.7768,4.8750",
        "",
        "LAYER Set 0",
        "",
        "BLIPMODE On",
        "UNDO All",
};

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    parts.push_back(text.substr(from));
    return parts;
}

// The words of a line, numbers apart: "LINE 1.0000,2.0000" gives "LINE", "1.0000", "2.0000".
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    for (char c : line + " ") {
        if (c == ' ' || c == ',') {
            out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

bool is_number(const std::string& word, double& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return *end == '\0';
}

// The hand-worked numbers may differ from the program's in the last of their
// four decimals, where rounding of 32-bit reals decides; everything else
// must be exact.
void expect_script(const std::string& script, const std::vector<std::string>& expected) {
    std::vector<std::string> lines = split(script, "\r\n");
    ASSERT_EQ(lines.back(), "") << "the script does not end with a line end";
    lines.pop_back();
    ASSERT_EQ(lines.size(), expected.size()) << script;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + expected[i]);
        const std::vector<std::string> got = words(lines[i]), want = words(expected[i]);
        ASSERT_EQ(got.size(), want.size()) << lines[i];
        for (size_t w = 0; w < got.size(); ++w) {
            double a = 0, b = 0;
            if (is_number(want[w], b) && is_number(got[w], a))
                EXPECT_NEAR(a, b, 0.00015) << lines[i];
            else
                EXPECT_EQ(got[w], want[w]) << lines[i];
        }
    }
}

class CadExportTest : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    void SetUp() override {
        setenv("RAVO_TIME", "2026-05-06 07:08:09.10", 1);
        dos_clock_init();
        dos_set_virtual_clock(true);
        msg_open(RAVO_DATA_DIR "/ravo.msg");
        set_program_directory(std::string(RAVO_DATA_DIR) + "/");
        lib_open();
        program().number = kProgramNumber;
        std::ofstream("SMALL.tnf", std::ios::binary) << kModel;
        tnf_import("SMALL");
        select_adapter(562, 16);
        show_names_and_dimensions();
        boxes.clear();
    }
    // The front view; a new model starts without names and dimensions, which
    // the user has turned on.
    static void show_names_and_dimensions() {
        choose_preset(1);
        GraphicSettings g = graphic_settings();
        g.set_item_shown(kItemNames, 1);
        g.set_item_shown(kItemDimensions, 1);
    }

    void TearDown() override {
        unsetenv("RAVO_TIME");
    }

    // The LAYER commands of the script: name and the On or Off line.
    std::vector<std::string> layers() {
        std::vector<std::string> out;
        const std::vector<std::string> lines = split(script(), "\r\n");
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].starts_with("LAYER Make ")) out.push_back(lines[i] + " / " + lines[i + 1]);
        return out;
    }

    void export_cad() { export_command('A'); }

    std::string script() {
        std::ifstream in(folder / "SMALL.scr", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::WorkFolder folder{"ravo-cadexport"};
    test::BoxCapture boxes;
};

TEST_F(CadExportTest, SmallModelGivesTheHandWorkedScript) {
    export_cad();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().front();
    expect_script(script(), kExpected);
    EXPECT_FALSE(output_active(OutputKind::CadScript));
}

TEST_F(CadExportTest, HiddenKindGetsNoLayerCommand) {
    graphic_settings().set_item_shown(1, 0);  // anchors hidden
    export_cad();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().front();
    EXPECT_EQ(layers(), (std::vector<std::string>{
                            "LAYER Make 0 Color 7 0 / On 0",
                            "LAYER Make POINT Color 3 POINT / On POINT",
                            "LAYER Make NAME Color 3 NAME / On NAME",
                            "LAYER Make AXIS Color 2 AXIS / On AXIS",
                            "LAYER Make DIMENSION Color 3 DIMENSION / On DIMENSION",
                        }));
    EXPECT_EQ(script().find("INSERT"), std::string::npos);
}

TEST_F(CadExportTest, NamesInTheirSecondStateAnnounceEachCallsState) {
    // A1 renamed ".A1": with names in state 2 the ordinary names are drawn
    // as state 0 (layer off), then the full-stop names as state 1.
    std::string model = kModel;
    for (size_t at = model.find(" A1"); at != std::string::npos; at = model.find(" A1", at + 3))
        model.replace(at, 3, " .A1");
    std::ofstream("SMALL.tnf", std::ios::binary) << model;
    tnf_import("SMALL");
    show_names_and_dimensions();
    GraphicSettings g = graphic_settings();
    g.set_item_shown(kItemNames, 2);
    export_cad();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().front();
    EXPECT_EQ(layers(), (std::vector<std::string>{
                            "LAYER Make 0 Color 7 0 / On 0",
                            "LAYER Make ANCHOR Color 14 ANCHOR / On ANCHOR",
                            "LAYER Make POINT Color 3 POINT / On POINT",
                            "LAYER Make NAME Color 3 NAME / Off NAME Yes",
                            "LAYER Make NAME Color 3 NAME / On NAME",
                            "LAYER Make AXIS Color 2 AXIS / On AXIS",
                            "LAYER Make DIMENSION Color 3 DIMENSION / On DIMENSION",
                        }));
    EXPECT_EQ(graphic_settings().item_shown(kItemNames), 2);
}

// Sheet point of a script line "x,y" (the start of a LINE after its word).
vec2 sheet_point(const std::string& text) {
    vec2 p;
    std::sscanf(text.c_str(), "%f,%f", &p.x, &p.y);
    return p;
}

// A model with a bend at A2 turning from +X to +Y (long radius: 0.75 feet),
// exported in the front view; the script's lines and the window's view
// units per drawing unit.
class CadBendTest : public CadExportTest {
protected:
    void SetUp() override {
        CadExportTest::SetUp();
        std::string model = kModel;
        model.replace(model.find("TO        A2  10"), 16, "TO        A2  10  *  *  Long\nTO        A3  *  10");
        std::ofstream("SMALL.tnf", std::ios::binary) << model;
        tnf_import("SMALL");
        show_names_and_dimensions();
        export_cad();
        lines = split(script(), "\r\n");
        const GraphicSettings g = graphic_settings();
        x1 = g.real(grec::kWindow, 0);
        y1 = g.real(grec::kWindow, 1);
        cx = (g.real(grec::kWindow, 2) - x1) / 13.5;
        cy = (g.real(grec::kWindow, 3) - y1) / 9.0;
    }
    // The view point of a sheet point.
    vec2 view(vec2 sheet) const {
        return {static_cast<float>(sheet.x * cx + x1), static_cast<float>(sheet.y * cy + y1)};
    }

    std::vector<std::string> lines;
    double x1 = 0, y1 = 0, cx = 1, cy = 1;
};

TEST_F(CadBendTest, BendPointNameIsPushedAwayFromTheBendCentreByTwiceItsHeight) {
    // The centre lies up and to the left of the corner, so the name's leader
    // starts off down and to the right, 2h = 0.27 view units long.
    EXPECT_TRUE(boxes.empty()) << boxes.texts().front();
    size_t label = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].starts_with("TEXT ") && lines[i].ends_with(" A2")) label = i;
    ASSERT_GE(label, 6u) << script();
    ASSERT_TRUE(lines[label - 6].starts_with("LINE ")) << lines[label - 6];
    const vec2 from = sheet_point(lines[label - 6].substr(5)), to = sheet_point(lines[label - 5]);
    EXPECT_NEAR((to.x - from.x) * cx, 0.27 * 0.70711, 0.0005);
    EXPECT_NEAR((to.y - from.y) * cy, -0.27 * 0.70711, 0.0005);
}

TEST_F(CadBendTest, BendIsMarkedTowardsItsTangentPoints) {
    // The mark's axes run a tenth of the way from the corner (10, 0) to the
    // near tangent point (9.25, 0) and to the far one (10, 0.75): a stroke
    // 7 along the far axis, one 7 along the near axis, then the hook from
    // the near tangent point up and across to the far one.
    const vec2 expected[4][2] = {{{10, 0}, {10, 0.525f}},
                                 {{10, 0}, {9.475f, 0}},
                                 {{9.25f, 0}, {9.25f, 0.75f}},
                                 {{9.25f, 0.75f}, {10, 0.75f}}};
    auto same = [](vec2 a, vec2 b) { return std::fabs(a.x - b.x) < 0.001 && std::fabs(a.y - b.y) < 0.001; };
    std::vector<std::array<vec2, 2>> strokes;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].starts_with("LINE "))
            strokes.push_back({view(sheet_point(lines[i].substr(5))), view(sheet_point(lines[i + 1]))});
    size_t first = 0;
    while (first < strokes.size() &&
           !(same(strokes[first][0], expected[0][0]) && same(strokes[first][1], expected[0][1])))
        ++first;
    ASSERT_LE(first + 4, strokes.size()) << script();
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(same(strokes[first + k][0], expected[k][0]) && same(strokes[first + k][1], expected[k][1]))
            << strokes[first + k][0].x << "," << strokes[first + k][0].y << " " << strokes[first + k][1].x
            << "," << strokes[first + k][1].y;
    }
}

}  // namespace
}  // namespace ravo
