// The display: shows the active page and reads raw input. Two backends: a
// terminal (xterm-compatible) and a headless one for tests and unattended
// runs (display_choice says which).
//
// The page is presented when the program is about to wait (a key read, a
// clock wait, a pause) and, while it works, at most about 30 times a second
// through display_refresh, so a burst of writes costs one update.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace ravo {

// How the display is chosen from RAVO_DISPLAY (`setting`, may be null),
// whether standard input is a terminal, and TERM: the terminal when asked
// for or when the keys come from a terminal (the screen then goes to the
// controlling terminal, wherever standard output goes); headless when asked
// for, or because the input is not a terminal, which the program then says
// on standard error; no screen at all when TERM is unset or "dumb".
enum class DisplayChoice { Terminal, Headless, HeadlessByInput, NoScreen };
DisplayChoice display_choice(const char* setting, bool input_is_terminal, const char* term);

// Opens the display as chosen; a terminal that cannot show the screen ends
// the program with the terminal error (status 1).
void display_open();
// Restores the terminal; safe to call more than once.
void display_close();
bool display_is_open();
bool display_is_headless();

// Shows the page now / after a write to the page, if the last presentation
// is older than ~1/30 s (the clock is looked at once every few dozen writes).
void display_present();
void display_refresh();
// Whether a presentation is due: work that can skip intermediate states
// draws one only then.
bool display_frame_due();

// The program is about to wait for a key: the page is shown (headless, with
// RAVO_SCREEN=PREFIX, also written to PREFIX.txt).
void display_key_wait();

// ---- raw input --------------------------------------------------------------

// Blocks until input comes and returns a key code, or kDisplayNoKey when
// something else came (the pointer moved, Ctrl-Break, a signal).
constexpr int kDisplayNoKey = -1;
int display_read_key();
// Whether a typed key is ready; the headless display has no keyboard.
bool display_key_waiting();
void display_discard_keys();

// Scripted input (a headless run's standard input) read as replay lines, or
// nullptr for a keyboard.
FILE* display_script_input();

// Input has ended: "ravo: input ended" on standard error, then the handler
// (the program leaves as on Ctrl-Break, with exit status 3). Without a
// handler, or should it return, the program exits with status 3.
[[noreturn]] void display_input_ended();
void display_set_input_end_handler(std::function<void()> handler);

// A line for standard error ("ravo: text") that leaves the screen alone: not
// written while the screen is shown on the terminal standard error goes to.
void display_say(const std::string& text);

void display_beep();

// ---- the pointer ------------------------------------------------------------

// Pointing devices by the codes the pointer operations use; the terminal's
// mouse reports count as the mouse driver.
constexpr int kPointerMouseDriver = 32;
constexpr int kPointerBusMouse = 16;
constexpr int kPointerSerialCom2 = 18;
constexpr int kPointerSerialCom1 = 17;

bool display_pointer_exists(int device);
bool display_pointer_start(int device);
void display_pointer_stop();

// Position in pointer units (y growing upward) and buttons: left 4,
// right 1, middle 2.
struct PointerState {
    int x = 0;
    int y = 0;
    int buttons = 0;
    bool known = false;  // the pointer has reported at least once
    // The text cell under the pointer (from 0), -1 while it is not known.
    int row = -1;
    int column = -1;
    // While the graphics page is shown: the page pixel under the pointer
    // (bottom-left origin), when the display knows it.
    bool on_page = false;
    int page_x = 0;
    int page_y = 0;
};
PointerState display_pointer();

// Waits for the next input (a key typed meanwhile is kept for later).
void display_wait_input();

// ---- child processes ----------------------------------------------------------

// Gives the terminal back as it was before the program took it (a child
// process runs in it), and takes it again with a full repaint.
void display_release_terminal();
void display_retake_terminal();

}  // namespace ravo
