#include "core/alloc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/debug.h"

namespace ravo::alloc_detail {
namespace {

// Every block is preceded by a header holding its size, the word a memory
// manager keeps in front of a block, and the site its release line names;
// the release trace reads them back. The header keeps the block aligned for
// any type.
struct Header {
    size_t size;
    AllocSite released;
};
constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kHeaderSize = (sizeof(Header) + kAlign - 1) / kAlign * kAlign;

long address_of(const void* p) { return static_cast<long>(reinterpret_cast<uintptr_t>(p)); }

uint8_t* header_of(const void* block) {
    return const_cast<uint8_t*>(static_cast<const uint8_t*>(block)) - kHeaderSize;
}

Header stored_header(const void* block) {
    Header header;
    std::memcpy(&header, header_of(block), sizeof header);
    return header;
}

// A module as the trace names it: the stem of a source file's path, or the
// fixed name itself.
std::string_view module_name(const char* module) {
    std::string_view name(module);
    if (const size_t slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name.substr(0, name.find('.'));
}

// The trace goes nowhere while no trace file is open.
FILE* alloc_trace() { return debug_on("alloc") ? trace_stream() : nullptr; }

void trace_site(FILE* out, AllocSite site) {
    const std::string_view module = module_name(site.module);
    std::fprintf(out, "file %-13.*s line %3d", static_cast<int>(module.size()), module.data(), site.line);
}

void trace_allocation(const char* kind, void* block, size_t size, AllocSite made) {
    FILE* out = alloc_trace();
    if (!out) return;
    long header = block ? address_of(header_of(block)) : 0;
    long end = block ? address_of(static_cast<uint8_t*>(block) + size) : 0;
    size_t kept = block ? stored_header(block).size : 0;
    trace_site(out, made);
    std::fprintf(out, " %s addr %6ld %6ld size %5zu", kind, header, end, size);
    std::fprintf(out, " %5zu\n", kept);
}

}  // namespace

void* make_block(size_t total, bool zero, const char* kind, AllocSite made, AllocSite released) {
    uint8_t* header = nullptr;
    if (total <= SIZE_MAX - kHeaderSize)
        header = static_cast<uint8_t*>(zero ? std::calloc(1, kHeaderSize + total) : std::malloc(kHeaderSize + total));
    void* block = nullptr;
    if (header) {
        const Header stored{total, released};
        std::memcpy(header, &stored, sizeof stored);
        block = header + kHeaderSize;
    }
    trace_allocation(kind, block, total, made);
    return block;
}

void trace_oversized(const char* kind, AllocSite made) { trace_allocation(kind, nullptr, 0, made); }

size_t block_size(const void* block) { return stored_header(block).size; }

void release_block(void* block) {
    const Header header = stored_header(block);
    if (FILE* out = alloc_trace()) {
        trace_site(out, header.released);
        std::fprintf(out, "   free addr %6ld", address_of(header_of(block)));
        std::fprintf(out, " %5zu\n", header.size);
    }
    std::free(header_of(block));
}

}  // namespace ravo::alloc_detail
