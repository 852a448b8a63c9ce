// The headless display: pages in memory, keys from a script, and the text
// page written as a text file for tests that compare screens.
#pragma once

#include <cstdint>
#include <string>

namespace ravo {

// The text page as 25 lines of UTF-8, each ending in a newline, trailing
// blanks removed.
std::string screen_text(const uint8_t* page);

}  // namespace ravo
