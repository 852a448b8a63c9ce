// The program's entry: start-up, the main-menu loop and the two exits.
#pragma once

namespace ravo {

int ravo_main(int argc, char** argv);

// The command-line words from the second on, after the "--" options: a word
// that begins with "-", or with "/" and holds no further "/", is a switch
// for the switch interpreter; any other word names the model (and is
// refused with an error when it does not fit a model name).
void command_line(int argc, char** argv);

}  // namespace ravo
