// The File menu: saving the model in memory under a model name and
// retrieving another model database.
#pragma once

#include <functional>

#include "tui/mainmenu.h"

namespace ravo {

// Acts on the current item of the File pulldown (Save or Retrieve).
// Returns 1 when a model was retrieved, else 0.
int file_menu(MenuEntry* pulldown);

// What a retrieve runs to release the graphics resources of the old model,
// so the next graphic command builds its drawing afresh. None by default.
void set_graphics_release(std::function<void()> release);

// Hooks back to their defaults (tests).
void file_reset();

}  // namespace ravo
