// The configuration file flexaris.cnf and the switch interpreter. A line of
// the file and a command-line switch are the same thing: a word beginning
// with "-" or "/" whose next letter selects a group of keywords. Switches
// that change a new-model default write into the templates from which new
// models are made; the others set the settings (core/settings), the key
// reader's replay and log files, the debug switches and the screen colours.
#pragma once

namespace ravo {

// Reads flexaris.cnf, found with the product file lookup, and applies its
// lines in order; a missing file is silently skipped.
void read_config();

// Interprets one switch word. Returns 0 when it was applied, 1 when it was
// refused (the error has been shown).
int apply_switch(const char* word);

}  // namespace ravo
