// The graphics page as files, for headless runs that compare screens: the
// page as a palette PNG at the device's resolution, and the text of its two
// message rows laid out like a text page dump.
#pragma once

#include <string>

namespace ravo {

// 25 lines: the message rows as lines 1 and 2, the rest blank; UTF-8,
// trailing blanks removed.
std::string graphics_screen_text();

// Writes the graphics page to `path`; false when it cannot.
bool graphics_write_png(const std::string& path);

}  // namespace ravo
