// The plot of a two-segment model, worked out by hand, and the sample
// model's plot rendered by hp2xx.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/dbio.h"
#include "graphics/hpgl.h"
#include "graphics_fixture.h"
#include "png_read.h"

namespace ravo::test {
namespace {

std::string slurp(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PlotFileTest : public GraphicsTest {
protected:
    void SetUp() override {
        setenv("RAVO_TIME", "2026-05-06 07:08:09.10", 1);
        dos_clock_init();
        GraphicsTest::SetUp();
    }
    void TearDown() override {
        GraphicsTest::TearDown();
        unsetenv("RAVO_TIME");
        dos_clock_init();
    }
};

const std::string kEnd(1, '\3');

// A run A (0, 0, 0) - B (9.999, 0, 0) - C (9.999, 6.666, 0) seen in the X
// view: the extent of all points is 9.999 x 6.666 view units, so one view
// unit is 1000 plotter units. The window is set to (-1, -1)-(11, 7):
// L = (-1000, -1000), U = (11000, 7000), T = 7000 + 8000 x 0.08 = 7640,
// w = 12000, o = 9.6. The pipes (colour 7: pen 1, size 10) are drawn three
// times, o to either side; the point marks (colour 3: pen 3, size 1.0) are
// circles of o x 2.5; the title lines stand at x = -1000 + 12000 x 0.00125
// and y = T - 8640 x 0.04 x (row - 0.5).
TEST_F(PlotFileTest, TwoSegmentsGiveThePlotWorkedOutByHand) {
    import("TITLE     Two segments\nUNIT      English\n"
           "FROM      A  0  0  0\nTO        B  9.999\nTO        C  *  6.666\n");
    recount();
    enter_vga();
    GraphicSettings g = graphic_settings();
    g.set_item_shown(kItemAxis, 0);
    choose_preset(1);
    ASSERT_EQ(build_tables(), 0);
    fit_to_drawn_range();
    const float window[4] = {-1, -1, 11, 7};
    for (int i = 0; i < 4; ++i) g.set_real(grec::kWindow, i, window[i]);
    set_model_name("two");
    ASSERT_TRUE(hp_open(model_name()));
    plot_window();

    const std::string version =
        "Flexaris version 4.40      ---- Your Company Name ----            05/06/26 07:08";
    const std::string title = "Two segments" + std::string(28, ' ');
    const std::string expected =
        "IN;VS10;DT" + kEnd + ";SP1;\n"
        "SC-1000.000,11000.000,-1000.000,7640.000;\n"
        // the border
        "PU;PA11000.000,7000.000;\n"
        "PD;PA-1000.000,7000.000;\n"
        "PD;PA-1000.000,-1000.000;\n"
        "PD;PA11000.000,-1000.000;\n"
        "PD;PA11000.000,7000.000;\n"
        // the pipes: A-B with n = (0, 1), B-C with n = (-1, 0)
        "PU;SP1;\n"
        "PU;PA0.000,0.000;\n"
        "PD;PA9999.000,0.000;\n"
        "PD;PA9999.000,9.600;PD;PA0.000,9.600;\n"
        "PD;PA0.000,-9.600;PD;PA9999.000,-9.600;\n"
        "PU;PA9999.000,0.000;\n"
        "PD;PA9999.000,6666.000;\n"
        "PD;PA9989.400,6666.000;PD;PA9989.400,0.000;\n"
        "PD;PA10008.600,0.000;PD;PA10008.600,6666.000;\n"
        "PU;PA9999.000,6666.000;\n"
        // the point marks
        "PU;SP3;\n"
        "PU;PA0.000,0.000;\nCI24.000,30;\n"
        "PU;PA9999.000,0.000;\nCI24.000,30;\n"
        "PU;PA9999.000,6666.000;\nCI24.000,30;\n"
        // the version line and the title
        "PU;PA-985.000,7467.200;DI1.000,0.000;SR0.833,2.000;\n"
        "LB" + version + kEnd + "\n"
        "PU;PA-985.000,7121.600;DI1.000,0.000;SR0.833,2.000;\n"
        "LB" + title + kEnd + "\n";
    EXPECT_EQ(slurp("two.hp"), expected);
    EXPECT_EQ(row_text(1), version);
    EXPECT_EQ(row_text(2), "Two segments");

    // The screen, printed to a picture: the pipes in their colour halfway
    // along each segment, at the pixels of the window (-1, -1)-(11, 7).
    ASSERT_EQ(kit_print_screen() & 0x100, 0);
    const PngRead png = png_read(kit_last_print_file());
    ASSERT_TRUE(png.ok);
    auto pixel = [&](double x, double y) {
        const Pixel p = view_to_pixel(static_cast<float>(x), static_cast<float>(y));
        return png.at(p.x, png.height - 1 - p.y);
    };
    EXPECT_EQ(pixel(5, 0), 7);
    EXPECT_EQ(pixel(9.999, 3.333), 7);
    EXPECT_EQ(pixel(5, 3.333), 0);
    EXPECT_TRUE(boxes->empty());
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The plot marks a bend's tangent points besides its corner, and labels
// every name along its pipe.
TEST_F(PlotFileTest, BendNodesAndNamesInThePlot) {
    import("TITLE     Bend\nUNIT      English\nPIPE      P6  6  40\n"
           "FROM      A  0  0  0  P6\nTO        B  10  *  *  Long\nTO        C  *  10\n");
    recount();
    enter_vga();
    graphic_settings().set_item_shown(kItemNames, 1);
    ASSERT_EQ(build_tables(), 0);
    fit_to_drawn_range();
    set_model_name("bend");
    ASSERT_TRUE(hp_open(model_name()));
    plot_window();
    const std::string plot = slurp("bend.hp");
    EXPECT_EQ(count(plot, "CI"), 5u);  // A, B, C and B's near and far nodes
    for (const char* name : {"A", "B", "C"})
        EXPECT_EQ(count(plot, std::string("LB") + name + kEnd), 1u) << name;
    EXPECT_TRUE(boxes->empty());
}

// The plot of the current model in preset view VIEW with names and
// dimensions shown, as NAME.hp.
void plot_in_view(int view, const std::string& name) {
    choose_preset(view);
    GraphicSettings g = graphic_settings();
    g.set_item_shown(kItemNames, 1);
    g.set_item_shown(kItemDimensions, 1);
    ASSERT_EQ(build_tables(), 0);
    fit_to_drawn_range();
    set_model_name(name);
    ASSERT_TRUE(hp_open(model_name()));
    plot_window();
}

// Pipes along all three axes, labelled and dimensioned in every preset view:
// each one runs along the line of sight in one of the views, and every text
// direction written (DI run,rise) is one the plotter takes, not both zero.
TEST_F(PlotFileTest, EveryTextDirectionOfEveryViewIsLegal) {
    import("TITLE     Three axes\nUNIT      English\n"
           "FROM      A  0  0  0\nTO        B  10\nTO        C  *  10\nTO        D  *  *  10\n");
    recount();
    enter_vga();
    for (int view = 0; view < 4; ++view) {
        const std::string name = "axes" + std::to_string(view);
        plot_in_view(view, name);
        const std::string plot = slurp(name + ".hp");
        size_t directions = 0;
        for (size_t at = plot.find("DI"); at != std::string::npos; at = plot.find("DI", at + 1)) {
            double run = 0, rise = 0;
            ASSERT_EQ(std::sscanf(plot.c_str() + at, "DI%lf,%lf;", &run, &rise), 2) << name;
            EXPECT_TRUE(run != 0 || rise != 0) << name << ": " << plot.substr(at, 20);
            ++directions;
        }
        EXPECT_GT(directions, 6u) << name;  // the names, the dimensions and the titles
    }
    EXPECT_TRUE(boxes->empty());
}

// G then H on the sample in each preset view with names and dimensions
// shown, rendered by hp2xx when it is installed: every record is understood.
TEST_F(PlotFileTest, TheSamplePlotRendersInHp2xxInEveryView) {
    std::filesystem::copy_file(RAVO_DATA_DIR "/examples/pump.dbs", "pump.dbs");
    ASSERT_EQ(db_open("pump"), 0);
    set_model_name("pump");
    typed({'H', key::Escape});
    EXPECT_EQ(graphic_command(), 0);
    ASSERT_TRUE(std::filesystem::exists("pump.hp"));
    enter_vga();
    for (int view = 0; view < 4; ++view) plot_in_view(view, "view" + std::to_string(view));
    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
    for (const std::string name : {"pump", "view0", "view1", "view2", "view3"}) {
        const int status = std::system(("hp2xx -m png -c 12345671 -W 10000 -H 7200 -x 0 -X 10000 -y 0 -Y 7200 -t "
                                        "-d 75 -f " + name + ".png " + name + ".hp >hp2xx.out 2>&1").c_str());
        ASSERT_EQ(status, 0) << name << ": " << slurp("hp2xx.out");
        const std::string report = slurp("hp2xx.out");
        EXPECT_NE(report.find("HPGL command(s) ignored: 0"), std::string::npos) << name << ": " << report;
        EXPECT_NE(report.find("Unexpected event(s):  0"), std::string::npos) << name << ": " << report;
        EXPECT_GT(std::filesystem::file_size(name + ".png"), 1000u) << name;
    }
}

}  // namespace
}  // namespace ravo::test
