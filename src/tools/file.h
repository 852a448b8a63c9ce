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

}  // namespace ravo
