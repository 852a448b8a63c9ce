// The Utility pulldown of the main menu: the command interpreter, a viewer
// for result and report files, and printing such a file.
#pragma once

#include "tui/mainmenu.h"

namespace ravo {

// Acts on the current item of the Utility pulldown: S System, E Edit (the
// report viewer), P Print. Returns 0.
int utility_menu(MenuEntry* pulldown);

}  // namespace ravo
