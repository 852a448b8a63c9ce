// Keys per second of the headless key reader replaying a long script.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/display.h"
#include "platform/display_backend.h"
#include "tui/keys.h"

namespace {

using namespace ravo;

constexpr int kScriptKeys = 100000;

std::string long_script() {
    static const int kCodes[] = {13, 27, 328, 336, 97, 315, 324, 32};
    std::string text;
    char line[16];
    for (int i = 0; i < kScriptKeys; ++i) {
        std::snprintf(line, sizeof line, "%3d\n", kCodes[i % 8]);
        text += line;
    }
    return text;
}

void BM_ReplayKeys(benchmark::State& state) {
    std::string script = long_script();
    display_open_backend(make_headless_backend(nullptr), true);
    int64_t keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        key_reset();
        key_set_replay_file(::fmemopen(script.data(), script.size(), "r"));
        state.ResumeTiming();
        for (int i = 0; i < kScriptKeys; ++i) benchmark::DoNotOptimize(getkey());
        keys += kScriptKeys;
    }
    state.counters["keys_per_second"] = benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate);
    key_reset();
    display_close();
}
BENCHMARK(BM_ReplayKeys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
