// The Symbols menu, the dimensions key and the plot key of the graphic
// command on the sample model, driven by scripted keys.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/dbio.h"
#include "graphics/hpgl.h"
#include "graphics/plotsymb.h"
#include "graphics_fixture.h"

namespace ravo::test {
namespace {

class SymbolsMenuTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        std::filesystem::copy_file(RAVO_DATA_DIR "/examples/pump.dbs", "pump.dbs");
        ASSERT_EQ(db_open("pump"), 0);
        set_model_name("pump");
    }
    void run(std::initializer_list<int> keys) {
        typed(keys);
        EXPECT_EQ(graphic_command(), 0);
        EXPECT_TRUE(kb.keys.empty());
    }
    static std::vector<uint8_t> area(const PageSnap& s) { return {s.pixels.begin() + 38 * 640, s.pixels.end()}; }
    static GraphicSettings g() { return graphic_settings(); }
    static std::string slurp(const char* name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Every letter of the Symbols menu, pressed twice, leaves the drawing and
// the shown bytes as they were; pressed once it changes the drawing of
// every kind the sample has.
TEST_F(SymbolsMenuTest, EveryLetterPressedTwiceLeavesTheDrawingAsItWas) {
    struct Case {
        int letter;
        std::vector<int> items;
        bool sample_has;  // the pump sample has rows of the kind
    };
    const Case cases[] = {
        {'P', {0}, true},        {'A', {1}, true},   {'S', {2}, true},   {'V', {17}, true},
        {'R', {19}, true},       {'B', {20}, false}, {'G', {18}, true},  {'T', {21}, true},
        {'F', {14}, true},       {'I', {12}, true},  {'U', {16}, false}, {'W', {13}, true},
        {'M', {15}, false},      {'H', {30}, false}, {'Q', {31, 32}, false},
    };
    for (const Case& c : cases) {
        pages.clear();
        run({'S', c.letter, c.letter, key::Escape, key::Escape});
        ASSERT_EQ(pages.size(), 5u) << char(c.letter);
        EXPECT_EQ(area(pages[2]) != area(pages[1]), c.sample_has) << char(c.letter);
        EXPECT_TRUE(area(pages[3]) == area(pages[1])) << char(c.letter);
        for (int item : c.items) EXPECT_EQ(g().item_shown(item), 1) << char(c.letter) << " item " << item;
    }
    EXPECT_TRUE(boxes->empty());
}

TEST_F(SymbolsMenuTest, AllOffThenAllOnShowsTheSameDrawing) {
    run({'S', 'N', 'C', key::Escape, key::Escape});
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_TRUE(area(pages[3]) == area(pages[1]));
    EXPECT_FALSE(area(pages[2]) == area(pages[1]));
    // With everything off only the pipes and the triad are left: the same
    // page as a fresh drawing with every symbol item hidden.
    const std::vector<uint8_t> none = area(pages[2]);
    for (int item : {0, 1, 2, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 30, 31, 32}) g().set_item_shown(item, 0);
    pages.clear();
    run({key::Escape});
    EXPECT_TRUE(area(pages[0]) == none);
}

// A kind switched off stays off for the next drawing.
TEST_F(SymbolsMenuTest, AKindSwitchedOffIsLeftOutOfTheNextDrawing) {
    run({'S', 'V', key::Escape, key::Escape});
    EXPECT_EQ(g().item_shown(17), 0);
    const std::vector<uint8_t> without_valves = area(pages[2]);
    pages.clear();
    run({key::Escape});
    EXPECT_TRUE(area(pages[0]) == without_valves);
}

TEST_F(SymbolsMenuTest, DimensionsKeyAddsAndRemovesTheDimensions) {
    const int shown = g().item_shown(kItemDimensions);
    run({'D', 'D', key::Escape});
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_FALSE(area(pages[1]) == area(pages[0]));
    EXPECT_TRUE(area(pages[2]) == area(pages[0]));
    EXPECT_EQ(g().item_shown(kItemDimensions), shown);
}

TEST_F(SymbolsMenuTest, DimensionsNeedTheProgramNumber) {
    program().number = 10;
    run({'D', key::Escape});
    EXPECT_TRUE(area(pages[1]) == area(pages[0]));
}

// H writes pump.hp: the plotter set-up, the drawing, the version line and
// the title; the screen shows the same drawing with both lines.
TEST_F(SymbolsMenuTest, PlotKeyWritesThePlotOfTheWindow) {
    run({'H', key::Escape});
    ASSERT_TRUE(std::filesystem::exists("pump.hp"));
    const std::string plot = slurp("pump.hp");
    EXPECT_EQ(plot.rfind("IN;VS10;DT\3;SP1;\nSC", 0), 0u);
    const std::string title = get_text(model().global, gcr::kTitles[0], gcr::kTitleWidth);
    EXPECT_NE(plot.find("LB" + title + "\3\n"), std::string::npos);
    EXPECT_NE(plot.find("LBFlexaris version 4.40      "), std::string::npos);
    EXPECT_NE(plot.find("CI"), std::string::npos);  // the point marks
    EXPECT_NE(plot.find("LBX\3"), std::string::npos);  // the triad's letters
    EXPECT_FALSE(hp_active());
    // The screen is drawn again as the plot is: the same drawing as before.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(area(pages[1]) == area(pages[0]));
    EXPECT_TRUE(boxes->empty());
}

TEST_F(SymbolsMenuTest, PlotThatCannotBeCreatedStillDrawsTheScreen) {
    std::filesystem::create_directory("pump.hp");  // the name is taken by a folder
    run({'H', key::Escape});
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, std::string(msg_text(12200)) + " pump.hp (is a folder)");
    EXPECT_TRUE(std::filesystem::is_directory("pump.hp"));
    EXPECT_FALSE(hp_active());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(area(pages[1]) == area(pages[0]));
}

}  // namespace
}  // namespace ravo::test
