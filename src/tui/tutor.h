// Tutorial commands in key replay files: a line that starts with a letter
// opens a panel at the bottom of the screen, writes into it, pauses for the
// user, waits a while or ends the tutorial.
#pragma once

#include <string_view>

namespace ravo {

// Makes tutor_command the key reader's hook for command lines (start-up).
void tutor_install();

// Runs one command line: "wopen n", "close", "atsay k text", "wait",
// "delay t" or "end". Another word, or a number that cannot be read or
// does not fit the screen, is ignored and the script goes on. False for a
// line whose word is no command.
bool tutor_command(std::string_view line);

}  // namespace ravo
