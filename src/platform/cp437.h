// Code page 437, the PC's character set, as Unicode for terminals and text
// dumps of the screen.
#pragma once

#include <cstdint>
#include <string>

namespace ravo {

char32_t cp437_to_unicode(uint8_t code);

// The code page 437 byte that shows a Unicode character (typed text arrives
// as UTF-8), or -1 when the PC has no such character.
int cp437_from_unicode(char32_t character);

void append_utf8(std::string& out, char32_t character);
void append_cp437(std::string& out, uint8_t code);

}  // namespace ravo
