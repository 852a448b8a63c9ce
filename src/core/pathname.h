// The program directory and the product file lookup: every file of the
// product (configuration, library, messages, help, the sibling program) is
// taken from the current directory when it is there, otherwise from the
// directory the program was started from.
#pragma once

#include <string>
#include <string_view>

namespace ravo {

// Records the directory part of the program's own path (up to and including
// its last "/" or "\"). A path longer than 100 characters is an internal
// error; the path is kept all the same.
void set_program_directory(std::string_view program_path);
bool program_directory_known();
const std::string& program_directory();

// A bare file name as it should be opened: unchanged when it exists in the
// current directory or no program directory is known, else prefixed with it.
std::string product_file(std::string_view name);

}  // namespace ravo
