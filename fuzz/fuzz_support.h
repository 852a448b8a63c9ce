// What every harness needs: a scratch folder of its own as the current
// directory, a program state of its own for each input, the message file of
// the build, boxes that are collected instead of waiting for a key, a clock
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

#include "core/message.h"
#include "core/pathname.h"
#include "core/report.h"
#include "db/dbio.h"
#include "db/libutil.h"
#include "platform/context.h"
#include "platform/display.h"
#include "platform/display_backend.h"
#include "platform/dos.h"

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

// The scratch folder with the current directory a few levels down it: with
// no program folder set (a fresh Case knows none), whatever file a harness's
// input names (a switch's trace or log, a path going up) lands inside the
// scratch folder.
inline void enter_folder_below_scratch(const char* harness) {
    enter_scratch_folder(harness);
    std::filesystem::create_directories("a/b/c");
    std::filesystem::current_path("a/b/c");
}

// One input's run in a program state of its own: a fresh Context, current
// from the start of the input to its end, holds every module at its start,
// and ending it closes the files the modules opened, so nothing one input
// leaves behind reaches the next. What the input's modules need (the message
// file, who shows the boxes, the clock) is set up after it is made.
class Case {
public:
    Case() = default;
    Case(const Case&) = delete;
    Case& operator=(const Case&) = delete;

private:
    Context context_;
    ContextScope scope_{context_};
};

// The message file of the build; a harness without its texts would test
// less than it claims.
inline void open_messages() {
    if (msg_open(RAVO_DATA_DIR "/ravo.msg") == 0) std::abort();
}

// Boxes are dropped: they would otherwise wait for the user.
inline void quiet_boxes() {
    set_box_presenter([](const Box&) {});
}

// The time every input's clock starts from, for the whole process.
inline void fix_clock_time() {
    setenv("RAVO_TIME", "1999-12-31 10:00:00.00", 1);
}

// The case's clock, from the fixed time on, moving only when the program
// waits.
inline void virtual_clock() {
    dos_clock_init();
    dos_set_virtual_clock(true);
}

// A new empty small model in the case's program state.
inline void fresh_model() {
    db_new("SMALL");
}

inline void write_bytes(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// One input of an import's harness in a case of its own: the fuzzer's bytes
// written as "fz" + `extension` and imported by `import` ("fz" its name) into
// a fresh small model, with the build's message file, its data folder and,
// when `with_library`, its component library.
template <class Import>
void import_bytes(const uint8_t* data, size_t size, const char* extension, bool with_library, Import import) {
    Case run;
    open_messages();
    quiet_boxes();
    virtual_clock();
    set_program_directory(std::string(RAVO_DATA_DIR) + "/");
    if (with_library && !lib_open()) std::abort();
    fresh_model();
    write_bytes((std::string("fz") + extension).c_str(), data, size);
    import("fz");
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
