#include "platform/text_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/types.h>

namespace ravo {
namespace {

locale_t c_locale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

// The C locale for the calling thread while it lives; the thread's own
// locale afterwards.
class InCLocale {
public:
    InCLocale() : previous_(uselocale(c_locale())) {}
    ~InCLocale() { uselocale(previous_); }
    InCLocale(const InCLocale&) = delete;
    InCLocale& operator=(const InCLocale&) = delete;

private:
    locale_t previous_;
};

// The arguments in a struct, so that the functions that take them from the
// list can share it by pointer.
struct Args {
    va_list list;
};

enum class Length { None, Char, Short, Long, LongLong, Max, Size, Diff, LongDouble };

// A directive of the format: %[flags][width][.precision][length]conversion.
struct Directive {
    std::string_view flags;
    bool left = false;         // -
    bool zero = false;         // 0
    bool other_flags = false;  // + space # '
    int width = -1;            // none
    int precision = -1;        // none
    Length length = Length::None;
    char conversion = '\0';
};

int star_or_number(const char*& f, Args& a) {
    if (*f == '*') {
        ++f;
        return va_arg(a.list, int);
    }
    int n = 0;
    while (*f >= '0' && *f <= '9') n = n * 10 + (*f++ - '0');
    return n;
}

// Reads the conversion that starts after the '%' at f, its starred width and
// precision taken from the arguments; f is left on the conversion character.
Directive read_directive(const char*& f, Args& a) {
    Directive s;
    const char* flags = f;
    for (;; ++f) {
        if (*f == '-') s.left = true;
        else if (*f == '0') s.zero = true;
        else if (*f == '+' || *f == ' ' || *f == '#' || *f == '\'') s.other_flags = true;
        else break;
    }
    s.flags = std::string_view(flags, static_cast<size_t>(f - flags));
    if (*f == '*' || (*f >= '0' && *f <= '9')) {
        s.width = star_or_number(f, a);
        if (s.width < 0) {
            s.left = true;
            s.width = -s.width;
        }
    }
    if (*f == '.') {
        ++f;
        s.precision = star_or_number(f, a);
        if (s.precision < 0) s.precision = -1;
    }
    if (f[0] == 'h' && f[1] == 'h') s.length = Length::Char, f += 2;
    else if (f[0] == 'l' && f[1] == 'l') s.length = Length::LongLong, f += 2;
    else if (*f == 'h') s.length = Length::Short, ++f;
    else if (*f == 'l') s.length = Length::Long, ++f;
    else if (*f == 'q') s.length = Length::LongLong, ++f;
    else if (*f == 'j') s.length = Length::Max, ++f;
    else if (*f == 'z') s.length = Length::Size, ++f;
    else if (*f == 't') s.length = Length::Diff, ++f;
    else if (*f == 'L') s.length = Length::LongDouble, ++f;
    s.conversion = *f;
    return s;
}

// ---- the C library, for the conversions not written here ----------------

// The conversion again as text, its width and precision resolved.
std::string directive_text(const Directive& s) {
    std::string text = "%";
    text += s.flags;
    if (s.left && s.flags.find('-') == std::string_view::npos) text += '-';  // from a negative starred width
    if (s.width >= 0) text += std::to_string(s.width);
    if (s.precision >= 0) text += '.' + std::to_string(s.precision);
    static const char* const kLengths[] = {"", "hh", "h", "l", "ll", "j", "z", "t", "L"};
    text += kLengths[static_cast<int>(s.length)];
    text += s.conversion;
    return text;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
void append_printf(std::string& out, const std::string& directive, T value) {
    const InCLocale c;
    char buffer[128];
    const int needed = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    if (needed < 0) return;
    if (needed < static_cast<int>(sizeof buffer)) {
        out.append(buffer, static_cast<size_t>(needed));
        return;
    }
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(needed));
    std::snprintf(out.data() + at, static_cast<size_t>(needed) + 1, directive.c_str(), value);
}
#pragma GCC diagnostic pop

void append_by_c_library(std::string& out, const Directive& s, Args& a) {
    const std::string directive = directive_text(s);
    const bool is_signed = s.conversion == 'd' || s.conversion == 'i';
    switch (s.conversion) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        switch (s.length) {
        case Length::Long:
            is_signed ? append_printf(out, directive, va_arg(a.list, long)) : append_printf(out, directive, va_arg(a.list, unsigned long));
            return;
        case Length::LongLong:
            is_signed ? append_printf(out, directive, va_arg(a.list, long long))
                      : append_printf(out, directive, va_arg(a.list, unsigned long long));
            return;
        case Length::Max:
            is_signed ? append_printf(out, directive, va_arg(a.list, intmax_t)) : append_printf(out, directive, va_arg(a.list, uintmax_t));
            return;
        case Length::Size:
            is_signed ? append_printf(out, directive, va_arg(a.list, ssize_t)) : append_printf(out, directive, va_arg(a.list, size_t));
            return;
        case Length::Diff: append_printf(out, directive, va_arg(a.list, ptrdiff_t)); return;
        default:
            is_signed ? append_printf(out, directive, va_arg(a.list, int)) : append_printf(out, directive, va_arg(a.list, unsigned));
            return;
        }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        if (s.length == Length::LongDouble)
            append_printf(out, directive, va_arg(a.list, long double));
        else
            append_printf(out, directive, va_arg(a.list, double));
        return;
    case 'c': append_printf(out, directive, va_arg(a.list, int)); return;
    case 's': append_printf(out, directive, va_arg(a.list, const char*)); return;
    case 'p': append_printf(out, directive, va_arg(a.list, void*)); return;
    default: out += directive; return;  // not a conversion: the text as it stands
    }
}

// ---- the conversions written here ------------------------------------------

// Room for any double in %f with up to kMostDecimals decimals.
constexpr int kMostDecimals = 100;
constexpr size_t kNumberRoom = 310 + kMostDecimals + 8;

// The number's characters padded to the width as printf pads them: zeros
// after the sign, or blanks before or after.
void append_padded(std::string& out, std::string_view digits, const Directive& s) {
    const size_t width = s.width > 0 ? static_cast<size_t>(s.width) : 0;
    if (digits.size() >= width) {
        out += digits;
    } else if (s.left) {
        out += digits;
        out.append(width - digits.size(), ' ');
    } else if (s.zero) {
        const size_t sign = !digits.empty() && digits[0] == '-' ? 1 : 0;
        out += digits.substr(0, sign);
        out.append(width - digits.size(), '0');
        out += digits.substr(sign);
    } else {
        out.append(width - digits.size(), ' ');
        out += digits;
    }
}

template <typename T>
void append_integer(std::string& out, const Directive& s, T value, int base) {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, base);
    if (s.conversion == 'X')
        for (char* c = digits; c < result.ptr; ++c)
            if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
    append_padded(out, std::string_view(digits, static_cast<size_t>(result.ptr - digits)), s);
}

bool append_integer(std::string& out, const Directive& s, Args& a) {
    const bool is_signed = s.conversion == 'd' || s.conversion == 'i';
    const int base = s.conversion == 'x' || s.conversion == 'X' ? 16 : 10;
    switch (s.length) {
    case Length::None:
        is_signed ? append_integer(out, s, va_arg(a.list, int), base) : append_integer(out, s, va_arg(a.list, unsigned), base);
        return true;
    case Length::Long:
        is_signed ? append_integer(out, s, va_arg(a.list, long), base)
                  : append_integer(out, s, va_arg(a.list, unsigned long), base);
        return true;
    case Length::LongLong:
        is_signed ? append_integer(out, s, va_arg(a.list, long long), base)
                  : append_integer(out, s, va_arg(a.list, unsigned long long), base);
        return true;
    case Length::Size:
        is_signed ? append_integer(out, s, va_arg(a.list, ssize_t), base) : append_integer(out, s, va_arg(a.list, size_t), base);
        return true;
    default: return false;
    }
}

constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int kMostExactDecimals = 9;

// "%.<decimals>f" of v for up to nine decimals and |v| < 2^63, from v's
// exact binary value m 2^e: m 10^decimals (below 2^83) shifted right by -e,
// rounded to nearest with ties to even, as printf rounds. False for the
// other values, which the general conversion writes.
bool append_fixed_exact(std::string& out, double v, int decimals) {
    const double a = std::fabs(v);
    if (!(a < 0x1p63) || decimals > kMostExactDecimals) return false;
    // a = m 2^-shift, from its bits: a subnormal has no hidden bit.
    const auto bits = std::bit_cast<uint64_t>(a);
    const int biased = static_cast<int>(bits >> 52);
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (biased != 0 ? uint64_t{1} << 52 : 0);
    const int shift = 1075 - std::max(biased, 1);
    const uint64_t ten = kPowersOfTen[decimals];
    __extension__ using Wide = unsigned __int128;
    Wide scaled = 0;  // round(a 10^decimals)
    if (shift <= 0) {
        scaled = static_cast<Wide>(m << -shift) * ten;
    } else if (shift < 84) {
        const Wide n = static_cast<Wide>(m) * ten;
        scaled = n >> shift;
        const Wide rest = n - (scaled << shift), half = static_cast<Wide>(1) << (shift - 1);
        if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
    }
    // Most values fit 64 bits, whose division is the quicker.
    const bool narrow = (scaled >> 64) == 0;
    const auto whole = narrow ? static_cast<uint64_t>(scaled) / ten : static_cast<uint64_t>(scaled / ten);
    const auto part = narrow ? static_cast<uint64_t>(scaled) % ten : static_cast<uint64_t>(scaled % ten);
    // Laid out in a buffer and appended at once: sign, whole part, point,
    // the decimals with their leading zeros.
    char text[48];
    char* at = text;
    if (std::signbit(v)) *at++ = '-';
    at = std::to_chars(at, text + sizeof text, whole).ptr;
    if (decimals > 0) {
        *at++ = '.';
        char* const first = at;
        at = std::to_chars(first, text + sizeof text, part).ptr;
        const auto written = static_cast<int>(at - first);
        if (written < decimals) {
            std::memmove(first + (decimals - written), first, static_cast<size_t>(written));
            std::memset(first, '0', static_cast<size_t>(decimals - written));
            at = first + decimals;
        }
    }
    out.append(text, at);
    return true;
}

void append_real(std::string& out, double v, std::chars_format style, int precision) {
    if (style == std::chars_format::fixed && append_fixed_exact(out, v, precision)) return;
    char digits[kNumberRoom];
    const auto result = std::to_chars(digits, digits + sizeof digits, v, style, precision);
    out.append(digits, result.ptr);
}

// The conversion written here when it can be; false leaves it to the C library
// with nothing taken from the arguments.
bool append_own(std::string& out, const Directive& s, Args& a) {
    const bool plain = !s.other_flags && s.width < 0 && !s.left && !s.zero;
    switch (s.conversion) {
    case 'd': case 'i': case 'u': case 'x': case 'X':
        return !s.other_flags && s.precision < 0 && append_integer(out, s, a);
    case 'f':
        if (!plain || s.length != Length::None || s.precision > kMostDecimals) return false;
        append_real(out, va_arg(a.list, double), std::chars_format::fixed, s.precision < 0 ? 6 : s.precision);
        return true;
    case 'g':
        if (!plain || s.length != Length::None || s.precision > kMostDecimals) return false;
        append_real(out, va_arg(a.list, double), std::chars_format::general,
                    s.precision < 0 ? 6 : std::max(s.precision, 1));
        return true;
    case 's': {
        if (!plain || s.length != Length::None) return false;
        const char* text = va_arg(a.list, const char*);
        if (!text) text = "(null)";
        out.append(text, s.precision < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(s.precision)));
        return true;
    }
    case 'c':
        if (!plain || s.length != Length::None) return false;
        out += static_cast<char>(va_arg(a.list, int));
        return true;
    default: return false;
    }
}

}  // namespace

void vappend_format(std::string& out, const char* format, va_list args) {
    Args a;
    va_copy(a.list, args);
    for (const char* f = format; *f; ++f) {
        const char* plain = f;
        while (*f && *f != '%') ++f;
        out.append(plain, f);
        if (!*f) break;
        if (f[1] == '%') {
            out += '%';
            ++f;
            continue;
        }
        const char* start = f++;
        const Directive s = read_directive(f, a);
        if (!*f) {
            out.append(start, f);
            break;
        }
        if (!append_own(out, s, a)) append_by_c_library(out, s, a);
    }
    va_end(a.list);
}

void append_format(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vappend_format(out, format, args);
    va_end(args);
}

std::string vformat_text(const char* format, va_list args) {
    std::string text;
    vappend_format(text, format, args);
    return text;
}

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat_text(format, args);
    va_end(args);
    return text;
}

void append_fixed(std::string& out, double v, int decimals) {
    append_real(out, v, std::chars_format::fixed, decimals);
}

double c_strtod(const char* text, char** end) { return strtod_l(text, end, c_locale()); }
float c_strtof(const char* text, char** end) { return strtof_l(text, end, c_locale()); }

}  // namespace ravo
