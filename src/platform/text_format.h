// printf into a std::string of the length the text needs: box and message
// texts and the lines of the files the program writes are never cut short.
#pragma once

#include <cstdarg>
#include <string>

namespace ravo {

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformat_text(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace ravo
