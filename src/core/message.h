// The message file: every prompt, caption and message text by number.
#pragma once

#include <cstdint>
#include <string_view>

namespace ravo {

// Loads the message file (found through the product file lookup) and returns
// the number of messages, 0 on any failure (the error has been shown).
unsigned msg_open(std::string_view name);

// The text of a message; number 0 is the empty text. Never fails: a missing
// number yields the shared fallback text "Null message nnnnn".
const char* msg_text(uint16_t number);

// Forgets the loaded file (tests).
void msg_reset();

}  // namespace ravo
