// DOS services as the program uses them: files with DOS's case-blind names,
// directory search, the clock and the one wait service, Ctrl-Break, and
// starting other programs.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ravo {

// ---- files ----------------------------------------------------------------

// The running executable's own path, as DOS hands a program its path ("" when
// unknown); the program directory is its part up to the last "/".
std::string dos_program_path();

// A name that does not exist as given is looked up case-insensitively in its
// folder, component by component; the first match is returned. A name with no
// match at all is returned unchanged (a new file keeps the name as given).
std::string dos_resolve(std::string_view name);

bool dos_exists(std::string_view name);

// fopen through dos_resolve.
FILE* dos_fopen(std::string_view name, const char* mode);

// Opens an existing file for binary reading only when it is a regular file:
// a directory, FIFO or device of that name is not opened (and a FIFO is
// never waited on). `not_regular` tells that case from a missing file.
FILE* dos_open_regular(std::string_view name, bool& not_regular);

// A new file beside `target` under a name nobody uses, for a file that
// takes the target's place only once it is complete; `temp` gets its name.
// Nothing is created when something other than a regular file holds the
// target's name.
FILE* dos_create_beside(const std::string& target, std::string& temp);
// The completed file takes the target's place (and its permissions).
bool dos_replace_file(const std::string& temp, const std::string& target);

// Find first / next over the current directory. Names longer than 12
// characters do not fit DOS's 13-byte name area and are never returned.
struct DosFind {
    std::string name;   // the name found
    long size = 0;
    // search state
    std::vector<std::string> matches;
    size_t next = 0;
};
constexpr int kDosNoMoreFiles = 18;
int dos_findfirst(std::string_view pattern, DosFind& find);  // 0 or kDosNoMoreFiles
int dos_findnext(DosFind& find);                              // 0 or kDosNoMoreFiles

// ---- clock and waits ------------------------------------------------------

struct DosDate {
    int year, month, day;
};
struct DosTime {
    int hour, minute, second, hundredths;
};

DosDate dos_getdate();
DosTime dos_gettime();

// The clock is real unless RAVO_TIME="YYYY-MM-DD HH:MM:SS.hh" fixes its start
// or a headless display asks for a virtual clock; a virtual clock only moves
// when the program waits, so waits complete at once.
void dos_clock_init();
void dos_set_virtual_clock(bool on);

// One tick of a wait loop that polls the clock: the real clock sleeps about a
// hundredth of a second, the virtual one advances by a hundredth.
void dos_idle_tick();

// Milliseconds on a clock that never jumps, for rate limits: the virtual
// clock's own time while one was switched on (no clock is read then); a
// fixed start alone leaves them on real time.
long long dos_steady_ms();

// Waits the given number of seconds (window effects, pauses).
void dos_pause(double seconds);

// Called before the program starts waiting (the display presents its page).
void dos_set_before_wait(std::function<void()> hook);
void dos_before_wait();

// ---- Ctrl-Break -----------------------------------------------------------

// SIGINT only sets a flag; the key reader and the wait loops check it and run
// the emergency exit from ordinary code.
void dos_install_break();
void dos_raise_break();
void dos_clear_break();

// Runs when a wait loop or the key reader sees a pending break.
void dos_set_break_handler(std::function<void()> handler);
void dos_check_break();

// ---- programs ---------------------------------------------------------------

// Replaces this program by the one at path (chaining), handing it
// program_name as its program name and argument as its one argument; returns
// only on failure.
int dos_exec_replace(const std::string& path, const std::string& program_name,
                     const std::string& argument);

}  // namespace ravo
