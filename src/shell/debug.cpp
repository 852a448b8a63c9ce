#include "shell/debug.h"

#include <array>
#include <cctype>
#include <string>

#include "tui/msgbox.h"

namespace ravo {
namespace {

constexpr int kMaxDebugSwitches = 24;

struct DebugState {
    std::array<std::string, kMaxDebugSwitches> names;
    int count = 0;
    FILE* trace = nullptr;
};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

DebugState& state() {
    static DebugState debug;
    return debug;
}

}  // namespace

void setdebug(std::string_view name) {
    DebugState& d = state();
    if (d.count < kMaxDebugSwitches) d.names[d.count++] = std::string(name);
    if (!debug_on("setdebug")) return;
    note_box(" no_debug = %d", d.count);
    for (int i = 0; i < d.count; ++i) note_box(" debug %d = %s", i, d.names[i].c_str());
}

bool debug_on(std::string_view name) {
    const DebugState& d = state();
    for (int i = 0; i < d.count; ++i)
        if (equal_ignoring_case(d.names[i], name)) return true;
    return false;
}

FILE* trace_stream() { return state().trace; }

bool open_trace_stream(const char* name) {
    close_trace_stream();
    state().trace = std::fopen(name, "w");
    return state().trace != nullptr;
}

void close_trace_stream() {
    DebugState& d = state();
    if (d.trace) std::fclose(d.trace);
    d.trace = nullptr;
}

void reset_debug() {
    close_trace_stream();
    state() = DebugState{};
}

}  // namespace ravo
