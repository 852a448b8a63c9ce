// The terminal as the process holds it: its modes, taking it (raw modes,
// alternate screen) and giving it back, and the signal handlers that give
// it back on a signal that ends the program and around a stop (SIGTSTP),
// and note resumptions (SIGCONT) and resizes (SIGWINCH) for the program's
// own loop. One per process, since the handlers reach it.
#pragma once

#include <cstddef>
#include <vector>

namespace ravo {

// Sequences around a session.
extern const char* const kTermEnter;        // alternate screen, no autowrap, clear
extern const char* const kTermLeave;        // everything back as it was
extern const char* const kTermMouseOn;      // SGR reports with motion
extern const char* const kTermMouseOff;

// Makes `fd` the terminal that is read and written, keeps its modes to give
// back and derives from them the raw modes taking it sets.
void term_open(int fd);

// Installs the handlers and returns the ending signals whose handler is
// now ours (an ignored or caught one is left as it is).
std::vector<int> term_catch_signals();
// Puts the default action back on those of `caught` that still have our
// handler, and on SIGTSTP, SIGCONT and SIGWINCH.
void term_release_signals(const std::vector<int>& caught);

// Writes everything to the terminal, through interruptions.
void term_write(const char* data, size_t size);
void term_write_text(const char* text);

// Raw modes and the alternate screen (mouse reports too while they are on),
// and back to the modes and screen the terminal had. Each does nothing when
// the terminal is already so; both are safe in a signal handler.
void term_take();
void term_give();
bool term_taken();
// Sets the raw modes again, on a terminal that is taken.
void term_set_raw_modes();

// Mouse reports on or off, sent now if the terminal is taken and again on
// each take.
void term_mouse_reports(bool on);

// True once after the program was continued or the terminal resized.
bool term_was_resumed();
bool term_was_resized();

}  // namespace ravo
