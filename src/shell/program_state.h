// The state of every module at once.
#pragma once

namespace ravo {

// Every module's state back to its start, lowest floor first: the screen,
// the clock's files and hooks, the settings and switches, the model and its
// templates, the message file, the library, the menus and the hooks the
// start-up installs. Tests, fuzzers and benchmarks start each case with it,
// so that no module's state leaks from one case into the next. Files that
// the modules hold open (help text, library, replay and log files, the
// trace stream) are closed. Who shows the boxes is left alone: that belongs
// to whoever installed the presenter (the text screen, a test's capture).
void reset_program_state();

}  // namespace ravo
