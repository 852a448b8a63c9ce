// The neutral transfer file: one record a line, a keyword in a column of ten
// characters and the fields after it. Formatting turns a keyword and field
// texts into a line; splitting fills fields from a line. Both directions use
// these calls alone, so the layout lives in one place.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/model.h"

namespace ravo {

constexpr int kTnfKeywordColumn = 10;  // the keyword column; fields from column 11
constexpr int kTnfMaxFields = 30;
constexpr int kTnfLineMax = 253;  // characters of one line as read
constexpr int kTnfTitleWidth = 40;
constexpr int kTnfCommentWidth = 74;

// One record as written, without its line end: the keyword cut or padded to
// ten characters, each field's text without trailing blanks followed by two
// blanks ("*" for a blank field), then blanks and blank fields removed from
// the end. At most kTnfMaxFields fields are written.
std::string tnf_format(std::string_view keyword, std::span<const std::string> fields);
std::string tnf_format(std::string_view keyword, std::initializer_list<std::string> fields);

// A destination of splitting: its text, kept blank-padded to width.
struct TnfField {
    std::string text;
    int width;
};
// A field of `width` characters holding `text` (blank-padded, cut to width).
TnfField tnf_field(int width, std::string_view text = {});

// Fills the fields in order from the tokens after the line's first word:
// "*" blanks a field, any other token is copied (at most width characters,
// the rest of an overlong token is skipped); fields without a token keep
// their text. Surplus tokens are ignored.
void tnf_split(std::string_view line, std::span<TnfField> fields);

// The line's keyword in upper case: the first word after leading blanks,
// ending at a blank or ";".
std::string tnf_keyword(std::string_view line);

// The free text of TITLE (after the keyword and all blanks following it) and
// of COMMENT (after the keyword and its blanks, but from column 11 at the
// latest, so leading blanks written there survive).
std::string tnf_title_text(std::string_view line);
std::string tnf_comment_text(std::string_view line);

// Reads the next line of at most kTnfLineMax characters (fewer when the
// buffer holds fewer, leaving room for the NUL) into `buffer` as a
// NUL-terminated text without its line end (LF or CR LF); the rest of a
// longer line is passed over, and `cut` (when given) says whether there was
// such a rest. A NUL byte in the file ends the text early. False at the end
// of the file, and for a buffer without room for one character and the NUL.
bool tnf_read_line(FILE* file, std::span<char> buffer, bool* cut = nullptr);

// The text without its trailing blanks.
std::string tnf_trim(std::string_view text);

// A bend radius text as written: "Long" or "Short" for an abbreviation of
// either, any other text (a radius value) as it is.
std::string tnf_radius_word(const std::string& text);

// ---- keyword tables of the records ------------------------------------------

// The eight values of the GLOBAL record, by their global control record fields.
inline constexpr int kTnfGlobalValues[] = {
    gcr::kAmbient, gcr::kFFactor, gcr::kEFactor, 426, 435, 444, 471, 453,
};

// The BELLOW record's six detail values, by their place in the detail row.
inline constexpr int kTnfBellowDetailOrder[] = {0, 1, 4, 2, 5, 3};

// Piping code names by code 0 to 8; codes without a name are written "*".
inline constexpr std::string_view kTnfPipingCodes[] = {
    "", "B31.1", "Class2", "B31.3", "B31.4", "", "", "", "B31.8",
};

// Element keywords of the supports by sub-type 1 to 11.
inline constexpr std::string_view kTnfSupportKeywords[] = {
    "RIGID", "SPRING", "CONSTANT", "HANGER", "SNUBBER", "GUIDE",
    "LINESTOP", "ROTATION", "INCLINED", "ONEWAY", "LIMITSTOP",
};

// One-way directions by direction code 0 to 6.
inline constexpr std::string_view kTnfDirections[] = {"", "+X", "-X", "+Y", "-Y", "+Z", "-Z"};

// Limit-stop axes by direction code 1 to 3: one field of three digits.
inline constexpr std::string_view kTnfAxes[] = {"1 0 0", "0 1 0", "0 0 1"};

// Flange types by type number 0 to 5.
inline constexpr std::string_view kTnfFlangeTypes[] = {
    "", "Weld", "Double", "Socket", "Lap", "Screwed",
};

// Tee types by type number 0 to 6; type 0 and -1 (none given) are "Other".
inline constexpr std::string_view kTnfTeeTypes[] = {
    "Other", "Welding", "Reinforced", "Unreinforced", "Extruded", "Contour", "Branch",
};
constexpr int kTeeOther = -1;
constexpr int kTeeReinforced = 2;
constexpr int kTeeExtruded = 4;

// Positions on a bend as written.
inline constexpr std::string_view kTnfPositions[] = {"Near", "Mid", "Far"};

inline constexpr std::string_view kTnfFreeY = "FreeY";
inline constexpr std::string_view kTnfNonStandard = "NSTD";

}  // namespace ravo
