// Little-endian field access over byte images (model database records, library
// index, message file). Fields are read and written with memcpy, never through
// pointer casts, so any offset is safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ravo {

inline uint16_t get_u16(const uint8_t* p, size_t off) {
    return static_cast<uint16_t>(p[off] | (p[off + 1] << 8));
}
inline int16_t get_i16(const uint8_t* p, size_t off) {
    return static_cast<int16_t>(get_u16(p, off));
}
inline void put_u16(uint8_t* p, size_t off, unsigned v) {
    p[off] = static_cast<uint8_t>(v & 0xFF);
    p[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
inline void put_i16(uint8_t* p, size_t off, int v) { put_u16(p, off, static_cast<unsigned>(v) & 0xFFFF); }

inline uint32_t get_u32(const uint8_t* p, size_t off) {
    return static_cast<uint32_t>(p[off]) | (static_cast<uint32_t>(p[off + 1]) << 8) |
           (static_cast<uint32_t>(p[off + 2]) << 16) | (static_cast<uint32_t>(p[off + 3]) << 24);
}
inline void put_u32(uint8_t* p, size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[off + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
inline float get_f32(const uint8_t* p, size_t off) {
    uint32_t bits = get_u32(p, off);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline void put_f32(uint8_t* p, size_t off, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put_u32(p, off, bits);
}

// Text of a fixed-width field: the bytes up to the first NUL, never past width.
inline std::string get_text(const uint8_t* p, size_t off, size_t width) {
    const char* s = reinterpret_cast<const char*>(p + off);
    size_t n = 0;
    while (n < width && s[n] != '\0') ++n;
    return std::string(s, n);
}

// Writes a field of `width` bytes: the text cut to width - 1 characters,
// blank-padded to width - 1, then NUL (the way a form writes a field).
inline void put_text_padded(uint8_t* p, size_t off, size_t width, std::string_view text) {
    size_t n = text.size() < width - 1 ? text.size() : width - 1;
    std::memcpy(p + off, text.data(), n);
    std::memset(p + off + n, ' ', width - 1 - n);
    p[off + width - 1] = '\0';
}

// Writes the text and a NUL into a field of `width` bytes without padding;
// the bytes after the NUL are left as they are.
inline void put_text(uint8_t* p, size_t off, size_t width, std::string_view text) {
    size_t n = text.size() < width - 1 ? text.size() : width - 1;
    std::memcpy(p + off, text.data(), n);
    p[off + n] = '\0';
}

}  // namespace ravo
