// The File menu: saving the model in memory under a model name and
// retrieving another model database.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tui/mainmenu.h"

namespace ravo {

// Acts on the current item of the File pulldown (Save or Retrieve).
// Returns 1 when a model was retrieved, else 0.
int file_menu(MenuEntry* pulldown);

// The model database `file` opened as Retrieve opens the file the user
// picked: the model named `name` (its base name `base`), the graphics
// resources of the old model released, the model's unit tables selected.
// Without `stamp` the opening is not written back to the file. A model of
// more lines than the listing holds gets the note, and the caller ends the
// program (the menu) or refuses the model.
enum class RetrieveResult { Opened, NotOpened, TooManyLines };
RetrieveResult retrieve_file(const std::string& file, std::string_view name, const std::string& base, bool stamp);

// What a retrieve runs to release the graphics resources of the old model,
// so the next graphic command builds its drawing afresh. None by default.
void set_graphics_release(std::function<void()> release);

// Hooks back to their defaults (tests).
void file_reset();

}  // namespace ravo
