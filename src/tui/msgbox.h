// The text screen's box presenter: a window in the middle of the screen (the
// message line when no window can be opened; errors on the graphics screen
// while it is showing), dismissed with Escape. vid_init installs it.
#pragma once

#include "core/report.h"

namespace ravo {

void show_box(const Box& box);

}  // namespace ravo
