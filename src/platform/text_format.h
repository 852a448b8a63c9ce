// printf into a std::string of the length the text needs, and the reading
// of reals, both in the C locale whatever locale the program's host has set:
// box and message texts are never cut short, and every file the program
// writes or reads has its reals with a decimal point.
//
// The conversions the files use most (%d %u %x %X with a width and the 0 or -
// flag, %.Nf, %.Ng, %s, %.*s, %c) are written here without going through the
// C library's printf, byte for byte as it writes them; any other conversion
// goes to the C library's snprintf on its own.
#pragma once

#include <cstdarg>
#include <string>

namespace ravo {

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformat_text(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The same, appended to `out`.
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void vappend_format(std::string& out, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

// Appends v as "%.<decimals>f" writes it.
void append_fixed(std::string& out, double v, int decimals);

// std::strtod and std::strtof as they read in the C locale.
double c_strtod(const char* text, char** end);
float c_strtof(const char* text, char** end);

}  // namespace ravo
