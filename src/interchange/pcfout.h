// Export of the model as a piping component file (PCF), by a walk of the
// listing: every straight piece a PIPE (or the VALVE or REDUCER that spans
// it), every bend an ELBOW, every point where three or four pipes meet a
// TEE or CROSS, every flange a short FLANGE taken out of the pipe beside it,
// every support and anchor a SUPPORT named by its neutral file keyword. The
// file is Z up; what it has no component for is left out and counted in one
// warning.
#pragma once

#include <string>

namespace ravo {

// The text of the PCF file of the model in memory; `skipped` receives the
// phrases of what was left out, each with its count.
std::string pcf_text(std::string& skipped);

// Writes the model in memory to `path` (beside it, renamed when complete).
// Returns whether the file is in place.
bool pcf_write(const std::string& path);

// The Export entry: the model's base name with ".pcf", with the status text.
void pcf_export();

}  // namespace ravo
