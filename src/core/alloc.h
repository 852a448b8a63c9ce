// The traced allocator: ordinary allocation and release that, while the debug
// switch "alloc" is set, write one line per call to the debug trace stream
// naming the module and source line that asked. Working tables of the
// exports and imports are allocated here so that their use can be followed.
//
// A block from traced_malloc or traced_calloc must be released with
// traced_free and nothing else.
#pragma once

#include <cstddef>

namespace ravo {

void* traced_malloc(size_t size, const char* module, int line);
// Zero-filled; nullptr when count x size does not fit in memory.
void* traced_calloc(size_t count, size_t size, const char* module, int line);
// Releasing nullptr does nothing and writes no trace.
void traced_free(void* block, const char* module, int line);

}  // namespace ravo
