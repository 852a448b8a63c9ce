// The drawing of the largest model the limits allow with every kind of
// symbol shown, the names and the dimensions: one draw pass on the
// 640 x 480 page, and one with the HPGL plot written as well (the file
// included).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "checked.h"
#include "largest_model.h"
#include "db/dbm.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "graphics/graphic.h"
#include "graphics/hpgl.h"
#include "graphics/plot.h"
#include "graphics/primitives.h"
#include "graphics/view.h"
#include "interchange/tnfin.h"
#include "platform/dos.h"
#include "platform/kit.h"

namespace {

using namespace ravo;

// 999 lines in runs of 30 that zigzag through space, a long bend on every
// fourth line, and the elements of every kind the neutral file carries,
// spread over the lines until the model's 2560 rows are used.
std::string every_kind_model() {
    std::string text = "TITLE     Every kind of symbol\nUNIT      English\nPIPE      P6  6  40\n"
                       "PIPE      P4  4  40\nMATERIAL  CS  CS\nLOAD      L1  300  150\n";
    // Three offsets, then the bend radius, then the pipe section.
    static const char* kLegs[] = {"  20  *  *", "  *  20  *", "  *  *  20", "  -20  *  *", "  *  -20  *", "  *  *  -20"};
    for (int line = 1; line <= kLineLimit; ++line) {
        const std::string name = std::to_string(line * 10);
        if (line % 30 == 1)
            text += "FROM      " + name + "  " + std::to_string(line) + "  0  0  P6  CS  L1\n";
        else
            text += "TO        " + name + kLegs[line % 6] + (line % 4 == 0 ? "  Long" : "  *") +
                    (line % 2 ? "  P4\n" : "  P6\n");
    }
    static const char* kElements[] = {
        "VALVE     %  1  310  1.5", "REDUCER   %", "BELLOW    %  1  2", "ANCHOR    %",
        "RIGID     %  *  1E12", "SPRING    %  *  850  1400", "SNUBBER   %  *  1E6  0  1  0",
        "ONEWAY    %  *  +Y", "LIMITSTOP %  *  1E12  0.1  0.1  *  1 0 0", "GUIDE     %",
        "FLANGE    %  *  Weld  150  35", "TEE       %  Welding", "FORCE     %  *  0  -2500  0",
        "SIF       %  2.1  2.1", "CUT       %  1", "WEIGHT    %  *  120", "MASS      %  *  5",
    };
    for (int i = 0; i < 3 * kLineLimit; ++i) {
        std::string e = kElements[i % std::size(kElements)];
        e.replace(e.find('%'), 1, std::to_string((i * 7 % kLineLimit + 1) * 10));
        text += e + "\n";
    }
    return text;
}

// The model imported, headless, with the VGA page, every item shown and
// the graphics screen entered.
void set_up() {
    bench::headless_setup();
    std::ofstream("EVERY.tnf", std::ios::binary) << every_kind_model();
    tnf_import("EVERY");
    recount();
    select_adapter(kDeviceVga, 16);
    GraphicSettings g = graphic_settings();
    for (int item = 0; item < grec::kItemCount; ++item) g.set_item_shown(item, 1);
    g.set_item_shown(kItemNames, 2);
    build_tables();
    enter_graphics();
    fit_to_drawn_range();
}

void report(benchmark::State& state, double goal_ms) {
    bench::require(state, line_count() > 0, "the model was not read");
    state.counters["lines"] = line_count();
    state.counters["rows"] = rows_allocated();
    state.counters["goal_ms"] = goal_ms;
}

void BM_DrawEveryKind(benchmark::State& state) {
    bench::Scratch scratch("symbols");
    set_up();
    for (auto _ : state) {
        clear_screen(0);
        draw_pass();
    }
    leave_graphics();
    report(state, 8);
}
BENCHMARK(BM_DrawEveryKind)->Unit(benchmark::kMillisecond);

// The plot key's drawing without its three-second wait: the plot file
// opened, set up, drawn, titled and closed.
void BM_PlotEveryKind(benchmark::State& state) {
    bench::Scratch scratch("symbols");
    set_up();
    for (auto _ : state) {
        clear_screen(0);
        hp_open("EVERY");
        plot_window();
    }
    state.counters["plot_bytes"] = bench::written_size(state, "EVERY.hp");
    leave_graphics();
    report(state, 40);
}
BENCHMARK(BM_PlotEveryKind)->Unit(benchmark::kMillisecond);

}  // namespace

RAVO_BENCHMARK_MAIN()
