// The piping component file of the largest model the limits allow: its
// export, and its import through the neutral file it builds, with the pauses
// of the import completed at once by the virtual clock.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "db/dbm.h"
#include "interchange/pcfin.h"
#include "interchange/pcfout.h"
#include "interchange/tnfin.h"
#include "largest_model.h"

namespace {

using namespace ravo;
using bench::largest_file;
using bench::quiet_setup;
using bench::Scratch;

// The largest model in memory, read from its neutral file.
void load_largest() {
    std::ofstream("LARGE.tnf", std::ios::binary) << largest_file(false);
    tnf_import("LARGE");
}

// Goal: 20 ms.
void BM_PcfExportLargest(benchmark::State& state) {
    Scratch scratch("pcf");
    bench::FreshContext context;
    quiet_setup();
    load_largest();
    for (auto _ : state) pcf_write("LARGE.pcf");
    state.counters["lines"] = line_count();
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size("LARGE.pcf")) / 1024.0;
    state.counters["goal_ms"] = 20;
}
BENCHMARK(BM_PcfExportLargest)->Unit(benchmark::kMillisecond);

// Goal: 20 ms.
void BM_PcfImportLargest(benchmark::State& state) {
    Scratch scratch("pcf");
    bench::FreshContext context;
    quiet_setup();
    load_largest();
    pcf_write("LARGE.pcf");
    for (auto _ : state) pcf_import("LARGE");
    state.counters["lines"] = line_count();
    state.counters["rows"] = rows_allocated();
    state.counters["goal_ms"] = 20;
}
BENCHMARK(BM_PcfImportLargest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
