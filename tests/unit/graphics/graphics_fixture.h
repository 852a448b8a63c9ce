// A fresh text screen, key reader, kit, model and graphics state for each
// test, in a scratch folder of its own, on a display whose keyboard is a
// list of keys. Models are made by importing a small TNF text, as a user
// would type them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "box_capture.h"
#include "tui/msgbox.h"
#include "scripted_keyboard.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/graphic_template.h"
#include "db/libutil.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "graphics/graphic.h"
#include "graphics/plot.h"
#include "graphics/primitives.h"
#include "graphics/view.h"
#include "interchange/tnfin.h"
#include "platform/display_backend.h"
#include "platform/dos.h"
#include "platform/kit.h"
#include "platform/video.h"
#include "core/debug.h"
#include "core/message.h"
#include "core/pathname.h"
#include "core/program.h"
#include "core/settings.h"
#include "fresh_context.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/keys.h"
#include "tui/mainmenu.h"
#include "tui/mouse.h"
#include "tui/msgbox.h"
#include "work_folder.h"

namespace ravo::test {

// What the graphics screen showed while a key was awaited.
struct PageSnap {
    bool graphics = false;
    std::vector<uint8_t> pixels;
    std::string row1, row2;
};

// The scripted keyboard that also keeps the graphics page at each wait.
class PageBackend final : public DisplayBackend {
public:
    PageBackend(Keyboard& keyboard, std::vector<PageSnap>& pages) : inner_(keyboard), pages_(pages) {}
    void present(const Frame& f) override { inner_.present(f); }
    void key_wait(const Frame& f) override {
        inner_.key_wait(f);
        const KitPage p = kit_page();
        pages_.push_back({kit_graphics_shown(), {p.pixels, p.pixels + static_cast<size_t>(p.width) * p.height},
                          kit_text_row(1).text, kit_text_row(2).text});
    }
    InputEvent read_input(int t) override { return inner_.read_input(t); }
    bool input_ready() override { return inner_.input_ready(); }
    void discard_input() override { inner_.discard_input(); }
    void beep() override { inner_.beep(); }

private:
    KeyboardBackend inner_;
    std::vector<PageSnap>& pages_;
};

class GraphicsTest : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    void SetUp() override {
        dos_set_virtual_clock(true);
        program().number = kProgramNumber;
        std::memcpy(model().graphic, graphic_template(), kGraphicSettingsSize);
        msg_open(RAVO_DATA_DIR "/ravo.msg");
        set_program_directory(std::string(RAVO_DATA_DIR) + "/");
        vid_init(0);
        display_open_backend(std::make_unique<PageBackend>(kb, pages), false);
        display_set_input_end_handler([] { throw InputEnded{}; });
        boxes = std::make_unique<BoxCapture>();
    }
    void TearDown() override {
        boxes.reset();
        display_close();
        display_set_input_end_handler(nullptr);
        dos_set_virtual_clock(false);
    }

    // The model of a TNF text (the importer needs the component library).
    void import(const std::string& tnf) {
        if (!lib_is_open()) {
            ASSERT_TRUE(lib_open());
        }
        std::ofstream("MODEL.tnf", std::ios::binary) << tnf;
        tnf_import("MODEL");
        boxes->clear();
    }

    // The VGA adapter selected and the graphics screen entered.
    void enter_vga() {
        select_adapter(kDeviceVga, 16);
        ASSERT_EQ(enter_graphics(), 0);
    }

    void typed(std::initializer_list<int> codes) { kb.keys.insert(kb.keys.end(), codes); }

    // Pixels of a colour inside a rectangle of the page.
    static int count_colour(int colour, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += kit_pixel(x, y) == colour;
        return n;
    }
    static std::vector<uint8_t> page_copy() {
        const KitPage p = kit_page();
        return {p.pixels, p.pixels + static_cast<size_t>(p.width) * p.height};
    }
    // A row of the text page without trailing blanks.
    static std::string text_at_row(int row) {
        std::string s;
        for (int c = 0; c < kScreenCols; ++c) s += static_cast<char>(video_page()[(row * kScreenCols + c) * 2]);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // A message row of the graphics screen without trailing blanks.
    static std::string row_text(int row) {
        std::string t = kit_text_row(row).text;
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }

    Keyboard kb;
    std::vector<PageSnap> pages;
    std::unique_ptr<BoxCapture> boxes;

private:
    WorkFolder work_{"ravo_graphics"};
};

// Runs of a small model: a FROM and TO lines, in TNF form.
inline const char* kHeader = "TITLE     Test model\nUNIT      English\nPIPE      P6  6  40\n"
                             "MATERIAL  CS  CS\nLOAD      L1  300  150\n";

}  // namespace ravo::test
