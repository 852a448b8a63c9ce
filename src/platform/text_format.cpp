#include "platform/text_format.h"

#include <cstdio>

namespace ravo {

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

}  // namespace ravo
