// What every harness needs: a scratch folder of its own as the current
// directory, boxes that are collected instead of waiting for a key, a clock
// that only moves when the program waits, and a display whose keyboard
// always answers with the same key.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "db/dbio.h"
#include "shell/program_state.h"
#include "db/dbm.h"
#include "platform/display.h"
#include "platform/display_backend.h"
#include "platform/dos.h"
#include "core/settings.h"
#include "core/debug.h"
#include "core/report.h"
#include "core/encode.h"
#include "core/pathname.h"

namespace ravo::fuzz {

// Makes a fresh folder under the temporary directory the current one; it
// is removed with everything in it when the fuzzer exits.
inline void enter_scratch_folder(const char* harness) {
    static std::filesystem::path dir;
    dir = std::filesystem::temp_directory_path() /
          ("ravo-fuzz-" + std::string(harness) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
}

// The scratch folder with the current directory a few levels down it and no
// program folder: whatever file a harness's input names (a switch's trace or
// log, a path going up) lands inside the scratch folder.
inline void enter_folder_below_scratch(const char* harness) {
    enter_scratch_folder(harness);
    std::filesystem::create_directories("a/b/c");
    std::filesystem::current_path("a/b/c");
    clear_program_directory();
}

// Boxes are dropped: they would otherwise wait for the user.
inline void quiet_boxes() {
    set_box_presenter([](const Box&) {});
}

inline void virtual_clock() {
    setenv("RAVO_TIME", "1999-12-31 10:00:00.00", 1);
    dos_clock_init();
    dos_set_virtual_clock(true);
}

// Switches, units and templates as at start-up, and a new empty model.
inline void fresh_model() {
    reset_program_state();
    set_listing_repaint({});
    db_new("SMALL");
}

inline void write_bytes(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// A keyboard on which the same key is typed again and again.
class RepeatingKeyboard final : public DisplayBackend {
public:
    explicit RepeatingKeyboard(int key) : key_(key) {}
    InputEvent read_input(int) override { return InputEvent{InputEvent::Kind::Key, key_}; }
    bool input_ready() override { return true; }

private:
    int key_;
};

inline void open_repeating_keyboard(int key) {
    display_open_backend(std::make_unique<RepeatingKeyboard>(key), false);
}

}  // namespace ravo::fuzz
