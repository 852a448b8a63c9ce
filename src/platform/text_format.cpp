#include "platform/text_format.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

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

}  // namespace

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat_text(format, args);
    va_end(args);
    return text;
}

// Most texts fit the buffer on the stack; a longer one is formatted a second
// time into a string of its length.
std::string vformat_text(const char* format, va_list args) {
    const InCLocale c;
    va_list again;
    va_copy(again, args);
    char buffer[256];
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::string text;
    if (needed >= static_cast<int>(sizeof buffer)) {
        text.resize(static_cast<size_t>(needed));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    } else if (needed > 0) {
        text.assign(buffer, static_cast<size_t>(needed));
    }
    va_end(again);
    return text;
}

double c_strtod(const char* text, char** end) { return strtod_l(text, end, c_locale()); }
float c_strtof(const char* text, char** end) { return strtof_l(text, end, c_locale()); }

}  // namespace ravo
