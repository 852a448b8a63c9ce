/*
 * Compares texts character by character with both sides folded to upper case. An abbreviation
 * match runs until the typed word ends, a prefix match until the keyword ends. The equality tests
 * share one loop over explicit lengths and differ in trimming trailing blanks first.
 */
#include "core/compare.h"

#include <cstring>

#include "core/report.h"

namespace ravo {
namespace {

// Upper case of the ASCII letters only, whatever the locale.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

const char* skip_blanks(const char* s) {
    while (*s == ' ') ++s;
    return s;
}

bool only_blanks(const char* s) { return *skip_blanks(s) == '\0'; }

// Length without trailing blanks.
size_t trimmed_length(const char* s, size_t n) {
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

bool equal_nocase_n(const char* a, size_t na, const char* b, size_t nb) {
    if (na != nb) return false;
    for (size_t i = 0; i < na; ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

constexpr size_t kShortText = 32;

}  // namespace

bool abbrev_match(const char* keyword, const char* typed) {
    keyword = skip_blanks(keyword);
    typed = skip_blanks(typed);
    if (*typed == '\0') return false;
    if (*keyword == '\0') {
        internal_error("compare", 29);
        return false;
    }
    for (; *typed != '\0'; ++typed, ++keyword) {
        // A blank ends the typed word, unless another word follows it.
        if (*typed == ' ') return only_blanks(typed);
        // The keyword's closing NUL differs from any typed character, so "longer" against "long"
        // fails at the "e" and neither pointer runs past its end.
        if (fold(*typed) != fold(*keyword)) return false;
    }
    return true;
}

bool prefix_match(std::string_view text, std::string_view keyword) {
    for (size_t i = 0; i < keyword.size() && keyword[i] != ' '; ++i)
        if (i >= text.size() || fold(keyword[i]) != fold(text[i])) return false;
    return true;
}

bool same_text(const char* a, const char* b) {
    size_t na = std::strlen(a);
    size_t nb = std::strlen(b);
    // Lengths are judged untrimmed: 32 letters and the same 32 plus a blank count as different,
    // since 33 switches trimming off for both.
    if (na <= kShortText && nb <= kShortText) {
        na = trimmed_length(a, na);
        nb = trimmed_length(b, nb);
    }
    return equal_nocase_n(a, na, b, nb);
}

bool equal_nocase(std::string_view a, std::string_view b) {
    return equal_nocase_n(a.data(), a.size(), b.data(), b.size());
}

}  // namespace ravo
