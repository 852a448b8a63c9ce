// Writing a finished file in one go through the write-beside service, with
// the error box for a file that cannot be created or written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ravo {

// Writes `bytes` to `path`. When the file cannot be created the error box
// shows message `cannot_create` and the path; when the write fails, message
// `write_failed` and the path. Returns whether the file is in place.
bool write_whole_file(const std::string& path, std::string_view bytes, uint16_t cannot_create,
                      uint16_t write_failed);

}  // namespace ravo
