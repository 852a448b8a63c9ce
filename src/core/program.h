// Program-wide values kept by the shell: the program number, the name of the
// model in memory, the product texts, and the shared wait used by commands
// that pause for the user to read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravo {

// Modules shared with the sibling programs behave by this number.
constexpr uint16_t kProgramNumber = 11;

// The product texts of the title screen, the sign-off and the graphic
// command's version line.
constexpr std::string_view kProductName = "Flexaris";
constexpr std::string_view kVersionText = "4.40     ";  // blank-padded to 9

// A model name is a path of at most kModelPathLength characters (with ".dbs"
// it still fits the system's path limit), kept blank-padded to at least
// kModelNameLength, the width the sibling program has always been handed.
constexpr size_t kModelNameLength = 20;
constexpr size_t kModelPathLength = 4091;
constexpr size_t kColumnHeadings = 13;

struct Program {
    uint16_t number = 0;
    std::string model_name = std::string(kModelNameLength, ' ');  // at least 20 characters
    // The column headings of the model listing, loaded from the message file
    // at start-up.
    std::array<const char*, kColumnHeadings> column_headings = {};
};

Program& program();

// Sets the model name: the name itself, cut to kModelPathLength characters
// and blank-padded to 20 (the model database is the name with ".dbs"
// appended).
void set_model_name(std::string_view name);
// The model name, blank-padded to at least 20 characters.
const std::string& model_name();
// The model name without its trailing blanks ("" when no model is named).
std::string model_name_trimmed();

// Waits until t seconds have passed on the DOS clock.
void wait_seconds(double t);

}  // namespace ravo
