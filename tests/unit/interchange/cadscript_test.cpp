// The CAD script output on its own: each operation's exact text, the sheet
// mapping, the block names and rotations, and the file it leaves. Expected
// texts are worked out by hand from the sheet of 13.5 x 9 drawing units.

#include "fresh_context.h"
#include "interchange/cadscript.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "box_capture.h"
#include "graphics/output.h"
#include "core/debug.h"
#include "core/message.h"
#include "scratch.h"
#include "work_folder.h"

namespace ravo {
namespace {

namespace fs = std::filesystem;

using test::read_text;

// Lines joined with the script's line end.
std::string crlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

const std::string kHeader = crlf({"UNDO Control None", "BLIPMODE Off"});
const std::string kSheet = crlf({"ZOOM Window 0.0000,0.0000 13.5000,9.0000",
                                 "PLINE 0.0000,0.0000 0.0000,9.0000 13.5000,9.0000 "
                                 "13.5000,0.0000 0.0000,0.0000",
                                 ""});
const std::string kClosing = crlf({"LAYER Set 0", "", "BLIPMODE On", "UNDO All"});

// A window whose view units are the drawing units.
constexpr ViewBox kSheetWindow{0, 0, 13.5f, 9};
// Two view units per drawing unit, the lower left corner at (-5, 2).
constexpr ViewBox kHalfWindow{-5, 2, 22, 20};

ModelSpot spot(float x, float y) { return {{}, {x, y}}; }

class CadScriptTest : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    void SetUp() override { msg_open(RAVO_DATA_DIR "/ravo.msg"); }

    // What the operations write after the sheet commands of the window,
    // before the closing commands.
    std::string body(const ViewBox& window, const std::function<void(CadScript&)>& draw) {
        CadScript script;
        EXPECT_TRUE(script.open("SMALL"));
        script.set_view({window, window, window});
        draw(script);
        script.close();
        const std::string text = read_text(folder / "SMALL.scr");
        const std::string head = kHeader + kSheet;
        EXPECT_EQ(text.substr(0, head.size()), head);
        if (text.size() < head.size() + kClosing.size()) {
            ADD_FAILURE() << "script too short: " << text;
            return text;
        }
        EXPECT_EQ(text.substr(text.size() - kClosing.size()), kClosing);
        return text.substr(head.size(), text.size() - head.size() - kClosing.size());
    }

    test::WorkFolder folder{"ravo-cadscript"};
    test::BoxCapture boxes;
};

TEST_F(CadScriptTest, LineWidthChoosesLineOrWidePolyline) {
    struct Case {
        int width;
        std::string text;
    };
    const Case cases[] = {
        {0, crlf({"LINE 3.0000,1.0000", "6.0000,4.0000", ""})},
        {1, crlf({"LINE 3.0000,1.0000", "6.0000,4.0000", ""})},
        {2, crlf({"PLINE 3.0000,1.0000", "Width 0.0054", "", "6.0000,4.0000", ""})},
        {3, crlf({"PLINE 3.0000,1.0000", "Width 0.0081", "", "6.0000,4.0000", ""})},
        {10, crlf({"PLINE 3.0000,1.0000", "Width 0.0270", "", "6.0000,4.0000", ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(body(kHalfWindow,
                       [&](CadScript& s) {
                           s.line_width(c.width);
                           s.move({1, 4});
                           s.line({7, 10});
                       }),
                  c.text);
    }
}

TEST_F(CadScriptTest, WindowCornersMapToSheetCorners) {
    struct Case {
        ViewBox window;
        vec2 view;
        std::string sheet;
    };
    const Case cases[] = {
        {kHalfWindow, {-5, 2}, "0.0000,0.0000"},
        {kHalfWindow, {22, 20}, "13.5000,9.0000"},
        {kHalfWindow, {-5, 20}, "0.0000,9.0000"},
        {kHalfWindow, {8.5f, 11}, "6.7500,4.5000"},
        {{0, 0, 135, 45}, {135, 45}, "13.5000,9.0000"},
        {{0, 0, 135, 45}, {13.5f, 9}, "1.3500,1.8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        EXPECT_EQ(body(c.window, [&](CadScript& s) { s.point_mark({{}, c.view}, 0.5f); }),
                  crlf({"DOUGHNUT 0 0.0540 " + c.sheet, ""}));
    }
}

TEST_F(CadScriptTest, CadsymbWritesViewPointsUnchanged) {
    setdebug("cadsymb");
    EXPECT_EQ(body(kHalfWindow,
                   [](CadScript& s) {
                       s.move({-5, 2});
                       s.line({22, 20});
                   }),
              crlf({"LINE -5.0000,2.0000", "22.0000,20.0000", ""}));
}

TEST_F(CadScriptTest, NumbersHaveFourDecimalsRoundedAsTheCLibraryDoes) {
    setdebug("cadsymb");
    struct Case {
        float value;
        std::string text;
    };
    const Case cases[] = {
        {1.25f, "1.2500"},
        {-2.5f, "-2.5000"},
        {0.03125f, "0.0312"},  // exact ties go to the even last decimal
        {0.09375f, "0.0938"},
        {123456.78125f, "123456.7812"},
        {0.99999f, "1.0000"},
        {-0.00001f, "-0.0000"},
        {2e6f, "2000000.0000"},
        {12.34567f, "12.3457"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(body(kSheetWindow,
                       [&](CadScript& s) {
                           s.move({c.value, 0});
                           s.line({0, c.value});
                       }),
                  crlf({"LINE " + c.text + ",0.0000", "0.0000," + c.text, ""}));
    }
}

TEST_F(CadScriptTest, LayerHasOnAndOffForms) {
    struct Case {
        int category, colour;
        bool shown;
        std::string text;
    };
    const Case cases[] = {
        {0, 3, true, crlf({"LAYER Make 0 Color 3 0", "On 0", ""})},
        {12, 14, true, crlf({"LAYER Make SUPPORT Color 14 SUPPORT", "On SUPPORT", ""})},
        {93, 3, false, crlf({"LAYER Make NAME Color 3 NAME", "Off NAME Yes", ""})},
        {31, 0, false,
         crlf({"LAYER Make DISPLACEMENT Color 0 DISPLACEMENT", "Off DISPLACEMENT Yes", ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(body(kSheetWindow, [&](CadScript& s) { s.layer(c.category, c.colour, c.shown); }),
                  c.text);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CadScriptTest, UnknownLayerIsAnInternalErrorAndWritesNothing) {
    EXPECT_EQ(body(kSheetWindow, [](CadScript& s) { s.layer(2, 1, true); }), "");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::Internal);
}

TEST_F(CadScriptTest, PolylineStartsAtThePenAndLeavesItOnItsLastPoint) {
    const ModelSpot arc[] = {spot(2, 2), spot(3, 2.5f)};
    EXPECT_EQ(body(kSheetWindow,
                   [&](CadScript& s) {
                       s.move({1, 1});
                       s.bend_arc({{}, {}, {}, 0, 0, arc});
                       s.line_relative({1, 0});
                   }),
              crlf({"PLINE 1.0000,1.0000", "2.0000,2.0000", "3.0000,2.5000", "",  //
                    "LINE 3.0000,2.5000", "4.0000,2.5000", ""}));
}

TEST_F(CadScriptTest, StrokesAreRelativeLinesAndMovesInTheFrame) {
    const Stroke strokes[] = {{kPenDraw, 0, 4}, {kPenMove, 2, 0}, {kPenDraw, -4, 0}};
    EXPECT_EQ(body(kSheetWindow,
                   [&](CadScript& s) {
                       s.strokes({{0.5f, 0}, {0, 0.25f}, {1, 1}}, strokes);
                   }),
              crlf({"LINE 1.0000,1.0000", "1.0000,2.0000", "",  //
                    "LINE 2.0000,2.0000", "0.0000,2.0000", ""}));
}

TEST_F(CadScriptTest, NameLabelHasLeaderThenText) {
    // h = 0.135 x 2: the leader goes 2h along the offset, then 0.8h along the
    // reading direction, and the text starts 0.3h further.
    const std::string leader = crlf({"LINE 1.0000,1.0000", "1.0000,1.5400", "",  //
                                     "LINE 1.0000,1.5400", "1.2160,1.5400", ""});
    struct Case {
        vec2 direction;
        std::string text;
    };
    const Case cases[] = {
        {{1, 0}, "TEXT 1.2970,1.5400 0.2700 2.2970,1.5400 A1\r\n"},
        {{-1, 0}, "TEXT 1.2970,1.5400 0.2700 2.2970,1.5400 A1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction.x);
        EXPECT_EQ(body(kSheetWindow,
                       [&](CadScript& s) {
                           s.name_label({spot(1, 1), c.direction, {0, 1}, 2, "A1"});
                           s.line_relative({0, 1});  // the pen stays at the leader's end
                       }),
                  leader + c.text + crlf({"LINE 1.2160,1.5400", "1.2160,2.5400", ""}));
    }
}

TEST_F(CadScriptTest, TextsNeverReadLeftOrDown) {
    struct Case {
        vec2 direction;
        std::string end;  // the angle point of a centred text at (2, 2)
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, "2.5000,2.5000"},
        {{-0.5f, 0.25f}, "2.5000,1.7500"},
        {{-0.5f, -0.25f}, "2.5000,2.2500"},
        {{0.00005f, -0.5f}, "2.0000,2.5000"},
        {{-0.00005f, 0.5f}, "2.0000,2.5000"},
        {{0.0002f, -0.3f}, "2.0002,1.7000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        EXPECT_EQ(body(kSheetWindow, [&](CadScript& s) { s.text_centred({2, 2}, "12.5", c.direction, 1); }),
                  "TEXT C 2.0000,2.0000 0.1350 " + c.end + " 12.5\r\n");
    }
}

TEST_F(CadScriptTest, UprightLabelKeepsItsSmallSlantButCentredTextDoesNot) {
    // One view unit in x is 10000 drawing units, so a slant of 0.00008 shows.
    const ViewBox narrow{0, 0, 0.00135f, 9};
    const vec2 up_ish{0.00008f, -1};
    EXPECT_EQ(body(narrow, [&](CadScript& s) { s.text_centred({0, 0}, "T", up_ish, 1); }),
              "TEXT C 0.0000,0.0000 0.1350 0.0000,1.0000 T\r\n");
    EXPECT_EQ(body(narrow, [&](CadScript& s) { s.name_label({spot(0, 0), up_ish, {0, 0}, 1, "T"}); }),
              crlf({"LINE 0.0000,0.0000", "0.0000,0.0000", "",  //
                    "LINE 0.0000,0.0000", "0.0864,0.1080", "",  //
                    "TEXT 0.1188,0.1485 0.1350 0.9188,1.1485 T"}));
}

TEST_F(CadScriptTest, MiddleAndNextLineTexts) {
    EXPECT_EQ(body(kHalfWindow,
                   [](CadScript& s) {
                       s.text_middle({1, 4}, "X", {-2, 0});
                       s.text_first_line({3, 6}, {2, 0}, "X=10", 2);
                       s.text_next_line("Y=-2");
                       s.axis_letter({-5, 2}, "Z");
                   }),
              crlf({"TEXT M 3.0000,1.0000 0.2025 2.0000,1.0000 X",
                    "TEXT C 4.0000,2.0000 0.2700 5.0000,2.0000 X=10", "TEXT  Y=-2",
                    "TEXT M 0.0000,0.0000 0.2025 0.5000,0.0000 Z"}));
}

SymbolPlacement placement(int category, int sub_type, vec2 u, vec2 v, vec2 origin) {
    SymbolPlacement p;
    p.category = category;
    p.sub_type = sub_type;
    p.frame = {u, v, origin};
    return p;
}

TEST_F(CadScriptTest, UndirectedSymbolsTurnTheSameWayWhateverThePipe) {
    struct Case {
        int category;
        vec2 pipe;
        std::string block;
    };
    const Case cases[] = {
        {13, {0.5f, 0}, "SIF"},      {13, {0, 0.5f}, "SIF"},  {13, {-0.35f, 0.35f}, "SIF"},
        {14, {0.5f, 0.1f}, "WEIGHT"}, {17, {0, -0.5f}, "CUT"}, {25, {0.5f, 0}, "TEE"},
        {36, {0.5f, 0}, "HIS"},      {38, {0.2f, 0.4f}, "MRS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block + " " + std::to_string(c.pipe.x) + "," + std::to_string(c.pipe.y));
        EXPECT_EQ(body(kHalfWindow,
                       [&](CadScript& s) {
                           s.insert_symbol(placement(c.category, 0, c.pipe, {0, 1}, {-1, 8}));
                       }),
                  crlf({"INSERT " + c.block + " 2.0000,3.0000", "5.0000 5.0000 2.1483,2.9144"}));
    }
}

TEST_F(CadScriptTest, DirectedSymbolsMirrorAndReverseOnVerticalPipes) {
    struct Case {
        const char* what;
        int category, sub_type;
        vec2 pipe, direction;
        std::string block, scale_line;
    };
    const Case cases[] = {
        {"support, vertical pipe, up and left: reversed", 12, 5, {0, 1}, {-0.6f, 0.8f},
         "SNUBBER", "10.0000 10.0000 5.6000,4.2000"},
        {"the same, pipe running down", 12, 5, {0, -1}, {-0.6f, 0.8f}, "SNUBBER",
         "10.0000 10.0000 5.6000,4.2000"},
        {"support, vertical pipe, up and right: mirrored and reversed", 12, 8, {0, 1},
         {0.6f, 0.8f}, "ROTATION", "10.0000 -10.0000 4.4000,4.2000"},
        {"support, vertical pipe, down and left: mirrored only", 12, 10, {0, 1},
         {-0.6f, -0.8f}, "ONEWAY", "10.0000 -10.0000 4.4000,4.2000"},
        {"support, slanted pipe: mirrored, not reversed", 12, 9, {1, 0.2f}, {-0.6f, 0.8f},
         "INCLINED", "10.0000 -10.0000 4.4000,5.8000"},
        {"pipe support on a vertical pipe: reversed", 26, 21, {0, 1}, {-0.6f, 0.8f}, "RIGID",
         "10.0000 10.0000 5.6000,4.2000"},
        {"anchor on a vertical pipe: kept", 11, 0, {0, 1}, {-0.6f, 0.8f}, "ANCHOR",
         "10.0000 10.0000 4.4000,5.8000"},
        {"pipe side against the clock: not mirrored", 21, 0, {0.1f, 1}, {0.4f, -0.3f},
         "VALVE", "5.0000 5.0000 5.4000,4.7000"},
        {"pointing left stays at 180 degrees: mirrored", 22, 0, {1, 0}, {-1, 0}, "FLANGE",
         "10.0000 -10.0000 4.0000,5.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(body(kSheetWindow,
                       [&](CadScript& s) {
                           s.insert_symbol(
                               placement(c.category, c.sub_type, c.pipe, c.direction, {5, 5}));
                       }),
                  crlf({"INSERT " + c.block + " 5.0000,5.0000", c.scale_line}));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CadScriptTest, InsertIsScaledAndTurnedOnTheSheet) {
    // Two view units per drawing unit: a frame axis of 1 view unit is half a
    // drawing unit, so the block's scale is 5.
    EXPECT_EQ(body(kHalfWindow,
                   [](CadScript& s) {
                       s.insert_symbol(placement(11, 0, {0, 1}, {1, 0}, {3, 6}));
                   }),
              crlf({"INSERT ANCHOR 4.0000,2.0000", "5.0000 5.0000 4.5000,2.0000"}));
}

TEST_F(CadScriptTest, CadsymbAddsTheVectorsAndAngles) {
    setdebug("cadsymb");
    EXPECT_EQ(body(kSheetWindow,
                   [](CadScript& s) {
                       s.insert_symbol(placement(11, 0, {-1, 0}, {0, -1}, {5, 5}));
                   }),
              crlf({"INSERT ANCHOR 5.0000,5.0000", "10.0000 10.0000 5.0000,4.0000",
                    "0.0000,-1.0000 -1.0000,0.0000 90.0000,180.0000"}));
}

TEST_F(CadScriptTest, BlockNamesBySubType) {
    struct Case {
        int category, sub_type;
        std::string_view block;
    };
    const Case cases[] = {
        {12, 1, "RIGID"},     {26, 21, "RIGID"},    {12, 2, "SPRING"},   {26, 22, "SPRING"},
        {12, 3, "CONSTANT"},  {26, 23, "CONSTANT"}, {12, 4, "HANGER"},   {26, 24, "HANGER"},
        {12, 5, "SNUBBER"},   {12, 6, "GUIDE"},     {12, 7, "LINESTOP"}, {12, 8, "ROTATION"},
        {12, 9, "INCLINED"},  {26, 25, "INCLINED"}, {26, 26, "INCLINED"}, {12, 10, "ONEWAY"},
        {12, 11, "LIMITSTP"}, {11, 0, "ANCHOR"},    {21, 0, "VALVE"},    {24, 7, "BELLOW"},
        {37, 0, "HAR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(cad_block_name(c.category, c.sub_type), c.block);
    }
    EXPECT_TRUE(boxes.empty());
    // An unknown sub-type falls back to the layer name.
    EXPECT_EQ(cad_block_name(12, 12), "SUPPORT");
    EXPECT_EQ(cad_block_name(26, 0), "PSUPPORT");
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(CadScriptTest, ScriptTakesItsNameOnlyWhenClosed) {
    std::ofstream(folder / "PUMP.scr", std::ios::binary) << "old script";
    CadScript script;
    ASSERT_TRUE(script.open("PUMP                "));
    EXPECT_TRUE(output_active(OutputKind::CadScript));
    script.set_view({kSheetWindow, kSheetWindow, kSheetWindow});
    EXPECT_EQ(read_text(folder / "PUMP.scr"), "old script");
    script.close();
    EXPECT_FALSE(output_active(OutputKind::CadScript));
    EXPECT_EQ(read_text(folder / "PUMP.scr"), kHeader + kSheet + kClosing);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"PUMP.scr"});
}

TEST_F(CadScriptTest, UncreatableScriptIsReportedAndNothingIsWritten) {
    fs::create_directory(folder / "FOLDER.scr");
    std::ofstream(folder / "KEPT.scr", std::ios::binary) << "read-only script";
    fs::permissions(folder / "KEPT.scr", fs::perms::owner_read | fs::perms::group_read);
    struct Case {
        const char* name;
        const char* path;
        const char* reason;
    };
    const Case cases[] = {{"nowhere/PUMP", "nowhere/PUMP.scr", "no such folder"},
                          {"FOLDER", "FOLDER.scr", "is a folder"},
                          {"KEPT", "KEPT.scr", "permission denied"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        CadScript script;
        EXPECT_FALSE(script.open(c.name));
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(msg_text(15200)) + " " + c.path + " (" + c.reason + ")"});
        EXPECT_FALSE(output_active(OutputKind::CadScript));
        script.set_view({kSheetWindow, kSheetWindow, kSheetWindow});
        script.move({1, 1});
        script.line({2, 2});
        script.close();
        EXPECT_EQ(boxes.boxes.size(), 1u);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"FOLDER.scr", "KEPT.scr"}));
        EXPECT_EQ(read_text(folder / "KEPT.scr"), "read-only script");
    }
}

TEST_F(CadScriptTest, ShortWriteKeepsTheOldScript) {
    std::ofstream(folder / "PUMP.scr", std::ios::binary) << "old script";
    for (const rlim_t limit : {rlim_t{10}, rlim_t{70000}}) {  // at the header, after a full piece
        SCOPED_TRACE(limit);
        boxes.clear();
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
        CadScript script;
        const bool opened = script.open("PUMP");
        script.set_view({kSheetWindow, kSheetWindow, kSheetWindow});
        for (int i = 0; i < 5000; ++i) script.line({static_cast<float>(i % 13), 1});
        script.close();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_TRUE(opened);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(msg_text(15201)) + " PUMP.scr (file too large)"});
        EXPECT_EQ(read_text(folder / "PUMP.scr"), "old script");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    }
}

TEST_F(CadScriptTest, DumpscrShowsTheScriptAndLeavesTheFileEmpty) {
    setdebug("dumpscr");
    testing::internal::CaptureStderr();
    CadScript script;
    ASSERT_TRUE(script.open("PUMP"));
    script.set_view({kSheetWindow, kSheetWindow, kSheetWindow});
    script.point_mark(spot(1, 2), 1);
    script.close();
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, kHeader + kSheet + crlf({"DOUGHNUT 0 0.1080 1.0000,2.0000", ""}) + kClosing);
    ASSERT_TRUE(fs::exists(folder / "PUMP.scr"));
    EXPECT_EQ(fs::file_size(folder / "PUMP.scr"), 0u);
}

}  // namespace
}  // namespace ravo
