// The largest model the limits allow, as a neutral file: 999 lines in runs of
// 37 with a long bend every fifth line; a weight, a rigid support or a SIF on
// points until the 2560 rows are used. And the set-up the benchmarks share: a
// scratch folder as the current directory, a program state of their own, the
// message file and library, no boxes on the screen and a virtual clock that
// completes the pauses at once.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/pathname.h"
#include "core/report.h"
#include "db/libutil.h"
#include "db/model.h"
#include "interchange/tnfin.h"
#include "interchange/tnfout.h"
#include "platform/context.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "tui/console.h"

namespace ravo::bench {

// Element record `i` of the largest models: a weight, a rigid support or a
// SIF (by i % 3) on line i % 999 + 1.
inline void append_element(std::string& text, int i) {
    struct Element {
        const char* keyword;
        const char* values;
    };
    static const Element kElements[] = {{"WEIGHT    ", "  *  120"}, {"RIGID     ", ""}, {"SIF       ", "  2.1"}};
    const Element& e = kElements[i % 3];
    text += e.keyword + std::to_string((i % kLineLimit + 1) * 10) + e.values + "\n";
}

// The element records 0 to 3 * 999 - 1 in order, which fill the 2560 rows.
inline void append_elements(std::string& text) {
    for (int i = 0; i < 3 * kLineLimit; ++i) append_element(text, i);
}

// With `out_of_order` the first 100 element records alternate between the
// first and the last lines, so that the listing scrolls across the whole model.
inline std::string largest_file(bool out_of_order = false) {
    std::string text = "TITLE     Largest model\nUNIT      English\nPIPE      P6  6  40\n"
                       "MATERIAL  CS  CS\nLOAD      L1  300  150\n";
    for (int line = 1; line <= kLineLimit; ++line) {
        const std::string name = std::to_string(line * 10);
        if (line % 37 == 1)
            text += "FROM      " + name + "  0  0  " + std::to_string(line) + "  P6  CS  L1\n";
        else if (line % 5 == 0)
            text += "TO        " + name + "  *  8  *  Long\n";
        else
            text += "TO        " + name + "  " + (line % 2 ? "10" : "-10") + "\n";
    }
    if (!out_of_order) {
        append_elements(text);
        return text;
    }
    std::vector<int> order;
    constexpr int kJumps = 100;
    for (int k = 0; k < kJumps; ++k) order.push_back(k % 2 ? kLineLimit - 1 - k / 2 : k / 2);
    for (int i = 0; i < 3 * kLineLimit; ++i)
        if (i >= kLineLimit || (i >= kJumps / 2 && i < kLineLimit - kJumps / 2)) order.push_back(i);
    for (int i : order) append_element(text, i);
    return text;
}

// A fresh folder under the temporary directory, the current directory while
// the benchmark runs; removed after it.
struct Scratch {
    explicit Scratch(const char* tag = "tnf") {
        dir = std::filesystem::temp_directory_path() /
              ("ravo-bench-" + std::string(tag) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    ~Scratch() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir, old;
};

// A program state of its own, current while it stands: every module at its
// start, and the files the modules opened closed as it ends.
struct FreshContext {
    Context context;
    ContextScope scope{context};
};

// The fixed date and the virtual clock, which completes every pause at once.
inline void start_virtual_clock() {
    setenv("RAVO_TIME", "1999-12-31 10:00:00.00", 1);
    dos_clock_init();
    dos_set_virtual_clock(true);
}

// No boxes on the screen; the message file and the program's data folder.
inline void open_messages() {
    set_box_presenter([](const Box&) {});
    msg_open(RAVO_DATA_DIR "/ravo.msg");
    set_program_directory(std::string(RAVO_DATA_DIR) + "/");
}

inline void quiet_setup() {
    start_virtual_clock();
    open_messages();
    lib_open();
}

// The same with the headless display and the text screen opened first (the
// screen installs its own box presenter, which the quiet one replaces).
inline void headless_setup() {
    setenv("RAVO_DISPLAY", "headless", 1);
    start_virtual_clock();
    display_open();
    vid_init(0);
    open_messages();
    lib_open();
}

// The largest model as the program holds it, as a neutral file `name`:
// imported until the rows are used, then exported, so that a conversion
// reads it without a fault. In a program state of its own.
inline void write_largest_model(const char* name) {
    FreshContext fresh;
    quiet_setup();
    std::ofstream("full.tnf", std::ios::binary) << largest_file();
    tnf_import("full");
    tnf_export_file(name);
}

}  // namespace ravo::bench
