// The state of every module at once.
#pragma once

namespace ravo {

// Every module's state back to its start: the graphics screen and kit, then
// lowest floor first the text page, the printer ports, the debug switches,
// units, message file, program state and settings, the model, its templates
// and the library, the engine's hooks, the text screen's modules and the
// menus. Tests, fuzzers and benchmarks start each case with it, so that no
// module's state leaks from one case into the next. Files that the modules
// hold open (help text, library, replay and log files, the trace stream) are
// closed. Who shows the boxes is left alone: that belongs to whoever
// installed the presenter (the text screen, a test's capture).
void reset_program_state();

}  // namespace ravo
