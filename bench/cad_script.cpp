// Export > AutoCAD of the largest model the limits allow, with names and
// dimensions turned on: the whole command (tables, the drawing on the
// screen, the script written and renamed), with its two-second wait
// completed at once by the virtual clock. Goal: at most 20 ms of work per
// export in a Release build.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "db/dbm.h"
#include "db/graphic_template.h"
#include "graphics/grafsub.h"
#include "graphics/view.h"
#include "interchange/interchange.h"
#include "interchange/tnfin.h"
#include "checked.h"
#include "largest_model.h"
#include "core/program.h"

namespace {

using namespace ravo;

void BM_CadScriptExportLargest(benchmark::State& state) {
    bench::Scratch scratch;
    bench::quiet_setup();
    program().number = kProgramNumber;
    std::ofstream("LARGE.tnf", std::ios::binary) << bench::largest_file();
    tnf_import("LARGE");
    select_adapter(562, 16);
    GraphicSettings g = graphic_settings();
    g.set_item_shown(kItemNames, 1);
    g.set_item_shown(kItemDimensions, 1);
    for (auto _ : state) export_command('A');
    bench::require(state, line_count() > 0, "the model was not read");
    state.counters["lines"] = line_count();
    state.counters["script_kB"] = bench::written_size(state, "LARGE.scr") / 1024.0;
    state.counters["goal_ms"] = 20;
}
BENCHMARK(BM_CadScriptExportLargest)->Unit(benchmark::kMillisecond);

}  // namespace

RAVO_BENCHMARK_MAIN()
