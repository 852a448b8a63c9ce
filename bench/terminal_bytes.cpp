// Bytes the terminal backend writes: a menu bar of 15 highlighted cells
// moving down one row, and a repaint of the whole page.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/terminal.h"

namespace {

using namespace ravo;

void fill(uint8_t* page) {
    for (int i = 0; i < kPageBytes; i += 2) {
        page[i] = static_cast<uint8_t>('A' + (i / 2) % 26);
        page[i + 1] = 0x17;
    }
}

void bar(uint8_t* page, int row, uint8_t attribute) {
    for (int col = 30; col < 45; ++col) page[(row * kScreenCols + col) * 2 + 1] = attribute;
}

void BM_MenuMove(benchmark::State& state) {
    uint8_t page[kPageBytes];
    fill(page);
    TermShown shown;
    std::string out;
    term_frame(shown, page, 25, 81, ColourMode::Palette16, out);
    int row = 5;
    size_t bytes = 0;
    for (auto _ : state) {
        bar(page, row, 0x17);
        row = row == 15 ? 5 : row + 1;
        bar(page, row, 0x71);
        out.clear();
        term_frame(shown, page, 25, 81, ColourMode::Palette16, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_move"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MenuMove);

void BM_FullRepaint(benchmark::State& state) {
    uint8_t page[kPageBytes];
    fill(page);
    const auto mode = state.range(0) ? ColourMode::TrueColour : ColourMode::Palette16;
    size_t bytes = 0;
    for (auto _ : state) {
        TermShown shown;
        std::string out;
        term_frame(shown, page, 0, 0, mode, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_repaint"] = static_cast<double>(bytes);
    state.SetLabel(state.range(0) ? "truecolor" : "16 colours");
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
