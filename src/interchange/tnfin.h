// Import of a neutral transfer file into a new model.
#pragma once

#include <cstdint>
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
// The same import from the text of a neutral file made in memory by another
// importer; its faults name the file at `shown_path`, which the status line
// shows after message `reading`.
bool tnf_import_text(const std::string& text, const std::string& shown_path, std::string_view name,
                     uint16_t reading);

}  // namespace ravo
