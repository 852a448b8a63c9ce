// Typed texts to numbers, the unit tables, and numbers back to field texts.
//
// Every parser reads a NUL-terminated text without changing it and returns
// the value, setting `error`: 0 for success, 1 to 13 for a syntax fault
// (each parser numbers its own), kNotKeyword when the text is neither a number
// nor a keyword of the field, kOutOfRange when the number does not suit the
// field. Every failure returns the value 0.
#pragma once

#include <cstdint>

namespace ravo {

constexpr uint16_t kNotKeyword = 20;
constexpr uint16_t kOutOfRange = 21;

// Numbers. A text that is empty or all blanks is a valid 0.
int16_t chtoint(const char* text, uint16_t& error);  // wraps beyond 16 bits
double chtore(const char* text, uint16_t& error);    // sign, fraction, exponent
double chtoft(const char* text, uint16_t& error);    // feet, inches, fraction -> feet
double chtoinch(const char* text, uint16_t& error);  // internal length unit

// Fields whose words stand for numbers.
double radius_field(const char* text, uint16_t& error);     // > 0, long -1.5, short -1.0
double stiffness_field(const char* text, uint16_t& error);  // >= 0, free 1, rigid 1E10
int position_field(const char* text);                       // near 1, mid 2, far 3
int code_field(const char* text);                           // piping code 1, 2, 3, 4, 8
int unit_field(const char* text);                           // english 1, metric 2, si 3
int yes_no_field(const char* text, uint16_t& error);        // yes 1, no 0
int axis_xz_field(const char* text);                        // X 1, Z 3
int tse_field(const char* text);                            // T 1, S 2, E 3
int dof_field(const char* text);                            // TX 1 ... RZ 6
int axis_xyz_field(const char* text);                       // X 1, Y 2, Z 3

// Unit systems as stored in the global control record.
constexpr uint16_t kUnitsEnglish = 1;
constexpr uint16_t kUnitsMetric = 2;
constexpr uint16_t kUnitsSI = 3;
constexpr int kUnitEntries = 25;

// Selects the first and the second current unit table by unit system code;
// a code without a table (Metric, or anything unknown) keeps that table's
// previous selection.
void select_units(uint16_t first, uint16_t second);
// Code of the system whose table is selected as the first (0) or second (1).
uint16_t selected_units(int table);

// Label and factor of entry k of the first current table: a shown value is
// the internal value times the factor. The "ftlbs" switch turns entry 7 of
// the English table into "ft-lbs" with factor 1/12.
const char* unit_label(int k);
float unit_factor(int k);

// Writes x left-justified into `width` characters plus NUL (text holds
// width + 1), keeping as many of `decimals` as fit, else the integer part,
// else `width` blanks.
void format_real(char* text, double x, int width, int decimals);

}  // namespace ravo
