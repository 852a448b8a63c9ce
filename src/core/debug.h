// Named debug switches and the debug trace stream. Modules ask debug_on()
// before writing a trace note; the allocation trace and a few import traces
// go to the trace stream opened with the -o switch.
#pragma once

#include <cstdio>
#include <string_view>

namespace ravo {

// At most this many switch names are kept, each of up to this many
// characters (a longer name keeps its first kMaxDebugName characters).
constexpr int kMaxDebugSwitches = 24;
constexpr int kMaxDebugName = 11;

// Adds a debug switch name. While "setdebug" is among the names, every call
// lists the whole table in notes.
void setdebug(std::string_view name);

// Whether the named switch is set; letter case does not count.
bool debug_on(std::string_view name);

// The debug trace stream: none until -o names a file.
FILE* trace_stream();
// Closes any open trace file and creates this one; false when it cannot be
// created (the stream is then none).
bool open_trace_stream(const char* name);
void close_trace_stream();

}  // namespace ravo
