// Export of the model in memory to its neutral transfer file.
#pragma once

#include <string>

namespace ravo {

// Writes the model to the model name + ".tnf" in the current directory:
// header, then every listing line followed by the property records it is
// the first to give and the records of its attached rows. Shows the status
// text for two seconds afterwards; reports a file that cannot be created.
void tnf_export();
// The same export into the file at `path`.
void tnf_export_file(const std::string& path);

}  // namespace ravo
