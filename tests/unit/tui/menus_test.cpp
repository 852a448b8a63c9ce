// The main menu bar with its pulldowns and plain bar menus, driven by key
// scripts and read back from the text page.
#include "fresh_context.h"
#include "box_capture.h"
#include "fake_display.h"
#include "tui/mouse.h"
#include "screen_fixture.h"

namespace ravo::test {
namespace {

using MenusTest = ScreenTest;

constexpr const char* kBar = "Export  Import  Graphic  File  Config  Utility  Quit";

TEST_F(MenusTest, MainMenuOpensThePulldownOfTheCurrentItem) {
    script_keys({"snap", "27"});
    EXPECT_EQ(main_menu(main_menu_table()), 27);
    ASSERT_EQ(snaps.size(), 1u);
    const PageSnapshot& s = snaps[0];
    EXPECT_EQ(s.row(2), kBar);
    EXPECT_EQ(s.attr(2, 0), 0x70);  // Export highlighted
    EXPECT_EQ(s.attr(2, 8), 0x07);
    EXPECT_EQ(s.row(1), "Write the drawing as an AutoCAD script file (.SCR)");
    EXPECT_EQ(s.topic, "Autocad");
    // Moved right from column -1 to 0; single lines, one row per item.
    EXPECT_EQ(s.row(3), "+----------------+");
    EXPECT_EQ(s.row(4), "! AutoCAD script !");
    EXPECT_EQ(s.row(5), "! Sketchmod file !");
    EXPECT_EQ(s.row(6), "! Neutral file   !");
    EXPECT_EQ(s.row(7), "! DXF drawing    !");
    EXPECT_EQ(s.row(8), "! glTF model     !");
    EXPECT_EQ(s.row(9), "! PCF file       !");
    EXPECT_EQ(s.row(10), "+----------------+");
    EXPECT_EQ(s.attr(4, 1), 0x70);
    EXPECT_EQ(s.attr(4, 16), 0x70);
    EXPECT_EQ(s.attr(5, 1), 0x07);
    for (int row = 0; row < 11; ++row) EXPECT_EQ(row_text(row), "") << row;  // all gone after
    EXPECT_EQ(wcount(), 0);
}

TEST_F(MenusTest, ArrowsMoveBetweenPulldownsAndWrapAround) {
    script_keys({"333", "snap", "331", "331", "snap", "333", "snap", "336", "snap", "328", "328",
                 "snap", "27"});
    main_menu(main_menu_table());
    ASSERT_EQ(snaps.size(), 5u);
    EXPECT_EQ(snaps[0].text(3, 7, 18), "+----------------+");  // Import
    EXPECT_EQ(snaps[0].attr(2, 8), 0x70);
    EXPECT_EQ(snaps[1].text(3, 47, 8), "+------+");  // Left from Export reaches Quit
    EXPECT_EQ(snaps[1].text(4, 47, 8), "! Quit !");
    EXPECT_EQ(snaps[1].attr(2, 48), 0x70);
    EXPECT_EQ(snaps[2].text(3, 0, 18), "+----------------+");  // Right from Quit: Export
    EXPECT_EQ(snaps[3].attr(5, 1), 0x70);  // Down
    EXPECT_EQ(snaps[3].topic, "Sketchmod");
    EXPECT_EQ(snaps[3].row(1), "Write the model as a Sketchmod model file (.EKM)");
    EXPECT_EQ(snaps[4].attr(9, 1), 0x70);  // Up twice wraps to the last item
}

TEST_F(MenusTest, KeysThatEndTheMainMenu) {
    struct Case {
        std::vector<std::string> keys;
        int result;
        char bar, pulldown;
    } cases[] = {
        {{"27"}, 27, 'E', 'A'},
        {{"110"}, 13, 'E', 'N'},         // a hot letter of the pulldown chooses it
        {{"100"}, 13, 'E', 'D'},
        {{"108"}, 13, 'E', 'L'},
        {{"113"}, 'q', 'Q', 'Q'},        // Quit has one item: ends at once
        {{"103"}, 'g', 'G', 'G'},
        {{"105", "115"}, 13, 'I', 'S'},  // a bar letter opens its pulldown
        {{"333", "13"}, 13, 'I', 'S'},
        {{"122", "327", "13"}, 13, 'E', 'A'},  // no hot letter: closes and reopens
        {{"331", "327", "13"}, 13, 'E', 'A'},  // Home goes to the first bar item
    };
    for (const Case& c : cases) {
        FreshContext each_case;  // the menus as at start
        SetUp();
        script_keys(c.keys);
        MenuEntry* bar = main_menu_table();
        EXPECT_EQ(main_menu(bar), c.result) << c.keys.front();
        EXPECT_EQ(menu_letter(bar), c.bar) << c.keys.front();
        EXPECT_EQ(menu_letter(menu_pulldown(bar)), c.pulldown) << c.keys.front();
    }
}

TEST_F(MenusTest, MenuReopensOnTheLastChoice) {
    script_keys({"105", "336", "27"});
    main_menu(main_menu_table());
    script_keys({"snap", "13"});
    EXPECT_EQ(main_menu(main_menu_table()), 13);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].text(5, 7, 18), "! Neutral file   !");
    EXPECT_EQ(snaps[0].attr(5, 8), 0x70);
    EXPECT_EQ(menu_letter(menu_pulldown(main_menu_table())), 'N');
}

TEST_F(MenusTest, NoPullDownWaitsOnTheBar) {
    settings().no_pull_down = true;
    script_keys({"snap", "113"});
    EXPECT_EQ(main_menu(main_menu_table()), 'q');
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].row(2), kBar);
    EXPECT_EQ(snaps[0].row(3), "");

    snaps.clear();
    script_keys({"101", "snap", "27"});  // a pulldown of several items still opens
    EXPECT_EQ(main_menu(main_menu_table()), 27);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].row(3), "+----------------+");
}

// Two bar items whose pulldown would pass the right edge.
struct EdgeMenu {
    MenuEntry sub[2];
    MenuEntry bar[3];
    std::string wide = std::string(68, 'A');
    EdgeMenu() {
        sub[0].width = 1;
        sub[1].hot = 'B';
        sub[1].text = "Bumblebee long";
        bar[0].width = 2;
        bar[0].position = 2;
        bar[1].hot = 'A';
        bar[1].text = wide.c_str();
        bar[1].submenu = sub;
        bar[2].hot = 'B';
        bar[2].text = "Bee";
        bar[2].submenu = sub;
    }
};

TEST_F(MenusTest, PulldownNearTheRightEdgeMovesLeft) {
    EdgeMenu m;
    script_keys({"snap", "27"});
    main_menu(m.bar);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].text(3, 62, 18), "+----------------+");
    EXPECT_EQ(snaps[0].text(4, 62, 18), "! Bumblebee long !");
}

TEST_F(MenusTest, BarMenuScrollsByWholeItemsAndReturnsLetters) {
    const char* texts[] = {"Aaaaaaaaaaaaaaa", "Bbbbbbbbbbbbbbb", "Ccccccccccccccc",
                           "Ddddddddddddddd", "Eeeeeeeeeeeeeee", "Fffffffffffffff"};
    MenuEntry menu[7];
    menu[0].width = 6;
    for (int i = 1; i <= 6; ++i) {
        menu[i].hot = texts[i - 1][0];
        menu[i].text = texts[i - 1];
    }
    script_keys({"snap", "335", "snap", "328", "13"});
    EXPECT_EQ(menu_bar(menu), 'F');
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0].row(2), "Aaaaaaaaaaaaaaa  Bbbbbbbbbbbbbbb  Ccccccccccccccc  Ddddddddddddddd");
    EXPECT_EQ(snaps[1].row(2), "Ccccccccccccccc  Ddddddddddddddd  Eeeeeeeeeeeeeee  Fffffffffffffff");
    EXPECT_EQ(snaps[1].attr(2, 51), 0x70);

    script_keys({"100"});
    EXPECT_EQ(menu_bar(menu), 'd');  // as typed
    EXPECT_EQ(menu_current(menu).hot, 'D');
    script_keys({"331", "331", "331", "331", "27"});
    EXPECT_EQ(menu_bar(menu), 27);
    EXPECT_EQ(menu_current(menu).hot, 'F');  // Left past the first wraps to the last
}

TEST_F(MenusTest, BarOnTheGraphicsScreenWritesThroughItsOperations) {
    struct Write {
        int row, column;
        std::string text;
        bool highlighted;
    };
    std::vector<Write> writes;
    graphics_screen_on(GraphicsText{
        [&](int r, int c, const char* t) { writes.push_back({r, c, t, false}); },
        [&](int r, int c, const char* t) { writes.push_back({r, c, t, true}); }});
    std::vector<uint8_t> before = page_copy();
    MenuEntry menu[3];
    menu[0].width = 2;
    menu[1] = MenuEntry{0, 0, 'V', "View", 0, "View", nullptr, 0, "Choose a view"};
    menu[2] = MenuEntry{0, 0, 'Z', "Zoom", 0, "Zoom", nullptr, 0, "Zoom in"};
    script_keys({"333", "13"});
    EXPECT_EQ(menu_bar(menu), 'Z');
    EXPECT_EQ(page_copy(), before);
    ASSERT_FALSE(writes.empty());
    const Write& last_highlight = *std::find_if(writes.rbegin(), writes.rend(),
                                                [](const Write& w) { return w.highlighted; });
    EXPECT_EQ(last_highlight.row, 2);
    EXPECT_EQ(last_highlight.column, 6);
    EXPECT_EQ(last_highlight.text, "Zoom");
    EXPECT_EQ(writes.back().text, "Zoom in");
}

TEST_F(MenusTest, PulldownWithoutAWindowIsReported) {
    BoxCapture boxes;
    for (int i = 0; i < 15; ++i) wopen(10, i * 5, 12, i * 5 + 4, "");
    script_keys({"110"});
    EXPECT_EQ(main_menu(main_menu_table()), 13);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Error opening pulldown window"});
    EXPECT_EQ(menu_letter(menu_pulldown(main_menu_table())), 'N');
}

// The mouse on the menus: a click chooses the item under the pointer.
class MenuClicks : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        open_fake_display(input);
        mouse_start();
    }
    void TearDown() override {
        mouse_stop();
        display_close();
        MenusTest::TearDown();
    }
    // The menus and the mouse as at start: no pointer report yet, nothing
    // left to read.
    void restart() {
        mouse_stop();
        display_close();
        input = FakeInput{};
        SetUp();
    }
    FakeInput input;
};

TEST_F(MenuClicks, AClickChoosesTheItemUnderThePointer) {
    struct Click {
        int row, column;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        int result;
        char bar, pulldown;
    };
    const Case cases[] = {
        {"a pulldown item", {{5, 3}}, 13, 'E', 'S'},
        {"the last character of an item", {{6, 16}}, 13, 'E', 'N'},
        {"another bar item opens its pulldown", {{2, 9}, {4, 10}}, 13, 'I', 'S'},
        {"a bar item of one entry ends at once", {{2, 49}}, 'Q', 'Q', 'Q'},
        {"beside the items nothing is chosen", {{12, 60}, {3, 5}, {2, 6}, {7, 17}}, 27, 'E', 'A'},
    };
    for (const Case& c : cases) {
        FreshContext each_case;
        restart();
        for (const Click& click : c.clicks) input.click(click.row, click.column);
        input.key(key::Escape);
        MenuEntry* bar = main_menu_table();
        EXPECT_EQ(main_menu(bar), c.result) << c.name;
        EXPECT_EQ(menu_letter(bar), c.bar) << c.name;
        EXPECT_EQ(menu_letter(menu_pulldown(bar)), c.pulldown) << c.name;
    }
}

TEST_F(MenuClicks, APickerEntryIsChosenByClickingIt) {
    const char* texts[] = {"PLANT.DBS", "PUMP.DBS", "Other name"};
    MenuEntry menu[4];
    menu[0].width = 3;
    for (int i = 1; i <= 3; ++i) {
        menu[i].hot = static_cast<char>(122 + i);
        menu[i].text = texts[i - 1];
    }
    input.click(2, 13);  // PUMP.DBS from column 11
    EXPECT_EQ(menu_bar(menu), 124);
    EXPECT_EQ(menu[0].position, 2);
    input.click(2, 9);  // between two entries: nothing, then Escape
    input.key(key::Escape);
    EXPECT_EQ(menu_bar(menu), 27);
    EXPECT_EQ(menu[0].position, 2);
}

}  // namespace
}  // namespace ravo::test
