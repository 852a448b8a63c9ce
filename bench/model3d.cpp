// The DXF drawing and the glTF model of the largest model the limits allow
// (999 lines with a long bend every fifth line, elements until the rows run
// out). Goals: at most 50 ms for each file, and a glTF model under 5 MB.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "interchange/dxf.h"
#include "interchange/gltf.h"
#include "interchange/tnfin.h"
#include "checked.h"
#include "largest_model.h"

namespace {

using namespace ravo;
using bench::largest_file;
using bench::quiet_setup;
using bench::Scratch;

void import_largest() {
    quiet_setup();
    std::ofstream("LARGE.tnf", std::ios::binary) << largest_file();
    tnf_import("LARGE");
}

void BM_DxfLargest(benchmark::State& state) {
    Scratch scratch;
    import_largest();
    for (auto _ : state) bench::require(state, dxf_write("LARGE.dxf"), "the DXF drawing was not written");
    state.counters["file_kB"] = bench::written_size(state, "LARGE.dxf") / 1024.0;
    state.counters["goal_ms"] = 50;
}
BENCHMARK(BM_DxfLargest)->Unit(benchmark::kMillisecond);

void BM_GltfLargest(benchmark::State& state) {
    Scratch scratch;
    import_largest();
    for (auto _ : state) bench::require(state, gltf_write("LARGE.glb"), "the glTF model was not written");
    state.counters["file_kB"] = bench::written_size(state, "LARGE.glb") / 1024.0;
    state.counters["goal_kB"] = 5 * 1024;
    state.counters["goal_ms"] = 50;
}
BENCHMARK(BM_GltfLargest)->Unit(benchmark::kMillisecond);

}  // namespace

RAVO_BENCHMARK_MAIN()
