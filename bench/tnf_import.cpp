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
#include "largest_model.h"

namespace {

using namespace ravo;
using bench::largest_file;
using bench::quiet_setup;
using bench::Scratch;

void BM_ImportLargest(benchmark::State& state) {
    Scratch scratch;
    quiet_setup();
    const std::string text = largest_file();
    std::ofstream("LARGE.tnf", std::ios::binary) << text;
    for (auto _ : state) tnf_import("LARGE");
    state.counters["lines"] = line_count();
    state.counters["rows"] = rows_allocated();
    state.counters["file_kB"] = static_cast<double>(text.size()) / 1024.0;
    state.counters["imports_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportLargest)->Unit(benchmark::kMillisecond);

void BM_ExportLargest(benchmark::State& state) {
    Scratch scratch;
    quiet_setup();
    std::ofstream("LARGE.tnf", std::ios::binary) << largest_file();
    tnf_import("LARGE");
    for (auto _ : state) tnf_export();
    state.counters["bytes_written"] = static_cast<double>(std::filesystem::file_size("LARGE.tnf"));
}
BENCHMARK(BM_ExportLargest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
