// The model as a JSON document for scripts: titles, units and piping code,
// the listing lines in order with their points, absolute coordinates and
// typed offsets, the pipe runs, the bends with their geometry, the named
// properties and every support and component with its fields by name.
// docs/model.schema.json describes the document. Texts are the model's code
// page 437 texts as UTF-8, without the blanks that pad their fields.
#pragma once

#include <string>

namespace ravo {

// The document of the model in memory.
std::string model_json();

// Writes the document to `path` (beside it, renamed over it when complete).
// False, after the error box, when it cannot be created or written whole.
bool write_model_json(const std::string& path);

}  // namespace ravo
