// Text comparisons behind every keyword match of the program. All of them
// ignore the case of the letters A to Z and nothing else.
#pragma once

#include <string_view>

namespace ravo {

// The typed word is a non-empty abbreviation of the keyword: "lo" and "LONG"
// match "long", "longer" does not. Leading blanks of both are skipped and
// trailing blanks of the typed word do not count.
bool abbrev_match(const char* keyword, const char* typed);

// The text begins with the keyword's characters up to its first blank (for
// configuration keywords that carry their argument right behind them).
bool prefix_match(std::string_view text, std::string_view keyword);

// Equal ignoring case; trailing blanks do not count while both texts are at
// most 32 characters long.
bool same_text(const char* a, const char* b);

// Equal ignoring case, every character counting (names, exact keywords).
bool equal_nocase(std::string_view a, std::string_view b);

}  // namespace ravo
