// The drawing of the largest model the limits allow (999 lines with a bend
// on every third line, elements until the 2560 rows are used) on the
// 640 x 480 page: one full draw pass, and orbit keys through the graphic
// command with the keys read from a replay file, as a headless run reads
// them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "checked.h"
#include "largest_model.h"
#include "db/dbm.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "graphics/graphic.h"
#include "graphics/plot.h"
#include "interchange/tnfin.h"
#include "platform/dos.h"
#include "platform/kit.h"
#include "tui/console.h"
#include "tui/keys.h"

namespace {

using namespace ravo;

// Runs of 40 lines zigzagging through space; every third line a long bend.
std::string bent_model() {
    std::string text = "TITLE     Largest bent model\nUNIT      English\nPIPE      P6  6  40\n"
                       "MATERIAL  CS  CS\nLOAD      L1  300  150\n";
    static const char* kLegs[] = {"  20", "  *  20", "  *  *  20", "  -20", "  *  -20", "  *  *  -20"};
    for (int line = 1; line <= kLineLimit; ++line) {
        const std::string name = std::to_string(line * 10);
        if (line % 40 == 1)
            text += "FROM      " + name + "  " + std::to_string(line) + "  0  0  P6  CS  L1\n";
        else
            text += "TO        " + name + kLegs[line % 6] + (line % 3 == 0 ? "  *  *  Long\n" : "\n");
    }
    bench::append_elements(text);
    return text;
}

// The model imported once, headless, with the VGA page.
void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::headless_setup();
    std::ofstream("BENT.tnf", std::ios::binary) << bent_model();
    tnf_import("BENT");
    select_adapter(kDeviceVga, 16);
}

void BM_DrawPass(benchmark::State& state) {
    bench::Scratch scratch("draw");
    set_up();
    build_tables();
    enter_graphics();
    fit_to_drawn_range();
    for (auto _ : state) {
        clear_screen(0);
        draw_pass();
    }
    leave_graphics();
    bench::require(state, line_count() > 0, "the model was not read");
    state.counters["lines"] = line_count();
    state.counters["rows"] = rows_allocated();
    state.counters["goal_ms"] = 5;
}
BENCHMARK(BM_DrawPass)->Unit(benchmark::kMillisecond);

// The graphic command: V O, `keys` orbit keys, Enter (the whole drawing from
// rebuilt tables), Escape.
void BM_OrbitKeys(benchmark::State& state) {
    bench::Scratch scratch("draw");
    set_up();
    const int keys = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FILE* replay = std::tmpfile();
        std::fprintf(replay, "86\n79\n");
        for (int i = 0; i < keys; ++i) std::fprintf(replay, "%d\n", i % 4 == 3 ? 56 : 52);  // 4, 4, 4, 8
        std::fprintf(replay, "13\n27\n");
        std::rewind(replay);
        key_set_replay_file(replay);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        graphic_command();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms_per_key"] = seconds * 1000.0 / (runs * keys);
    state.counters["goal_ms_per_key"] = 30;
    state.counters["s_per_run"] = seconds / runs;
    if (keys == 1000) state.counters["goal_s_per_run"] = 2;
}
BENCHMARK(BM_OrbitKeys)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

RAVO_BENCHMARK_MAIN()
