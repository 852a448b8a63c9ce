// The date and time texts the product's files and logs carry: "mm/dd/yy"
// and "hh:mm:ss.hh", each number in two places with its leading blank
// written as "0".
#pragma once

#include <string>

#include "platform/dos.h"

namespace ravo {

// The text with every blank turned into "0".
std::string zero_filled(std::string text);

std::string date_text(const DosDate& date);
// A time of day or a duration in hundredths of a second; a duration of 100
// hours or more takes as many places as its hours need.
std::string time_text(long hundredths);
long hundredths_of(const DosTime& time);

}  // namespace ravo
