// The ravo binary converting the largest model the limits allow from its
// neutral file to every output at once (.dbs, .scr, .ekm, .hp, .png, .svg,
// .json), a whole process each time as a shell loop runs it. Goal: at most
// 150 ms a conversion in a Release build.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "checked.h"
#include "largest_model.h"

namespace {

constexpr double kGoalMs = 150.0;

void BM_ConvertLargestToEveryOutput(benchmark::State& state) {
    ravo::bench::Scratch scratch;
    ravo::bench::write_largest_model("large.tnf");
    const std::string command = std::string("RAVO_TIME='2026-01-05 08:00:00.00' ") + RAVO_DATA_DIR +
                                "/ravo --convert large.tnf out.dbs out.scr out.ekm out.hp out.png out.svg out.json";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
    double bytes = 0;
    for (const char* out : {"out.dbs", "out.scr", "out.ekm", "out.hp", "out.png", "out.svg", "out.json"})
        bytes += ravo::bench::written_size(state, out);
    state.counters["written_kB"] = bytes / 1024.0;
    state.counters["goal_ms"] = kGoalMs;
}
BENCHMARK(BM_ConvertLargestToEveryOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

RAVO_BENCHMARK_MAIN()
