// One sixel frame of a typical 640 x 480 drawing: a framed drawing area with
// a few hundred lines in several colours, point labels and two message rows.
// Goal: at most 10 ms and 80 KB a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "checked.h"
#include "largest_model.h"
#include "platform/kit.h"
#include "platform/sixel.h"

namespace {

using namespace ravo;

void draw_model() {
    kit_init(kDeviceVga);
    kit_pen_colour(15);
    kit_frame_rect(kit_rect(0, 0, 639, 441));
    // A piping model: runs of pipe between points, bends and supports.
    double x = 80, y = 60;
    for (int i = 0; i < 300; ++i) {
        double angle = i * 0.37;
        double nx = 320 + 250 * std::cos(angle) * std::sin(i * 0.05);
        double ny = 220 + 180 * std::sin(angle * 1.3);
        kit_pen_colour(i % 7 == 0 ? 4 : 14);
        kit_move_to(static_cast<int>(x), static_cast<int>(y));
        kit_line_to(static_cast<int>(nx), static_cast<int>(ny));
        if (i % 10 == 0) {
            kit_pen_colour(3);
            kit_frame_rect(kit_centred_rect(static_cast<int>(nx), static_cast<int>(ny), 6, 5));
            char label[8];
            std::snprintf(label, sizeof label, "%d", i * 10);
            kit_move_to(static_cast<int>(nx) + 4, static_cast<int>(ny) + 4);
            kit_draw_string(label);
        }
        x = nx;
        y = ny;
    }
    kit_pen_colour(15);
    kit_move_to(0, 467);
    kit_draw_string("Graphic  F1 Help  F2 Zoom  F3 Rotate  F4 Pan  F10 Exit");
    kit_move_to(0, 448);
    kit_draw_string("Points 10 - 3000");
}

// The drawing is made in a program state of its own, which holds the page
// while the frames are encoded.
void BM_SixelFrame(benchmark::State& state) {
    bench::FreshContext fresh;
    draw_model();
    KitPage page = kit_page();
    uint8_t palette[16][3];
    for (int i = 0; i < 16; ++i) palette[i][0] = kit_palette()[i].r, palette[i][1] = kit_palette()[i].g, palette[i][2] = kit_palette()[i].b;
    const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
    std::string out;
    for (auto _ : state) {
        out.clear();
        sixel_encode(SixelSource{page.width, page.height, page.pixels, palette}, width, height, out);
        benchmark::DoNotOptimize(out.data());
    }
    bench::require(state, !out.empty(), "no frame was encoded");
    state.counters["KB_per_frame"] = static_cast<double>(out.size()) / 1000.0;
    state.SetLabel("goal: <= 10 ms and <= 80 KB at 640 x 480");
}
BENCHMARK(BM_SixelFrame)->Arg(640)->Arg(1280)->Unit(benchmark::kMillisecond);

}  // namespace

RAVO_BENCHMARK_MAIN()
