// The traced allocator: blocks owned by a TracedArray, whose making and
// release write, while the debug switch "alloc" is set, one line each to the
// debug trace stream naming the module and source line that asked. Working
// tables of the exports and imports are allocated here so that their use can
// be followed.
//
// A block is released when its owner lets it go (goes out of scope, is reset
// or assigned); its release line names the line that made it, unless it was
// made with a release site of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace ravo {

#if defined(__cpp_lib_source_location)
using SourceLine = std::source_location;
#else
// The part of std::source_location the trace uses, for a compiler whose
// standard library lacks it (clang 14 with libstdc++, the fuzz build): the
// builtins it rests on give the caller's file and line the same way.
class SourceLine {
public:
    static constexpr SourceLine current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return SourceLine(file, line);
    }
    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }

private:
    constexpr SourceLine(const char* file, unsigned line) : file_(file), line_(line) {}
    const char* file_;
    unsigned line_;
};
#endif

// What a trace line names: a module and a line. The module is a fixed name
// or the path of a source file, which the trace shows by its stem ("tnfin"
// for ".../interchange/tnfin.cpp").
struct AllocSite {
    const char* module = nullptr;
    int line = 0;
};

// The calling line, in its own source file or under a fixed module name.
constexpr AllocSite call_site(SourceLine where = SourceLine::current()) {
    return {where.file_name(), static_cast<int>(where.line())};
}
constexpr AllocSite call_site(const char* module, SourceLine where = SourceLine::current()) {
    return {module, static_cast<int>(where.line())};
}

namespace alloc_detail {

// A traced block of `total` bytes (zero-filled when `zero`), or nullptr when
// memory runs out; `released` is kept with the block for its release line.
void* make_block(size_t total, bool zero, const char* kind, AllocSite made, AllocSite released);
// The trace line of a request for count x size bytes that does not fit.
void trace_oversized(const char* kind, AllocSite made);
size_t block_size(const void* block);
void release_block(void* block);

}  // namespace alloc_detail

// Destroys the elements of a traced block (in order) and releases it.
template <typename T>
struct TracedRelease {
    void operator()(T* block) const noexcept {
        if constexpr (!std::is_trivially_destructible_v<T>)
            std::destroy_n(block, alloc_detail::block_size(block) / sizeof(T));
        alloc_detail::release_block(block);
    }
};

template <typename T>
using TracedArray = std::unique_ptr<T[], TracedRelease<T>>;

namespace alloc_detail {

template <typename T>
TracedArray<T> make_array(size_t count, bool zero, const char* kind, AllocSite made, AllocSite released) {
    size_t total = 0;
    if (__builtin_mul_overflow(count, sizeof(T), &total)) {
        trace_oversized(kind, made);
        return nullptr;
    }
    T* block = static_cast<T*>(make_block(total, zero, kind, made, released.module ? released : made));
    if constexpr (!std::is_trivially_default_constructible_v<T>)
        if (block) std::uninitialized_value_construct_n(block, count);
    return TracedArray<T>(block);
}

}  // namespace alloc_detail

// `count` elements of a plain type, not initialised (traced as "malloc").
// `released`, when given, is the site the release line names instead of
// `made`. A null owner when memory runs out (the request is traced still).
template <typename T>
TracedArray<T> traced_malloc(size_t count, AllocSite made = call_site(), AllocSite released = {}) {
    static_assert(std::is_trivial_v<T>, "traced_malloc leaves its elements as they are");
    return alloc_detail::make_array<T>(count, false, "malloc", made, released);
}

// `count` zero-filled elements, each value-initialised (traced as "calloc").
// A null owner when count x sizeof(T) does not fit in memory.
template <typename T>
TracedArray<T> traced_calloc(size_t count, AllocSite made = call_site(), AllocSite released = {}) {
    static_assert(std::is_nothrow_default_constructible_v<T>, "a failed element would leave the block unowned");
    return alloc_detail::make_array<T>(count, true, "calloc", made, released);
}

}  // namespace ravo
