#include "core/debug.h"
#include "platform/context.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"
#include "core/report.h"
#include "core/compare.h"

namespace ravo {
namespace {

struct DebugState {
    char names[kMaxDebugSwitches][kMaxDebugName + 1] = {};  // in the order they were set
    int count = 0;
    FILE* trace = nullptr;

    ~DebugState() {
        if (trace) std::fclose(trace);
    }
};

DebugState& state() {
    return context_state<DebugState>();
}

}  // namespace

void setdebug(std::string_view name) {
    DebugState& d = state();
    if (d.count < kMaxDebugSwitches) {
        size_t n = std::min(name.size(), static_cast<size_t>(kMaxDebugName));
        std::memcpy(d.names[d.count], name.data(), n);
        d.names[d.count][n] = '\0';
        ++d.count;
    }
    if (!debug_on("setdebug")) return;
    note_box(" no_debug = %d", d.count);
    for (int i = 0; i < d.count; ++i) note_box(" debug %d = %s", i, d.names[i]);
}

bool debug_on(std::string_view name) {
    // A name that cannot fit a slot cannot be set.
    if (name.size() > static_cast<size_t>(kMaxDebugName)) return false;
    char wanted[kMaxDebugName + 1];
    std::memcpy(wanted, name.data(), name.size());
    wanted[name.size()] = '\0';
    const DebugState& d = state();
    for (int i = 0; i < d.count; ++i)
        if (equal_nocase(d.names[i], wanted)) return true;
    return false;
}

FILE* trace_stream() { return state().trace; }

bool open_trace_stream(const char* name) {
    close_trace_stream();
    state().trace = dos_fopen(name, "w");
    return state().trace != nullptr;
}

void close_trace_stream() {
    DebugState& d = state();
    if (d.trace) std::fclose(d.trace);
    d.trace = nullptr;
}

}  // namespace ravo
