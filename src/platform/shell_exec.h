// The command interpreter that the program offers its user: COMSPEC, else
// SHELL, else /bin/sh, run as a child in the terminal.
#pragma once

#include <string>

namespace ravo {

// The interpreter's path: $COMSPEC, else $SHELL, else "/bin/sh".
std::string comspec();

// Runs the program without arguments and waits for it to end. The display
// hands the terminal over for the time it runs and takes it back with a
// full repaint; a headless run gives it no input, so the scripted keys stay
// with this program. Ctrl-C typed meanwhile belongs to the child. Returns
// 0, or the DOS error number when the program cannot be started.
int shell_run(const std::string& program);

}  // namespace ravo
