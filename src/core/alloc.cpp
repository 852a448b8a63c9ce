#include "core/alloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/debug.h"

namespace ravo {
namespace {

// Every block is preceded by a header holding its size, the word a memory
// manager keeps in front of a block; the release trace reads it back. The
// header keeps the block aligned for any type.
constexpr size_t kHeaderSize = alignof(std::max_align_t) > sizeof(size_t)
                                   ? alignof(std::max_align_t)
                                   : sizeof(size_t);

long address_of(const void* p) { return static_cast<long>(reinterpret_cast<uintptr_t>(p)); }

uint8_t* header_of(void* block) { return static_cast<uint8_t*>(block) - kHeaderSize; }

size_t stored_size(const uint8_t* header) {
    size_t size;
    std::memcpy(&size, header, sizeof size);
    return size;
}

// The trace goes nowhere while no trace file is open.
FILE* alloc_trace() { return debug_on("alloc") ? trace_stream() : nullptr; }

void trace_allocation(const char* kind, void* block, size_t size, const char* module, int line) {
    FILE* out = alloc_trace();
    if (!out) return;
    long header = block ? address_of(header_of(block)) : 0;
    long end = block ? address_of(static_cast<uint8_t*>(block) + size) : 0;
    size_t kept = block ? stored_size(header_of(block)) : 0;
    std::fprintf(out, "file %-13s line %3d %s addr %6ld %6ld size %5zu", module, line, kind,
                 header, end, size);
    std::fprintf(out, " %5zu\n", kept);
}

// Allocates a block with its header; nullptr when memory runs out.
void* allocate(size_t size, bool zero) {
    if (size > SIZE_MAX - kHeaderSize) return nullptr;
    uint8_t* header = static_cast<uint8_t*>(zero ? std::calloc(1, kHeaderSize + size)
                                                 : std::malloc(kHeaderSize + size));
    if (!header) return nullptr;
    std::memcpy(header, &size, sizeof size);
    return header + kHeaderSize;
}

}  // namespace

void* traced_malloc(size_t size, const char* module, int line) {
    void* block = allocate(size, false);
    trace_allocation("malloc", block, size, module, line);
    return block;
}

void* traced_calloc(size_t count, size_t size, const char* module, int line) {
    void* block = nullptr;
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total))
        total = 0;  // the request cannot be met; traced as a failed one
    else
        block = allocate(total, true);
    trace_allocation("calloc", block, total, module, line);
    return block;
}

void traced_free(void* block, const char* module, int line) {
    if (!block) return;
    uint8_t* header = header_of(block);
    if (FILE* out = alloc_trace()) {
        std::fprintf(out, "file %-13s line %3d   free addr %6ld", module, line,
                     address_of(header));
        std::fprintf(out, " %5zu\n", stored_size(header));
    }
    std::free(header);
}

}  // namespace ravo
