// The Config pulldown of the main menu: the graphics adapter, the sizes of
// the drawing's symbols and texts, and the colours of the drawing items and
// of the text screens. Choices go into the model's graphic settings block
// and the screen attributes; the configuration file is not written.
#pragma once

#include "tui/mainmenu.h"

namespace ravo {

// Acts on the current item of the Config pulldown: A Adapter, S Size,
// C Color. Returns 1 when the work colours changed (the caller repaints the
// main screen), else 0.
int config_menu(MenuEntry* pulldown);

}  // namespace ravo
