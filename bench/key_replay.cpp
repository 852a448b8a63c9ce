// Keys per second of headless replays: the key reader alone, and a whole
// session of menu moves, pulldowns and boxes opening and closing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/display.h"
#include "platform/display_backend.h"
#include "platform/dos.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "tui/mainmenu.h"
#include "core/message.h"
#include "core/report.h"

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

struct ScriptEnded {};

// One round of a session: walk the bar with its pulldowns open, move in a
// pulldown, leave with Escape, then dismiss a note box with Escape.
constexpr int kRound[] = {333, 333, 336, 336, 328, 331, 333, 333, 333, 333, 327, 27, 27};
constexpr int kRounds = 2000;

std::string session_script() {
    std::string text;
    char line[16];
    for (int r = 0; r < kRounds; ++r)
        for (int code : kRound) {
            std::snprintf(line, sizeof line, "%d\n", code);
            text += line;
        }
    return text;
}

void BM_ReplayMenuSession(benchmark::State& state) {
    std::string script = session_script();
    dos_set_virtual_clock(true);
    display_open_backend(make_headless_backend(nullptr), true);
    display_set_input_end_handler([] { throw ScriptEnded{}; });
    set_box_observer([](const Box&) {});  // the boxes are the load here, not their echo
    msg_open(RAVO_DATA_DIR "/ravo.msg");
    vid_init(0);
    int64_t keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        key_reset();
        menus_reset();
        key_set_replay_file(::fmemopen(script.data(), script.size(), "r"));
        state.ResumeTiming();
        try {
            for (;;) {
                main_menu(main_menu_table());
                note_box("%s", "Benchmark box");
            }
        } catch (const ScriptEnded&) {
        }
        keys += kRounds * static_cast<int64_t>(std::size(kRound));
    }
    state.counters["keys_per_second"] = benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate);
    display_set_input_end_handler(nullptr);
    key_reset();
    display_close();
}
BENCHMARK(BM_ReplayMenuSession)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
