// printf into a std::string of the length the text needs, and the reading
// of reals, both in the C locale whatever locale the program's host has set:
// box and message texts are never cut short, and every file the program
// writes or reads has its reals with a decimal point.
#pragma once

#include <cstdarg>
#include <string>

namespace ravo {

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformat_text(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// std::strtod and std::strtof as they read in the C locale.
double c_strtod(const char* text, char** end);
float c_strtof(const char* text, char** end);

}  // namespace ravo
