// The piping component file of the largest model the limits allow: its
// export, and its import through the neutral file it builds, with the pauses
// of the import completed at once by the virtual clock.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "db/dbm.h"
#include "interchange/pcf.h"
#include "interchange/pcfin.h"
#include "interchange/pcfout.h"
#include "interchange/tnfin.h"
#include "largest_model.h"

namespace {

using namespace ravo;
using bench::largest_file;
using bench::quiet_setup;
using bench::Scratch;

// The largest model in memory, read from its neutral file (which fills
// the rows).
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

// The largest model's own PCF cannot be read back: its runs go to and fro
// over the same points, so that more than two pipe ends meet there. The
// file read instead has as many points: 27 pipelines of 37 points, each a
// staircase of 2 m pipes turning by an elbow at every fifth corner, a valve
// on every seventh piece and a support at every third point.
std::string largest_pcf() {
    constexpr int kPipelines = 27, kPoints = 37;
    constexpr double kStep = 2000, kRadius = 228.6;
    std::string text = "ISOGEN-FILES ISOGEN.FLS\nUNITS-BORE INCH\nUNITS-CO-ORDS MM\nUNITS-WEIGHT KGS\n";
    auto point = [](const char* name, double x, double y, double z) {
        return "    " + std::string(name) + " " + pcf_number(x, 1) + " " + pcf_number(y, 1) + " " + pcf_number(z, 1) +
               " 6\n";
    };
    for (int p = 0; p < kPipelines; ++p) {
        text += "PIPELINE-REFERENCE L" + std::to_string(p + 1) + "\n";
        double x = 0, y = 0;
        const double z = p * kStep;
        bool along_x = true;
        for (int i = 1; i < kPoints; ++i) {
            const double dx = along_x ? kStep : 0, dy = along_x ? 0 : kStep;
            const bool turn = i % 5 == 0;
            // A turn ends the piece at the elbow's first tangent point.
            const double ex = x + dx - (turn && along_x ? kRadius : 0), ey = y + dy - (turn && !along_x ? kRadius : 0);
            text += i % 7 == 0 ? "VALVE\n" : "PIPE\n";
            text += point("END-POINT", x, y, z) + point("END-POINT", ex, ey, z);
            if (i % 3 == 0) text += "SUPPORT\n" + point("CO-ORDS", ex, ey, z);
            x = ex;
            y = ey;
            if (!turn) continue;
            const double cx = x + (along_x ? kRadius : 0), cy = y + (along_x ? 0 : kRadius);
            along_x = !along_x;
            const double fx = cx + (along_x ? kRadius : 0), fy = cy + (along_x ? 0 : kRadius);
            text += "ELBOW\n" + point("END-POINT", x, y, z) + point("END-POINT", fx, fy, z) +
                    point("CENTRE-POINT", cx, cy, z);
            x = fx;
            y = fy;
        }
    }
    return text;
}

// Goal: 20 ms.
void BM_PcfImportLargest(benchmark::State& state) {
    Scratch scratch("pcf");
    bench::FreshContext context;
    quiet_setup();
    const std::string text = largest_pcf();
    std::ofstream("LARGE.pcf", std::ios::binary) << text;
    for (auto _ : state) pcf_import("LARGE");
    state.counters["lines"] = line_count();
    state.counters["rows"] = rows_allocated();
    state.counters["file_kB"] = static_cast<double>(text.size()) / 1024.0;
    state.counters["goal_ms"] = 20;
}
BENCHMARK(BM_PcfImportLargest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
