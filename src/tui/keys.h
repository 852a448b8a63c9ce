// The key reader: every key the program reads comes through getkey, from
// the queue of keys the program pushed, the replay file, or the keyboard and
// mouse. It also writes each key to the key log, and handles the help key
// and the move key wherever the user is.
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

#include "platform/keycodes.h"

namespace ravo {

constexpr int kKeyQueueSize = 99;
constexpr int kReplayLineMax = 127;

// The next key. Never returns while no key is available.
int getkey();

// Appends a key to the queue: 0, or -1 when kKeyQueueSize keys wait already.
int key_push(int code);

// Sounds the bell.
void beep();

// Whether the last key getkey returned was an extended key.
bool key_extended();

// The keyboard alone, without queue or replay (the tutorial's wait reads
// the person at the keyboard). key_typed_waiting tells whether a typed key
// is ready; key_discard_typed drops those already typed. A headless display
// has no keyboard: nothing is ever waiting there.
int key_read_keyboard();
bool key_typed_waiting();
void key_discard_typed();

// ---- replay and log files (opened by the start-up options) ----------------

// Hands over an open replay file; the key reader reads it line by line and
// closes it at its end. nullptr stops replay.
void key_set_replay_file(FILE* file);
// Replay off and the file closed (the tutorial's Escape).
void key_stop_replay();
bool key_replaying();

// Hands over an open log file and writes its "*** Session begin" line; every
// key read from then on is logged. The reader owns the file from here on and
// closes it at key_close_log (exit) or when another file is handed over.
void key_set_log_file(FILE* file);
void key_close_log();

// A replay line that starts with a letter is a tutorial command: the hook
// runs it, then the reader goes on with the next line. Without a hook such
// lines are skipped.
using TutorHook = std::function<bool(std::string_view line)>;  // false: no command
void key_set_tutor_hook(TutorHook hook);

// ---- help and the screen around the reader --------------------------------

// The function the help key runs, and the current help topic (nullptr for
// none). Each setter returns the previous value.
using HelpHook = std::function<void()>;
HelpHook key_set_help_hook(HelpHook hook);
const char* key_set_help_topic(const char* topic);
const char* key_help_topic();
bool key_help_showing();

// What the reader asks of the window manager: the number of open windows,
// the logical cursor, and putting the hardware cursor back at the current
// window's cursor (after a move key, which has no effect on fixed windows).
struct KeyWindows {
    std::function<int()> open_count;
    std::function<void(int& row, int& column)> get_cursor;
    std::function<void(int row, int column)> set_cursor;
    std::function<void()> restore_window_cursor;
};
void key_set_windows(KeyWindows windows);

// The "internal" option: F8 is swallowed while it is on.
void key_set_internal(bool on);

}  // namespace ravo
