/*
 * Each number is printed into a blank-padded two-place field, and zero_filled then turns the
 * padding into zeros.
 */
#include "core/clock_text.h"

#include <cstdio>

namespace ravo {

std::string zero_filled(std::string text) {
    for (char& c : text)
        if (c == ' ') c = '0';
    return text;
}

std::string date_text(const DosDate& date) {
    char text[48];
    std::snprintf(text, sizeof text, "%2d/%2d/%2d", date.month, date.day, date.year % 100);
    return zero_filled(text);
}

std::string time_text(long hundredths) {
    char text[96];
    // 366105 splits into 1, 1, 1 and 5 and ends as "01:01:01.05"; the hours take no modulus, so
    // they may pass 99.
    std::snprintf(text, sizeof text, "%2ld:%2ld:%2ld.%2ld", hundredths / 360000,
                  hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100);
    return zero_filled(text);
}

long hundredths_of(const DosTime& time) {
    return ((time.hour * 60L + time.minute) * 60 + time.second) * 100 + time.hundredths;
}

}  // namespace ravo
