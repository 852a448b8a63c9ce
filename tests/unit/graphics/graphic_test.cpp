// The graphic command on the sample model, driven by scripted keys: the
// drawing, the graphic menu in the message rows, and each menu letter.
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "graphics_fixture.h"

namespace ravo::test {
namespace {

class GraphicTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        std::filesystem::copy_file(RAVO_DATA_DIR "/examples/pump.dbs", "pump.dbs");
        ASSERT_EQ(db_open("pump"), 0);
    }
    // Runs the command with the keys; the keys must end it.
    void run(std::initializer_list<int> keys) {
        typed(keys);
        EXPECT_EQ(graphic_command(), 0);
        EXPECT_TRUE(kb.keys.empty());
    }
    // The drawing area of a snapshot (the pixel rows below the message rows).
    static std::vector<uint8_t> area(const PageSnap& s) {
        return {s.pixels.begin() + 38 * 640, s.pixels.end()};
    }
    static int colour_in_area(const PageSnap& s, int colour) {
        const std::vector<uint8_t> a = area(s);
        return static_cast<int>(std::count(a.begin() + 640, a.end() - 640, colour));
    }
    static GraphicSettings g() { return graphic_settings(); }
};

TEST_F(GraphicTest, EnteringDrawsTheModelWithTheMenuInTheMessageRows) {
    scr_puts(12, 0, "the listing");
    run({key::Escape});
    ASSERT_EQ(pages.size(), 1u);
    const PageSnap& s = pages[0];
    EXPECT_TRUE(s.graphics);
    EXPECT_GT(colour_in_area(s, 7), 500);  // the pipes
    EXPECT_NE(s.row2.find(msg_text(12164)), std::string::npos);
    EXPECT_NE(s.row2.find(msg_text(12166)), std::string::npos);
    EXPECT_EQ(s.row1.substr(0, std::strlen(msg_text(12165))), msg_text(12165));
    // Escape gives the text screen back as it was.
    EXPECT_FALSE(kit_graphics_shown());
    EXPECT_FALSE(graphics_active());
    EXPECT_EQ(text_at_row(12), "the listing");
    EXPECT_TRUE(tables_built());
    EXPECT_EQ(tables_change_count(), get_u16(model().global, gcr::kChanges));
    EXPECT_TRUE(boxes->empty());
}

TEST_F(GraphicTest, TheNamesKeyPressedTwiceLeavesTheDrawingAsItWas) {
    const int state = g().item_shown(kItemNames);
    run({'N', 'N', key::Escape});
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_FALSE(area(pages[1]) == area(pages[0]));
    EXPECT_TRUE(area(pages[2]) == area(pages[0]));
    EXPECT_EQ(g().item_shown(kItemNames), state);
}

TEST_F(GraphicTest, NamesWithAFullStopCycleThroughFourStates) {
    import(std::string(kHeader) + "FROM      .A  0  0  0  P6  CS  L1\nTO        B  100\nTO        .C  *  100\n"
                                  "TO        D  *  *  100\n");
    g().set_item_shown(kItemNames, 0);
    run({'N', 'N', 'N', 'N', key::Escape});
    ASSERT_EQ(pages.size(), 5u);
    // none, ordinary names, both, ordinary names, none
    EXPECT_TRUE(area(pages[4]) == area(pages[0]));
    EXPECT_TRUE(area(pages[3]) == area(pages[1]));
    EXPECT_FALSE(area(pages[1]) == area(pages[0]));
    EXPECT_FALSE(area(pages[2]) == area(pages[1]));
    EXPECT_EQ(g().item_shown(kItemNames), 0);
}

TEST_F(GraphicTest, TheOrbitTurnsTiltsAndSetsThePerspective) {
    run({'V', 'O', '4', '8', '+', key::Left, key::Enter, key::Escape});
    EXPECT_EQ(g().preset_view(), 0);
    EXPECT_EQ(g().perspective(), 1);
    EXPECT_FLOAT_EQ(g().eye_offset(), 100.0f / 1.1f);
    // Each orbit frame shows the outline and the orbit's message.
    ASSERT_GE(pages.size(), 8u);
    for (size_t i = 2; i < 7; ++i) {
        EXPECT_EQ(pages[i].row1.substr(0, 10), std::string(msg_text(14806)).substr(0, 10)) << i;
        EXPECT_GT(colour_in_area(pages[i], 7), 100) << i;
    }
    // r2 = r0 x r1 after the turns.
    vec3 r0{g().matrix(0), g().matrix(1), g().matrix(2)}, r1{g().matrix(3), g().matrix(4), g().matrix(5)}, r2;
    vcross3(r0, r1, r2);
    EXPECT_NEAR(g().matrix(6), r2.x, 1e-6f);
    EXPECT_NEAR(g().matrix(8), r2.z, 1e-6f);
    // The whole model is drawn again afterwards from rebuilt tables.
    EXPECT_GT(colour_in_area(pages.back(), 7), 500);
}

TEST_F(GraphicTest, PlusThenMinusBringsTheEyeBackAndSlashEndsThePerspective) {
    run({'V', 'O', '+', '-', key::Enter, 'V', 'O', '/', key::Escape, key::Escape});
    EXPECT_NEAR(g().eye_offset(), 100.0f, 1e-4f);
    EXPECT_EQ(g().perspective(), 0);
}

TEST_F(GraphicTest, TheSlowSwitchTurnsByOneDegree) {
    setdebug("slow");
    choose_preset(0);
    const float before = g().matrix(0);
    run({'V', 'O', '4', key::Enter, key::Escape});
    const double cosine = g().matrix(0) * before + g().matrix(2) * -before;
    EXPECT_NEAR(std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / M_PI, 1.0, 0.05);  // 15 without the switch
}

TEST_F(GraphicTest, WhatTheCommandChangesIsSavedWithTheModel) {
    run({'V', 'Y', 'N', 'X', 'R', 'Z', key::Enter, '6', '8', key::Enter, key::Escape});
    const std::vector<uint8_t> record(graphic_settings().record(), graphic_settings().record() + kGraphicRecordSize);
    db_save("saved", false);
    model_reset();
    ASSERT_EQ(db_open("saved"), 0);
    EXPECT_EQ(g().preset_view(), 2);
    EXPECT_EQ(g().item_shown(kItemAxis), 2);
    EXPECT_EQ(g().zoom_flag(), 1);
    EXPECT_TRUE(std::equal(record.begin(), record.end(), graphic_settings().record()));
}

TEST_F(GraphicTest, AxisViewsComeFromTheViewMenuAndEscapeRedrawsNothing) {
    run({'V', 'X', 'V', key::Escape, key::Escape});
    EXPECT_EQ(g().preset_view(), 1);
    EXPECT_EQ(g().matrix(0), 1.0f);
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_TRUE(area(pages[4]) == area(pages[2]));
}

TEST_F(GraphicTest, ZoomingBetweenTwoCornersNarrowsTheWindow) {
    run({'Z', key::Enter, '6', '6', '8', '8', key::Enter, key::Escape});
    EXPECT_EQ(g().zoom_flag(), 1);
    const float zoomed = g().real(grec::kZoomWindow, 2) - g().real(grec::kZoomWindow, 0);
    EXPECT_GT(zoomed, 0.0f);
    EXPECT_LT(zoomed, (g().real(grec::kFitExtent, 2) - g().real(grec::kFitExtent, 0)) / 2);
    EXPECT_NE(pages[1].row1.find(msg_text(14853)), std::string::npos);
    EXPECT_NE(pages[2].row1.find(msg_text(14854)), std::string::npos);
}

TEST_F(GraphicTest, EscapeAtEitherCornerLeavesTheDrawingAndTheWindow) {
    run({'Z', key::Escape, 'Z', key::Enter, '6', key::Escape, key::Escape});
    EXPECT_EQ(g().zoom_flag(), 0);
    ASSERT_EQ(pages.size(), 7u);
    EXPECT_TRUE(area(pages[2]) == area(pages[0]));  // the cursor is gone again
    EXPECT_TRUE(area(pages[6]) == area(pages[0]));  // and so is the rubber box
    EXPECT_FALSE(area(pages[5]) == area(pages[0]));  // which was shown
}

TEST_F(GraphicTest, CoincidingCornersStillGiveAWindow) {
    run({'Z', key::Enter, key::Enter, key::Escape});
    EXPECT_EQ(g().zoom_flag(), 1);
    EXPECT_GT(g().real(grec::kWindow, 2), g().real(grec::kWindow, 0));
    EXPECT_GT(g().real(grec::kWindow, 3), g().real(grec::kWindow, 1));
}

TEST_F(GraphicTest, InitialShowsTheWholeModelAfterAZoom) {
    g().set_first_point(3);
    run({'Z', key::Enter, '6', '8', key::Enter, 'I', key::Escape});
    EXPECT_EQ(g().zoom_flag(), 0);
    EXPECT_EQ(g().first_point(), 1);
    EXPECT_EQ(g().last_point(), 999);
    // Lines 1 and 2 are drawn again.
    EXPECT_GT(colour_in_area(pages.back(), 7), colour_in_area(pages[0], 7));
}

TEST_F(GraphicTest, TheAxisMenuMovesAndRemovesTheTriad) {
    run({'X', 'B', 'X', 'E', key::Escape});
    EXPECT_EQ(g().item_shown(kItemAxis), 0);
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_FALSE(area(pages[2]) == area(pages[0]));
    // Moved to corner 4 (bottom left): axis colour there, none at corner 1.
    const std::vector<uint8_t> moved = area(pages[2]);
    int left = 0, right = 0;
    for (int y = 300; y < 441; ++y)
        for (int x = 1; x < 639; ++x) (x < 320 ? left : right) += moved[static_cast<size_t>(y * 640 + x)] == 2;
    EXPECT_GT(left, 10);
    EXPECT_EQ(right, 0);
    typed({'X', 'T', key::Escape});
    graphic_command();
    EXPECT_EQ(g().item_shown(kItemAxis), 3);
    EXPECT_EQ(g().triad_position(), 3);
}

TEST_F(GraphicTest, PrintWritesThePictureWithTheVersionLine) {
    run({'E', key::Escape});
    EXPECT_TRUE(std::filesystem::exists(kit_last_print_file()));
    EXPECT_GT(std::filesystem::file_size(kit_last_print_file()), 100u);
    EXPECT_TRUE(boxes->empty());
}

TEST_F(GraphicTest, AModelWithoutAPipeRunIsRefusedWithANote) {
    model_reset();
    db_new("EMPTY");
    run({});
    ASSERT_EQ(boxes->texts().size(), 1u);
    EXPECT_EQ(boxes->texts()[0], msg_text(12183));
    EXPECT_TRUE(pages.empty());
}

TEST_F(GraphicTest, TheTablesAreRebuiltWhenTheModelChanged) {
    run({key::Escape});
    put_u16(model().global, gcr::kChanges, get_u16(model().global, gcr::kChanges) + 1u);
    run({key::Escape});
    EXPECT_EQ(tables_change_count(), get_u16(model().global, gcr::kChanges));
    free_drawing_tables();
    EXPECT_FALSE(tables_built());
    EXPECT_EQ(tables_change_count(), -1);
}

// ---- damaged graphic records ----------------------------------------------------------

struct Damage {
    const char* what;
    std::function<void(GraphicSettings&)> apply;
    std::function<bool(const GraphicSettings&)> repaired;
};

TEST_F(GraphicTest, ADamagedGraphicRecordIsPutRightAndDrawnInsideThePage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Damage cases[] = {
        {"matrix of NaN", [&](GraphicSettings& s) { for (int i = 0; i < 9; ++i) s.set_matrix(i, nan); },
         [](const GraphicSettings& s) { return s.matrix(4) == 0.8165f; }},
        {"infinite matrix", [&](GraphicSettings& s) { s.set_matrix(3, inf); },
         [](const GraphicSettings& s) { return std::isfinite(s.matrix(3)); }},
        {"zero matrix row", [](GraphicSettings& s) { for (int i = 0; i < 3; ++i) s.set_matrix(i, 0); },
         [](const GraphicSettings& s) { return s.matrix(0) == 0.70711f; }},
        {"zero viewport", [](GraphicSettings& s) { for (int i = 0; i < 4; ++i) s.set_real(grec::kViewport, i, 0); },
         [](const GraphicSettings& s) { return s.real(grec::kViewport, 2) == 9.0f; }},
        {"negative viewport", [](GraphicSettings& s) { s.set_real(grec::kViewport, 3, -6); },
         [](const GraphicSettings& s) { return s.real(grec::kViewport, 3) == 6.0f; }},
        {"window of zero size", [](GraphicSettings& s) { for (int i = 0; i < 4; ++i) s.set_real(grec::kWindow, i, 1); },
         [](const GraphicSettings& s) { return s.real(grec::kWindow, 2) > s.real(grec::kWindow, 0); }},
        {"range 0 to 5000", [](GraphicSettings& s) { s.set_first_point(0); s.set_last_point(5000); },
         [](const GraphicSettings& s) { return s.first_point() == 1 && s.last_point() == 999; }},
        {"range backwards", [](GraphicSettings& s) { s.set_first_point(900); s.set_last_point(-3); },
         [](const GraphicSettings& s) { return s.first_point() == 1 && s.last_point() == 999; }},
        {"sizes not numbers",
         [](GraphicSettings& s) { for (int i : {0, 22, 24, 25}) put_text(s.record(), grec::kItems + 6 * i + 2, 4, "x#"); },
         [](const GraphicSettings& s) { return s.item_size_text(25) == "10"; }},
        {"axis corner 9", [](GraphicSettings& s) { s.set_item_shown(kItemAxis, 9); s.set_triad_position(-2); },
         [](const GraphicSettings& s) { return s.item_shown(kItemAxis) == 1 && s.triad_position() == 1; }},
        {"eye on the model", [](GraphicSettings& s) { s.set_perspective(1); s.set_eye_offset(0); },
         [](const GraphicSettings& s) { return std::isfinite(s.real(grec::kWindow, 0)); }},
        {"eye offset NaN", [&](GraphicSettings& s) { s.set_perspective(1); s.set_eye_offset(nan); },
         [](const GraphicSettings& s) { return s.eye_offset() == 100.0f; }},
        {"eye of NaN", [&](GraphicSettings& s) { s.set_perspective(1); s.set_real(grec::kEye, 1, nan); },
         [](const GraphicSettings& s) { return s.perspective() == 0; }},
        {"zoom window NaN", [&](GraphicSettings& s) { s.set_zoom_flag(1); s.set_real(grec::kZoomWindow, 1, nan); },
         [](const GraphicSettings& s) { return s.zoom_flag() == 0; }},
    };
    std::vector<uint8_t> saved(model().graphic, model().graphic + kGraphicSettingsSize);
    for (const Damage& c : cases) {
        std::copy(saved.begin(), saved.end(), model().graphic);
        GraphicSettings s = graphic_settings();
        c.apply(s);
        free_drawing_tables();
        pages.clear();
        run({key::Escape});
        EXPECT_TRUE(c.repaired(graphic_settings())) << c.what;
        ASSERT_EQ(pages.size(), 1u) << c.what;
        EXPECT_GT(colour_in_area(pages[0], 7), 0) << c.what;
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(graphic_settings().real(grec::kWindow, i))) << c.what;
    }
}

}  // namespace
}  // namespace ravo::test
