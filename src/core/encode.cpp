#include "core/encode.h"
#include "platform/context.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "core/debug.h"
#include "core/report.h"
#include "core/compare.h"
#include "platform/text_format.h"

namespace ravo {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_blanks(const char* s) {
    while (*s == ' ') ++s;
    return s;
}

// Reads an optional "+" or "-" and the blanks after it; returns 1 or -1.
int read_sign(const char*& p) {
    int sign = 1;
    if (*p == '+' || *p == '-') {
        if (*p == '-') sign = -1;
        p = skip_blanks(p + 1);
    }
    return sign;
}

// The parsers return 0 with every failure.
template <typename T>
T fail(uint16_t& error, uint16_t code) {
    error = code;
    return T{};
}

// Digits with an optional point among them, as one whole number (mantissa)
// and the power of ten it is to be divided by (divisor).
struct Digits {
    double mantissa = 0.0;
    double divisor = 1.0;
    double value() const { return mantissa / divisor; }
};

void add_digit(Digits& d, char c, bool fraction) {
    d.mantissa = d.mantissa * 10.0 + (c - '0');
    if (fraction) d.divisor *= 10.0;
}

// A feet-and-inches number: digits, an optional "." and more digits, ending
// at the first other character.
double read_ft_number(const char*& p) {
    Digits d;
    while (is_digit(*p)) add_digit(d, *p++, false);
    if (*p == '.') {
        ++p;
        while (is_digit(*p)) add_digit(d, *p++, true);
    }
    return d.value();
}

bool starts_number(char c) { return is_digit(c) || c == '.'; }

// The fraction of an inch at the end of a feet-and-inches text: a numerator,
// "/", a denominator and nothing but blanks. With `numerator` set the
// numerator and its "/" have been read already.
double read_fraction(const char* p, const double* numerator, uint16_t& error) {
    double num;
    if (numerator != nullptr) {
        num = *numerator;
    } else {
        if (!starts_number(*p)) return fail<double>(error, 7);
        num = read_ft_number(p);
        p = skip_blanks(p);
        if (*p != '/') return fail<double>(error, 9);
        ++p;
    }
    p = skip_blanks(p);
    if (!starts_number(*p)) return fail<double>(error, 10);
    double den = read_ft_number(p);
    if (den == 0.0) return fail<double>(error, 12);
    if (*skip_blanks(p) != '\0') return fail<double>(error, 13);
    error = 0;
    return num / den;
}

// Inches and fraction after the inch mark: the end or a fraction.
double after_inch_mark(const char* p, uint16_t& error) {
    p = skip_blanks(p);
    error = 0;
    return *p == '\0' ? 0.0 : read_fraction(p, nullptr, error);
}

// The feet, inches and fraction of a text whose sign has been read.
double feet_inches(const char* p, uint16_t& error) {
    if (!starts_number(*p)) return fail<double>(error, 1);
    double n = read_ft_number(p);
    p = skip_blanks(p);
    double feet = 0.0, inches = 0.0, fraction = 0.0;
    error = 0;
    switch (*p) {
        case '\0':
            feet = n;
            break;
        case '\'':
            feet = n;
            p = skip_blanks(p + 1);
            if (*p == '\0') break;
            if (!starts_number(*p)) return fail<double>(error, 4);
            inches = read_ft_number(p);
            p = skip_blanks(p);
            if (*p == '\0') break;
            if (*p != '"') return fail<double>(error, 6);
            fraction = after_inch_mark(p + 1, error);
            break;
        case '"':
            inches = n;
            fraction = after_inch_mark(p + 1, error);
            break;
        case '/':
            fraction = read_fraction(p + 1, &n, error);
            break;
        default:
            return fail<double>(error, 3);
    }
    if (error != 0) return 0.0;
    return feet + (inches + fraction) / 12.0;
}

struct Keyword {
    const char* word;
    int value;
};

// The value of the first keyword that the text abbreviates, else 0.
template <size_t N>
int keyword_value(const Keyword (&words)[N], const char* text) {
    for (const Keyword& k : words)
        if (abbrev_match(k.word, text)) return k.value;
    return 0;
}

// The value of the keyword the text equals exactly (case aside), else 0.
template <size_t N>
int exact_value(const Keyword (&words)[N], const char* text) {
    for (const Keyword& k : words)
        if (equal_nocase(k.word, text)) return k.value;
    return 0;
}

bool all_blank(const char* text) { return *skip_blanks(text) == '\0'; }

constexpr Keyword kPositions[] = {{"near", 1}, {"mid", 2}, {"far", 3}};
constexpr Keyword kCodes[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"8", 8}};
constexpr Keyword kUnitWords[] = {{"english", 1}, {"metric", 2}, {"si", 3}};
constexpr Keyword kAxesXZ[] = {{"X", 1}, {"Z", 3}};
constexpr Keyword kDofs[] = {{"  ", 1}, {"TX", 1}, {"TY", 2}, {"TZ", 3},
                             {"RX", 4}, {"RY", 5}, {"RZ", 6}};
constexpr Keyword kAxesXYZ[] = {{" ", 1}, {"X", 1}, {"Y", 2}, {"Z", 3}};

struct UnitEntry {
    const char* label;
    float factor;
};
using UnitTable = UnitEntry[kUnitEntries];

// One row per kind of quantity; a shown value is the internal value (inch,
// pound, second, radian, degree Fahrenheit, psi) times the factor. Entry 2
// turns a section length (entry 1) into a model length (entry 0).
constexpr UnitTable kEnglish = {
    {"feet", 1.0f / 12.0f},       // 0 model length
    {"inch", 1.0f},               // 1 section length
    {"inch", 1.0f / 12.0f},       // 2 section length to model length
    {"degree", 57.29578f},        // 3 angle
    {"lb", 1.0f},                 // 4 force
    {"lb", 1.0f},                 // 5 weight
    {"inch-lb", 1.0f},            // 6 moment
    {"inch-lb", 1.0f},            // 7 moment
    {"inch/sec", 1.0f},           // 8 velocity
    {"lb/inch", 1.0f},            // 9 translational stiffness
    {"lb/inch", 1.0f},            // 10 weight per length
    {"lb-inch/deg", 0.017453292f},  // 11 rotational stiffness
    {"deg.F", 1.0f},              // 12 temperature (differences: no offset)
    {"inch/inch", 1.0f},          // 13 strain
    {"lb/cu.inch", 1.0f},         // 14 density
    {"psi", 1.0f},                // 15 stress
    {"psig", 1.0f},               // 16 gauge pressure
    {"psi", 1.0f},                // 17 pressure
    {"inch/sec/sec", 1.0f},       // 18 acceleration
    {"Hz", 1.0f},                 // 19 frequency
    {"sq.inch", 1.0f},            // 20 area
    {"psf", 144.0f},              // 21 pressure per square foot
    {"lb/cu.ft", 1728.0f},        // 22 density per cubic foot
    {"second", 1.0f},             // 23 time
    {"cu.inch", 1.0f},            // 24 volume
};

constexpr UnitTable kSI = {
    {"mm", 25.4f},                // 0 model length
    {"mm", 25.4f},                // 1 section length
    {"mm", 1.0f},                 // 2 section length to model length
    {"degree", 57.29578f},        // 3 angle
    {"Newton", 4.448f},           // 4 force
    {"Kg", 0.4536f},              // 5 weight
    {"Newton-m", 0.1129792f},     // 6 moment
    {"Newton-m", 0.1129792f},     // 7 moment
    {"mm/sec", 25.4f},            // 8 velocity
    {"Newton/mm", 0.1751181f},    // 9 translational stiffness
    {"Kg/mm", 0.017858267f},      // 10 weight per length
    {"Newton-m/deg", 0.001971859f},  // 11 rotational stiffness
    {"deg.C", 0.5555556f},        // 12 temperature (differences: no offset)
    {"mm/mm", 1.0f},              // 13 strain
    {"Kg/cu.m", 27680.371f},      // 14 density
    {"Mpa", 0.006894414f},        // 15 stress
    {"bar", 0.06894414f},         // 16 gauge pressure
    {"KPa", 6.894414f},           // 17 pressure
    {"mm/sec/sec", 25.4f},        // 18 acceleration
    {"Hz", 1.0f},                 // 19 frequency
    {"sq.mm", 645.16f},           // 20 area
    {"bar", 0.06894414f},         // 21 pressure per square foot
    {"Kg/cu.m", 27680.371f},      // 22 density per cubic foot
    {"second", 1.0f},             // 23 time
    {"cu.mm", 16387.064f},        // 24 volume
};

// With the "ftlbs" switch the English table shows moments of entry 7 in
// foot-pounds.
constexpr int kFootPoundsEntry = 7;
constexpr UnitEntry kFootPounds = {"ft-lbs", 1.0f / 12.0f};

struct UnitsState {
    const UnitEntry* table[2] = {kEnglish, kEnglish};
};

UnitsState& units() {
    return context_state<UnitsState>();
}

const UnitEntry* table_of(uint16_t code) {
    if (code == kUnitsEnglish) return kEnglish;
    if (code == kUnitsSI) return kSI;
    return nullptr;
}

const UnitEntry* unit_entry(int k) {
    if (k < 0 || k >= kUnitEntries) {
        internal_error("encode", 201);
        return nullptr;
    }
    const UnitEntry* table = units().table[0];
    if (k == kFootPoundsEntry && table == kEnglish && settings().ftlbs) return &kFootPounds;
    return &table[k];
}

}  // namespace

int16_t chtoint(const char* text, uint16_t& error) {
    const char* p = skip_blanks(text);
    error = 0;
    if (*p == '\0') return 0;
    int sign = read_sign(p);
    uint16_t value = 0;  // 16-bit arithmetic: wraps beyond 32767
    for (; *p != '\0' && *p != ' '; ++p) {
        if (!is_digit(*p)) return fail<int16_t>(error, 1);
        value = static_cast<uint16_t>(value * 10 + (*p - '0'));
    }
    if (*skip_blanks(p) != '\0') return fail<int16_t>(error, 2);
    if (sign < 0) value = static_cast<uint16_t>(-value);
    int16_t result = static_cast<int16_t>(value);
    if (debug_on("chtoint")) note_box("chtoint return %d, error=%d", result, error);
    return result;
}

double chtore(const char* text, uint16_t& error) {
    const char* p = skip_blanks(text);
    error = 0;
    if (*p == '\0') return 0.0;
    int sign = read_sign(p);
    Digits m;
    for (; *p != '\0' && *p != ' ' && *p != '.' && *p != 'e' && *p != 'E'; ++p) {
        if (!is_digit(*p)) return fail<double>(error, 1);
        add_digit(m, *p, false);
    }
    if (*p == '.') {
        for (++p; *p != '\0' && *p != ' ' && *p != 'e' && *p != 'E'; ++p) {
            if (!is_digit(*p)) return fail<double>(error, 2);
            add_digit(m, *p, true);
        }
    }
    p = skip_blanks(p);
    int exp_sign = 1;
    double exponent = 0.0;
    if (*p == 'e' || *p == 'E') {
        p = skip_blanks(p + 1);
        exp_sign = read_sign(p);
        for (; *p != '\0' && *p != ' '; ++p) {
            if (!is_digit(*p)) return fail<double>(error, 3);
            exponent = exponent * 10.0 + (*p - '0');
        }
    }
    if (*skip_blanks(p) != '\0') return fail<double>(error, 4);
    // A zero mantissa stays zero whatever the exponent; a result beyond the
    // range of a double is refused rather than returned as infinity.
    double value = m.mantissa == 0.0
                       ? 0.0
                       : std::pow(10.0, exp_sign * exponent) * sign / m.divisor * m.mantissa;
    if (!std::isfinite(value)) return fail<double>(error, kOutOfRange);
    if (debug_on("chtore"))
        note_box("chtore %f, sign=%d, exp_sign=%d, exponent=%f,error=%d", value, sign, exp_sign,
                 exponent, error);
    return value;
}

double chtoft(const char* text, uint16_t& error) {
    const char* p = skip_blanks(text);
    error = 0;
    if (*p == '\0') return 0.0;
    int sign = read_sign(p);
    double value = sign * feet_inches(p, error);
    if (error != 0) return 0.0;
    if (debug_on("chtoft")) note_box("chtoft %f, error=%d", value, error);
    return value;
}

double chtoinch(const char* text, uint16_t& error) {
    double value = chtore(text, error);
    if (error != 0) {
        value = chtoft(text, error);
        // Feet and inches become inches when the English table is the
        // current one; elsewhere the number stands as it is.
        if (error == 0 && selected_units(0) == kUnitsEnglish)
            value /= unit_factor(0);
    }
    if (debug_on("chtoinch")) note_box("chtoinch %s %f, error=%d", text, value, error);
    return value;
}

double radius_field(const char* text, uint16_t& error) {
    double value = chtoinch(text, error);
    if (error == 0) return value > 0.0 ? value : fail<double>(error, kOutOfRange);
    error = 0;
    // A negative radius is that multiple of the pipe's nominal size.
    if (abbrev_match("long", text)) return -1.5;
    if (abbrev_match("short", text)) return -1.0;
    return fail<double>(error, kNotKeyword);
}

double stiffness_field(const char* text, uint16_t& error) {
    double value = chtore(text, error);
    if (error == 0) return value >= 0.0 ? value : fail<double>(error, kOutOfRange);
    error = 0;
    if (abbrev_match("free", text)) return 1.0;
    if (abbrev_match("rigid", text)) return 1.0E10;
    return fail<double>(error, kNotKeyword);
}

int position_field(const char* text) {
    return all_blank(text) ? 1 : keyword_value(kPositions, text);
}

int code_field(const char* text) { return keyword_value(kCodes, text); }

int unit_field(const char* text) { return keyword_value(kUnitWords, text); }

int yes_no_field(const char* text, uint16_t& error) {
    error = 0;
    if (abbrev_match("yes", text)) return 1;
    if (abbrev_match("no", text)) return 0;
    return fail<int>(error, 1);
}

int axis_xz_field(const char* text) { return keyword_value(kAxesXZ, text); }

int tse_field(const char* text) {
    switch (text[0]) {
        case 'T': case 't': case ' ': return 1;
        case 'S': case 's': return 2;
        case 'E': case 'e': return 3;
        default: return 0;
    }
}

int dof_field(const char* text) { return exact_value(kDofs, text); }

int axis_xyz_field(const char* text) { return exact_value(kAxesXYZ, text); }

void select_units(uint16_t first, uint16_t second) {
    const uint16_t codes[2] = {first, second};
    for (int i = 0; i < 2; ++i)
        if (const UnitEntry* t = table_of(codes[i])) units().table[i] = t;
}

uint16_t selected_units(int table) {
    return units().table[table == 0 ? 0 : 1] == kSI ? kUnitsSI : kUnitsEnglish;
}

const char* unit_label(int k) {
    const UnitEntry* e = unit_entry(k);
    return e != nullptr ? e->label : "";
}

float unit_factor(int k) {
    const UnitEntry* e = unit_entry(k);
    return e != nullptr ? e->factor : 1.0f;
}

void format_real(char* text, double x, int width, int decimals) {
    if (width < 0) width = 0;
    const int w = x < 0 ? width - 1 : width;  // room for the minus sign
    const double ax = std::fabs(x);
    for (int d = decimals; d >= 0; --d) {
        // Rounding can carry into one more digit (9999.9996 to 10000.000):
        // such a text would overrun the field, so fewer decimals are tried.
        if (!(ax < std::pow(10.0, w - d - 1))) continue;  // also for a NaN
        const std::string field = format_text("%-*.*f", width, d, x);
        if (field.size() <= static_cast<size_t>(width)) {
            std::memcpy(text, field.c_str(), field.size() + 1);
            return;
        }
    }
    if (ax < std::pow(10.0, w)) {
        // The integer part, truncated toward zero (+ 0.0 turns -0 into 0).
        const std::string field = format_text("%-*.0f", width, std::trunc(x) + 0.0);
        const size_t length = std::min(field.size(), static_cast<size_t>(width));
        std::memcpy(text, field.data(), length);
        text[length] = '\0';
        return;
    }
    std::memset(text, ' ', static_cast<size_t>(width));
    text[width] = '\0';
}

}  // namespace ravo
