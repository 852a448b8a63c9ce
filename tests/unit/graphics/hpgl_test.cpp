// The HPGL plot writer: the exact records of each operation, worked out by
// hand for a plot whose extent maps one view unit onto 1000 plotter units.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fresh_context.h"
#include "box_capture.h"
#include "graphics/hpgl.h"
#include "core/debug.h"
#include "core/message.h"
#include "work_folder.h"

namespace ravo {
namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kEnd(1, '\3');

// Extent (0, 0)-(9.999, 6.666): 1 view unit = 1000 plotter units. Window
// (-1, -1)-(11, 7): L = (-1000, -1000), U = (11000, 7000), the top
// T = 7000 + 8000 x 0.08 = 7640, w = 12000, o = 9.6, k = 1.2.
const std::string kHeader = "IN;VS10;DT" + kEnd + ";SP1;\n";
const std::string kSetup =
    "SC-1000.000,11000.000,-1000.000,7640.000;\n"
    "PU;PA11000.000,7000.000;\n"
    "PD;PA-1000.000,7000.000;\n"
    "PD;PA-1000.000,-1000.000;\n"
    "PD;PA11000.000,-1000.000;\n"
    "PD;PA11000.000,7000.000;\n";

class HpglTest : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    void SetUp() override { msg_open(RAVO_DATA_DIR "/ravo.msg"); }
    // Opens "plan.hp", sets it up, runs the body and returns what follows
    // the set-up.
    template <typename Body>
    std::string plot_of(Body body) {
        EXPECT_TRUE(hp_open("plan   "));
        hp_set_extent(0, 0, 9.999, 6.666);
        hp_setup(-1, -1, 11, 7);
        body();
        hp_close();
        std::string all = slurp(folder / "plan.hp");
        EXPECT_EQ(all.substr(0, kHeader.size() + kSetup.size()), kHeader + kSetup);
        return all.substr(std::min(all.size(), kHeader.size() + kSetup.size()));
    }
    test::WorkFolder folder{"hpgl"};
};

struct RecordCase {
    const char* what;
    void (*body)();
    std::string records;
};

TEST_F(HpglTest, OperationsWriteTheirRecords) {
    const RecordCase cases[] = {
        {"thin line", [] { hp_move(0, 0); hp_line(1, 0.5); },
         "PU;PA0.000,0.000;\nPD;PA1000.000,500.000;\n"},
        {"relative move and line", [] { hp_move(1, 1); hp_relative_move(1, 0); hp_relative_line(0, 2); },
         "PU;PA1000.000,1000.000;\nPU;PA2000.000,1000.000;\nPD;PA2000.000,3000.000;\n"},
        // Thick: n = (0, 1); drawn at +o from E back to S, at -o from S to E.
        {"thick line", [] { hp_set_line_width(10); hp_move(0, 0); hp_line(1, 0); },
         "PU;PA0.000,0.000;\nPD;PA1000.000,0.000;\n"
         "PD;PA1000.000,9.600;PD;PA0.000,9.600;\n"
         "PD;PA0.000,-9.600;PD;PA1000.000,-9.600;\n"
         "PU;PA1000.000,0.000;\n"},
        // A thick line of no length has no normal: three times on the spot.
        {"thick line of no length", [] { hp_set_line_width(3); hp_move(2, 2); hp_line(2, 2); },
         "PU;PA2000.000,2000.000;\nPD;PA2000.000,2000.000;\n"
         "PD;PA2000.000,2000.000;PD;PA2000.000,2000.000;\n"
         "PD;PA2000.000,2000.000;PD;PA2000.000,2000.000;\n"
         "PU;PA2000.000,2000.000;\n"},
        {"pens modulo 6", [] { hp_select_pen(6); hp_select_pen(12); hp_select_pen(7); hp_select_pen(5); },
         "PU;SP0;\nPU;SP0;\nPU;SP1;\nPU;SP5;\n"},
        {"circle", [] { hp_circle(2, 3, 1.0); },
         "PU;PA2000.000,3000.000;\nCI24.000,30;\n"},
        // Label start = point + d k 0.2 size = (1, 2) + (0, 0.24).
        {"vertical label reads upwards", [] { hp_label(1, 2, {0, -1}, "A1", 1.0); },
         "PU;PA1000.000,2000.000;\nPU;PA1000.000,2240.000;\n"
         "DI0.000,1.000;SR0.750,1.500;LBA1" + kEnd + "\n"},
        {"leftward label turns round", [] { hp_label(0, 0, {-0.8f, -0.6f}, "B", 2.0); },
         "PU;PA0.000,0.000;\nPU;PA384.000,288.000;\n"
         "DI0.800,0.600;SR1.500,3.000;LBB" + kEnd + "\n"},
        // A pipe seen end on gives no direction; a text on it reads horizontally,
        // as does one whose direction would be written as 0.000, 0.000.
        {"label seen end on reads horizontally", [] { hp_label(1, 2, {0, 0}, "A", 1.0); },
         "PU;PA1000.000,2000.000;\nPU;PA1240.000,2000.000;\n"
         "DI1.000,0.000;SR0.750,1.500;LBA" + kEnd + "\n"},
        {"dimension text of no direction reads horizontally",
         [] { hp_dimension_text(5, 1, {0.0002f, -0.0003f}, "X=1", 1.0); },
         "PU;PA5000.000,1000.000;\n"
         "DI1.000,0.000;SR0.750,1.500;CP-1.333,0.000;LBX=1" + kEnd + "\n"},
        {"control characters become blanks", [] { hp_label(0, 0, {1, 0}, "A\3B\nC", 1.0); },
         "PU;PA0.000,0.000;\nPU;PA240.000,0.000;\n"
         "DI1.000,0.000;SR0.750,1.500;LBA B C" + kEnd + "\n"},
        // Centring offset -4 x 0.5 + 0.167 for the first line, kept for the next.
        {"dimension text", [] { hp_dimension_text(5, 1, {1, 0}, "X=12", 1.0); hp_dimension_next_line("Y=3"); },
         "PU;PA5000.000,1000.000;\n"
         "DI1.000,0.000;SR0.750,1.500;CP-1.833,0.000;LBX=12" + kEnd + "\n"
         "CP;CP-1.833,0.000;LBY=3" + kEnd + "\n"},
        {"axis letter", [] { hp_axis_letter(3, 4, "X"); },
         "PU;PA3000.000,4000.000;\nDI1.000,0.000;SR;CP-.333,-.250;LBX" + kEnd + "\n"},
        // Row 1: y = 7640 - 8640 x 0.04 x 0.5; row 2 x 1.5; x = -1000 + 12000 x 0.0125 x 0.1.
        {"title lines", [] { hp_title(1, 0, "first"); hp_title(2, 0, "second"); },
         "PU;PA-985.000,7467.200;DI1.000,0.000;SR0.833,2.000;\nLBfirst" + kEnd + "\n"
         "PU;PA-985.000,7121.600;DI1.000,0.000;SR0.833,2.000;\nLBsecond" + kEnd + "\n"},
    };
    for (const RecordCase& c : cases) {
        FreshContext each_case;
        EXPECT_EQ(plot_of(c.body), c.records) << c.what;
    }
}

TEST_F(HpglTest, DebugSwitchWritesExtentAndWindowBeforeTheScale) {
    setdebug("hpplot");
    ASSERT_TRUE(hp_open("plan"));
    hp_set_extent(0, 0, 9.999, 6.666);
    hp_setup(-1, -1, 11, 7);
    hp_close();
    EXPECT_EQ(slurp(folder / "plan.hp"),
              kHeader + "HPMAXIMA 0.000,0.000,9.999,6.666;\nHPMARGIN -1.000,-1.000,11.000,7.000;\n" +
                  kSetup);
}

struct ExtentCase {
    const char* what;
    double ext[4];
    double window[4];
    std::string scale;  // the SC record
};

// An extent without width or height borrows the window's (1.0 when the
// window has none either), centred on the extent.
TEST_F(HpglTest, FlatExtentsStillGiveAFiniteScale) {
    const ExtentCase cases[] = {
        {"no width", {2, 0, 2, 6.666}, {1, -1, 3, 7}, "SC0.000,9999.000,-1000.000,7640.000;\n"},
        {"no height", {0, 3, 9.999, 3}, {-1, 2, 11, 4}, "SC-1000.000,11000.000,0.000,7199.280;\n"},
        {"a single point", {5, 5, 5, 5}, {5, 5, 5, 5}, "SC4999.500,4999.500,3333.000,3333.000;\n"},
    };
    for (const ExtentCase& c : cases) {
        FreshContext each_case;
        ASSERT_TRUE(hp_open("flat"));
        hp_set_extent(c.ext[0], c.ext[1], c.ext[2], c.ext[3]);
        hp_setup(c.window[0], c.window[1], c.window[2], c.window[3]);
        hp_close();
        std::string all = slurp(folder / "flat.hp");
        EXPECT_EQ(all.substr(kHeader.size(), c.scale.size()), c.scale) << c.what;
        EXPECT_EQ(all.find("nan"), std::string::npos) << c.what;
        EXPECT_EQ(all.find("inf"), std::string::npos) << c.what;
    }
}

TEST_F(HpglTest, ThePlotReplacesTheOldFileOnlyWhenComplete) {
    { std::ofstream(folder / "plan.hp") << "old plot"; }
    ASSERT_TRUE(hp_open("plan"));
    hp_set_extent(0, 0, 9.999, 6.666);
    hp_setup(-1, -1, 11, 7);
    EXPECT_EQ(slurp(folder / "plan.hp"), "old plot");
    hp_close();
    EXPECT_EQ(slurp(folder / "plan.hp"), kHeader + kSetup);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()), 1);
}

TEST_F(HpglTest, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    test::BoxCapture boxes;
    EXPECT_FALSE(hp_open("nofolder/plan"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.boxes[0].text, std::string(msg_text(12200)) + " nofolder/plan.hp (no such folder)");
    EXPECT_FALSE(hp_active());
    // Every operation does nothing while no plot is open.
    hp_set_extent(0, 0, 1, 1);
    hp_setup(0, 0, 1, 1);
    hp_move(1, 1);
    hp_line(2, 2);
    hp_title(1, 0, "t");
    hp_close();
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_EQ(hpgl_state().pen_x, 0);
}

TEST_F(HpglTest, ExtentIsKeptWhetherOrNotAPlotIsOpen) {
    hp_set_extent(1, 2, 3, 4);
    EXPECT_EQ(hpgl_state().xlo, 1);
    EXPECT_EQ(hpgl_state().yhi, 4);
}

}  // namespace
}  // namespace ravo
