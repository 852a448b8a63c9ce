// Import of the largest model the limits allow (999 lines, elements until the
// 2560 rows are used) and one export of it, with the pauses of the import
// completed at once by the virtual clock.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "db/dbm.h"
#include "interchange/tnfin.h"
#include "interchange/tnfout.h"
#include "checked.h"
#include "largest_model.h"

namespace {

using namespace ravo;
using bench::largest_file;
using bench::quiet_setup;
using bench::Scratch;

// Goals: 50 ms for the model in listing order, 100 ms out of order.
void BM_ImportLargest(benchmark::State& state) {
    Scratch scratch;
    quiet_setup();
    const bool out_of_order = state.range(0) != 0;
    const std::string text = largest_file(out_of_order);
    std::ofstream("LARGE.tnf", std::ios::binary) << text;
    for (auto _ : state) tnf_import("LARGE");
    bench::require(state, line_count() > 0, "the import read no lines");
    state.counters["lines"] = line_count();
    state.counters["rows"] = rows_allocated();
    state.counters["file_kB"] = static_cast<double>(text.size()) / 1024.0;
    state.counters["goal_ms"] = out_of_order ? 100 : 50;
    state.SetLabel(out_of_order ? "100 records out of order" : "in listing order");
}
BENCHMARK(BM_ImportLargest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ExportLargest(benchmark::State& state) {
    Scratch scratch;
    quiet_setup();
    std::ofstream("LARGE.tnf", std::ios::binary) << largest_file(false);
    tnf_import("LARGE");
    std::filesystem::remove("LARGE.tnf");  // the export writes it again
    for (auto _ : state) tnf_export();
    state.counters["bytes_written"] = bench::written_size(state, "LARGE.tnf");
}
BENCHMARK(BM_ExportLargest)->Unit(benchmark::kMillisecond);

}  // namespace

RAVO_BENCHMARK_MAIN()
