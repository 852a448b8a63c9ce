// Import of a neutral transfer file into a new model.
#pragma once

#include <string>
#include <string_view>

namespace ravo {

// Replaces the model in memory by the one described in `name` + ".tnf"
// (name without extension, at most 20 characters). The file is read three
// times: header and properties, then the listing lines, then the supports and
// components, each line built through the listing's line editing. A file
// that cannot be opened is reported and the model in memory stays. True when
// the model was replaced.
bool tnf_import(std::string_view name);
// The same import from the file at `path`, the new model named `name`.
bool tnf_import_file(const std::string& path, std::string_view name);

}  // namespace ravo
