#include "platform/heap.h"

#include <malloc.h>

namespace ravo {

namespace {
// Blocks up to the largest the C library lets come from the heap, and a heap
// top of up to twice that kept.
constexpr int kHeapBlockMost = 32 << 20;
}  // namespace

void heap_keep_freed_memory() {
    mallopt(M_MMAP_THRESHOLD, kHeapBlockMost);
    mallopt(M_TRIM_THRESHOLD, 2 * kHeapBlockMost);
}

}  // namespace ravo
