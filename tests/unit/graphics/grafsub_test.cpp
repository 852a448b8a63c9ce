// The graphics device: adapter detection and selection, fonts, entering and
// leaving the graphics screen, colours, message rows and print screen.
#include <filesystem>
#include <fstream>

#include "graphics_fixture.h"
#include "tui/tutor.h"

namespace ravo::test {
namespace {

class GrafsubTest : public GraphicsTest {};

struct DetectionCase {
    int result;
    int device;
    int colours;
};

TEST_F(GrafsubTest, DetectionRulesChooseInTheirOrder) {
    const DetectedAdapter previous{77, 4};
    const DetectionCase cases[] = {
        {0x0208, 560, 16},  {0x0214, 512, 2},   {0x0300, 562, 16}, {0x0310, 563, 2},  {0x0210, 512, 2},
        {0x02B0, 560, 16},  {0x0230, 528, 16},  {0x0200, 528, 16}, {0x0080, 128, 2},  {0x0081, 130, 16},
        {0x0084, 128, 2},   {0x4000, 16384, 2}, {0x0004, 6, 2},    {0x0008, 8, 2},    {0x0010, 16, 2},
        {0x0012, 19, 16},   {0x0400, 1024, 16}, {0x2000, 8192, 16}, {0x0100, 256, 2}, {0x0800, 2048, 2},
        {0x0801, 2049, 4},  {0x0020, 32, 16},   {0x0040, 66, 2},   {0x0002, 2, 2},    {0x0000, 77, 4},
    };
    for (const DetectionCase& c : cases) {
        const DetectedAdapter d = detection_rule(c.result, previous);
        EXPECT_EQ(d.device, c.device) << std::hex << c.result;
        EXPECT_EQ(d.colours, c.colours) << std::hex << c.result;
    }
}

TEST_F(GrafsubTest, DetectionOnTheKitsAdapterSelectsVga) {
    EXPECT_FALSE(adapter_configured());
    detect_adapter();
    for (uint8_t* block : {model().graphic, graphic_template()}) {
        GraphicSettings g(block);
        EXPECT_EQ(g.adapter_marker(), "Yes");
        EXPECT_EQ(g.largest_x(), 639);
        EXPECT_EQ(g.largest_y(), 479);
        EXPECT_EQ(g.colour_count(), 16);
    }
    EXPECT_EQ(kit_current_device().code, kDeviceVga);
}

TEST_F(GrafsubTest, AKeywordOrLetterNamesItsAdapter) {
    struct Case {
        const char* keyword;
        char letter;
        int device;
    };
    const Case cases[] = {{"CGA2", '2', 6}, {"cga4", '4', 4}, {"EGAHIGH", 'i', 560}, {"EGALOW", 'L', 528},
                          {"VGA", 'V', 562}, {"MCGA", 'M', 563}, {"herc", 'H', 8},     {"AT&T", 'A', 128},
                          {"DEB", 'D', 130}};
    for (const Case& c : cases) {
        ASSERT_NE(adapter_by_keyword(c.keyword), nullptr) << c.keyword;
        EXPECT_EQ(adapter_by_keyword(c.keyword)->device, c.device);
        ASSERT_NE(adapter_by_letter(c.letter), nullptr) << c.letter;
        EXPECT_EQ(adapter_by_letter(c.letter)->device, c.device);
    }
    EXPECT_EQ(adapter_by_letter('1'), adapter_by_letter('M'));
    EXPECT_EQ(adapter_by_letter('3')->device, 561);
    EXPECT_EQ(adapter_by_keyword("WYSEHIGH")->device, 64);
    EXPECT_EQ(adapter_by_keyword("EGAMONO"), nullptr);
    EXPECT_EQ(adapter_by_letter('Q'), nullptr);
}

TEST_F(GrafsubTest, CellSizesAndDrawingAreaFollowTheAdapter) {
    struct Case {
        int device, colours, cell_w, cell_h, area_top;
    };
    const Case cases[] = {{kDeviceVga, 16, 8, 19, 441}, {kDeviceHercules, 2, 9, 14, 319}, {kDeviceCga2, 2, 8, 8, 183}};
    for (const Case& c : cases) {
        select_adapter(c.device, c.colours);
        EXPECT_EQ(cell_width(), c.cell_w);
        EXPECT_EQ(cell_height(), c.cell_h);
        EXPECT_EQ(drawing_area_top(), c.area_top);
    }
}

TEST_F(GrafsubTest, ABlankMarkerIsNoAdapterAndRefusesTheGraphicsScreen) {
    put_text_padded(model().graphic, gset::kAdapterMarker, gset::kMarkerWidth, "   ");
    EXPECT_EQ(enter_graphics(), 1);
    ASSERT_EQ(boxes->texts().size(), 1u);
    EXPECT_EQ(boxes->texts()[0], "Graphic device not configured yet!");
    EXPECT_FALSE(graphics_active());
    EXPECT_FALSE(kit_graphics_shown());
}

TEST_F(GrafsubTest, EnterAndLeaveKeepTheTextScreenAndThePointerMode) {
    scr_puts(10, 5, "listing text");
    const int mode = mouse_current_mode();
    enter_vga();
    EXPECT_TRUE(graphics_active());
    EXPECT_TRUE(kit_graphics_shown());
    EXPECT_TRUE(graphics_screen_active());
    EXPECT_EQ(mouse_current_mode(), mouse::Graphics);
    EXPECT_EQ(text_at_row(10), "");
    // The drawing area is outlined in colour 15 below the message rows.
    EXPECT_EQ(kit_pixel(0, 0), 15);
    EXPECT_EQ(kit_pixel(639, 441), 15);
    EXPECT_EQ(kit_pixel(320, 460), 0);
    leave_graphics();
    EXPECT_FALSE(kit_graphics_shown());
    EXPECT_EQ(mouse_current_mode(), mode);
    EXPECT_EQ(text_at_row(10).substr(5), "listing text");
}

TEST_F(GrafsubTest, TwoColourDevicesStoreEveryColourAsOne) {
    select_adapter(kDeviceHercules, 2);
    struct Case {
        int given, stored;
    };
    for (const Case c : {Case{9, 1}, Case{0, 0}, Case{15, 1}}) {
        set_drawing_colour(c.given);
        EXPECT_EQ(graphic_settings().draw_colour(), c.stored);
        set_label_colour(c.given);
        EXPECT_EQ(graphic_settings().label_colour(), c.stored);
    }
    select_adapter(kDeviceVga, 16);
    set_drawing_colour(9);
    EXPECT_EQ(graphic_settings().draw_colour(), 9);
}

TEST_F(GrafsubTest, MessagesStayInTheirRowAndNeedAMessageColour) {
    enter_vga();
    EXPECT_EQ(write_message(1, 2, "first row"), 0);
    EXPECT_EQ(write_highlighted_message(2, 0, "second"), 0);
    EXPECT_EQ(row_text(1).substr(2), "first row");
    EXPECT_EQ(row_text(2), "second");
    EXPECT_EQ(kit_text_row(2).highlighted[0], 1);
    // Row 1 covers pixel rows 461 … 479, row 2 442 … 460; nothing spills into
    // the drawing area below.
    EXPECT_GT(count_colour(1, 16, 461, 100, 479), 0);
    EXPECT_EQ(count_colour(1, 1, 1, 638, 440), 0);
    graphic_settings().set_item_colour(23, 0);
    EXPECT_EQ(write_message(1, 0, "gone"), 10);
}

// Every adapter keyword, the WYSE ones with the font 48 they load: both
// message rows' pixels stay inside their rows. Where the loaded font is
// taller than a row, the messages take the largest font that fits and the
// loaded one stays for the rest.
TEST_F(GrafsubTest, EveryAdapterKeepsItsMessagesInTheirRows) {
    std::filesystem::copy_file(RAVO_DATA_DIR "/SYSTEM48.FNT", "SYSTEM48.FNT");
    // The WYSE keywords last: the font they load stays for the adapters after it.
    for (const char* keyword : {"CGA", "CGA4", "EGA", "EGALOW", "VGA", "MCGA", "hercules", "AT&T", "DEB", "ATI800",
                                "ATI1024", "WYSEHIGH", "WYSEMED", "WYSELOW"}) {
        SCOPED_TRACE(keyword);
        const AdapterRow* adapter = adapter_by_keyword(keyword);
        ASSERT_NE(adapter, nullptr);
        const bool wyse = std::string_view(keyword).starts_with("WYSE");
        settings().adapter_device = adapter->device;
        settings().adapter_colours = adapter->colours;
        settings().font = wyse ? 48 : 0;
        apply_configured_adapter();
        ASSERT_EQ(enter_graphics(), 0);
        const KitFontMetrics loaded = kit_font_metrics();
        if (wyse) {
            EXPECT_EQ(loaded.height, 30);
        }
        const int top = screen_largest_y(), cell = cell_height();
        for (int row = 1; row <= 2; ++row) {
            SCOPED_TRACE(row);
            blank_message_row(1);
            blank_message_row(2);
            const std::vector<uint8_t> before = page_copy();
            ASSERT_EQ(write_message(row, 0, "Wgjpqy|_^ Wgjpqy|_^"), 0);
            const std::vector<uint8_t> after = page_copy();
            const int width = screen_largest_x() + 1;
            const int high = top - (row - 1) * cell, low = high - cell + 1;
            int inside = 0, outside = 0;
            for (size_t i = 0; i < after.size(); ++i) {
                const int y = top - static_cast<int>(i) / width;  // the page's rows, top first
                if (after[i] != before[i]) ++(y >= low && y <= high ? inside : outside);
            }
            EXPECT_GT(inside, 0);
            EXPECT_EQ(outside, 0);
        }
        EXPECT_EQ(kit_font_metrics().height, loaded.height);
        leave_graphics();
    }
}

TEST_F(GrafsubTest, AFontThatCannotBeLoadedKeepsThePreviousOne) {
    std::filesystem::copy_file(RAVO_DATA_DIR "/SYSTEM19.FNT", "SYSTEM19.FNT");
    load_font(19);
    ASSERT_TRUE(boxes->empty());
    const KitFontMetrics loaded = kit_font_metrics();
    EXPECT_EQ(loaded.height, 19);
    load_font(97);
    ASSERT_EQ(boxes->texts().size(), 1u);
    EXPECT_EQ(boxes->texts()[0], "Font loading error, code = -2");
    EXPECT_EQ(kit_font_metrics().height, loaded.height);
    // A file of 6000 bytes or more fills the buffer: code 0.
    std::ofstream("SYSTEM90.FNT", std::ios::binary) << std::string(6000, 'x');
    load_font(90);
    EXPECT_EQ(boxes->texts().back(), "Font loading error, code = 0");
    // Selecting another adapter keeps the loaded font.
    select_adapter(kDeviceHercules, 2);
    EXPECT_EQ(kit_font_metrics().height, loaded.height);
}

TEST_F(GrafsubTest, PrintScreenWritesAPictureOrSaysItCouldNot) {
    enter_vga();
    print_screen();
    EXPECT_TRUE(boxes->empty());
    EXPECT_TRUE(std::filesystem::exists(kit_last_print_file()));
    // In a folder that no longer exists nothing can be written.
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    std::filesystem::remove("../gone");
    print_screen();
    std::filesystem::current_path("..");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->texts()[0], std::string(msg_text(12000)) + " ravo0001.png (no such folder)");
}

TEST_F(GrafsubTest, ErrorsOnTheGraphicsScreenGoToTheSecondMessageRow) {
    enter_vga();
    boxes.reset();
    set_box_presenter(show_box);  // the program's own presenter
    typed({'x', key::Escape});
    err_box("Something failed");
    EXPECT_EQ(row_text(2).substr(0, 24), "Error: Something failed.");
    EXPECT_NE(row_text(2).find("Hit ESC to continue"), std::string::npos);
    EXPECT_EQ(wcount(), 0);
}

TEST_F(GrafsubTest, TutorialTextsAreWrittenOnTheGraphicsScreen) {
    enter_vga();
    tutor_command("atsay 1 Look at the drawing");
    EXPECT_EQ(row_text(1), "  Look at the drawing");
    // The wait's prompt goes near the bottom of the page: its row 24 lies
    // 19 pixels a row below the top row, at column 56.
    typed({key::Enter});
    tutor_command("wait");
    EXPECT_GT(count_colour(1, 448, 22, 639, 40), 20);
    EXPECT_EQ(count_colour(1, 0, 22, 440, 40), 0);
    EXPECT_EQ(wcount(), 0);
}

}  // namespace
}  // namespace ravo::test
