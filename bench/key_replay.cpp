// Keys per second of headless replays: the key reader alone, and a whole
// session of menu moves, pulldowns, help, the file picker and boxes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "core/message.h"
#include "core/pathname.h"
#include "core/report.h"
#include "interchange/interchange.h"
#include "checked.h"
#include "largest_model.h"
#include "platform/display.h"
#include "platform/display_backend.h"
#include "platform/dos.h"
#include "tui/console.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mainmenu.h"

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

// The headless display, its clock virtual, with the script as the keys to
// read.
void open_replay(std::string& script) {
    display_open_backend(make_headless_backend(nullptr), true);
    key_set_replay_file(::fmemopen(script.data(), script.size(), "r"));
}

void BM_ReplayKeys(benchmark::State& state) {
    std::string script = long_script();
    // A program state for each run, made and ended while the timing pauses.
    std::optional<bench::FreshContext> run;
    int64_t keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        run.reset();
        run.emplace();
        open_replay(script);
        state.ResumeTiming();
        for (int i = 0; i < kScriptKeys; ++i) benchmark::DoNotOptimize(getkey());
        keys += kScriptKeys;
    }
    state.counters["keys_per_second"] = benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate);
    display_close();
    run.reset();
}
BENCHMARK(BM_ReplayKeys)->Unit(benchmark::kMillisecond);

struct ScriptEnded {};

// A session at the main menu: walk the whole bar with its pulldowns open,
// move in the Import pulldown, read the help of its item and leave it with
// Escape, open the file picker of the neutral-file import and leave it, then
// leave the menu and dismiss a note box. A round starts and ends at Import
// with the neutral file current.
constexpr int kToStart[] = {333, 336};
constexpr int kRound[] = {333, 333, 333, 333, 333, 333, 333, 336, 328, 315, 27, 13, 27, 27, 27};
constexpr int kRounds = 2000;

std::string session_script() {
    std::string text;
    char line[16];
    auto add = [&](int code) {
        std::snprintf(line, sizeof line, "%d\n", code);
        text += line;
    };
    for (int code : kToStart) add(code);
    for (int r = 0; r < kRounds; ++r)
        for (int code : kRound) add(code);
    return text;
}

// The picker lists the neutral files of the current folder.
struct PickerFolder {
    PickerFolder() {
        dir = std::filesystem::temp_directory_path() /
              ("ravo-bench-keys-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        for (const char* name : {"PLANT.tnf", "RACK.tnf", "LOOP.tnf"}) std::ofstream(name) << "TITLE     x\n";
    }
    ~PickerFolder() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir, old;
};

// The services a session uses, in the current program state, with the
// script as the keys to read; its end ends the session.
void start_session(std::string& script) {
    open_replay(script);
    display_set_input_end_handler([] { throw ScriptEnded{}; });
    set_box_observer([](const Box&) {});  // the boxes are the load here, not their echo
    msg_open(RAVO_DATA_DIR "/ravo.msg");
    set_program_directory(std::string(RAVO_DATA_DIR) + "/");
    vid_init(0);
    help_open(RAVO_DATA_DIR "/flexaris.hlp", RAVO_DATA_DIR "/flexaris.ndx");
    key_set_help_hook(help_show);
}

// Goal: at least 400,000 keys a second.
void BM_ReplayMenuSession(benchmark::State& state) {
    PickerFolder folder;
    std::string script = session_script();
    // A program state for each session, made and ended while the timing
    // pauses.
    std::optional<bench::FreshContext> session;
    int64_t keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.reset();
        session.emplace();
        start_session(script);
        state.ResumeTiming();
        MenuEntry* bar = main_menu_table();
        try {
            for (;;) {
                if (main_menu(bar) == 13)
                    import_command(menu_letter(menu_pulldown(bar)));
                else
                    note_box("%s", "Benchmark box");
            }
        } catch (const ScriptEnded&) {
        }
        keys += std::size(kToStart) + kRounds * static_cast<int64_t>(std::size(kRound));
    }
    state.counters["keys_per_second"] = benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate);
    state.counters["goal_keys_per_second"] = 400000;
    display_set_input_end_handler(nullptr);
    display_close();
    session.reset();
}
BENCHMARK(BM_ReplayMenuSession)->Unit(benchmark::kMillisecond);

}  // namespace

RAVO_BENCHMARK_MAIN()
