// Code page 437, the PC's character set, as Unicode for terminals and text
// dumps of the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ravo {

char32_t cp437_to_unicode(uint8_t code);

// The code page 437 byte that shows a Unicode character (typed text arrives
// as UTF-8), or -1 when the PC has no such character.
int cp437_from_unicode(char32_t character);

void append_utf8(std::string& out, char32_t character);

// A code page 437 text as UTF-8 for the files other programs read: ASCII as
// it is, control characters included (each format escapes those in its own
// way), and every byte above it as the character the code page shows.
std::string utf8_from_cp437(std::string_view cp437);

// The character of the UTF-8 sequence at `at` and its length; length 0 when
// no valid sequence of two or more bytes starts there.
std::pair<char32_t, size_t> utf8_at(std::string_view text, size_t at);

// A line of a text file as code page 437 bytes: each valid UTF-8 sequence of
// two to four bytes becomes the character of the code page, or "?" when it
// has none; every other byte is taken as a code page byte already (files
// written on the PC). Tabs are expanded to the next multiple of 8 columns.
std::string cp437_from_text(std::string_view line);
void append_cp437(std::string& out, uint8_t code);

}  // namespace ravo
