// DOS services as the program uses them: files with DOS's case-blind names,
// directory search, the clock and the one wait service, Ctrl-Break, and
// starting other programs.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ravo {

// ---- files ----------------------------------------------------------------

// The running executable's own path, as DOS hands a program its path ("" when
// unknown); the program directory is its part up to the last "/".
std::string dos_program_path();
// The path of the file that holds this code: the program, or the shared
// library or Python module it was linked into ("" when unknown).
std::string dos_module_path();

// A name that does not exist as given is looked up case-insensitively in its
// folder, component by component; the first match is returned. A name with no
// match at all is returned unchanged (a new file keeps the name as given).
std::string dos_resolve(std::string_view name);

bool dos_exists(std::string_view name);

// The reason a system call gave (an errno value) in the words of the
// program's messages: "permission denied", "is a folder", "no space left on
// device"; in English whatever the locale.
std::string dos_error_text(int error);

// fopen through dos_resolve.
FILE* dos_fopen(std::string_view name, const char* mode);

// Opens an existing file for binary reading only when it is a regular file:
// a directory, FIFO or device of that name is not opened (and a FIFO is
// never waited on). `not_regular` tells that case from a missing file.
FILE* dos_open_regular(std::string_view name, bool& not_regular);

// A stream that reads `text` (which must outlive it), for a reader that is
// handed a file made in memory; nullptr when none can be had.
FILE* dos_open_text(const std::string& text);

// Reads a file's characters with the file locked once while it stands
// rather than for every character: for a reader that takes a line or a
// record a character at a time.
class LockedReader {
public:
    explicit LockedReader(FILE* file) : file_(file) { flockfile(file_); }
    ~LockedReader() { funlockfile(file_); }
    LockedReader(const LockedReader&) = delete;
    LockedReader& operator=(const LockedReader&) = delete;
    int get() { return getc_unlocked(file_); }

private:
    FILE* file_;
};

// True for a name that resolves to a regular file (not a folder, a device or
// a pipe): the only kind of file the readers of outside input open.
bool dos_is_regular_file(std::string_view name);

// True for an existing file that DOS would call read-only: the user may not
// write it, or it has no write permission for anyone (which root honours
// here as DOS honours the read-only attribute).
bool dos_read_only(std::string_view name);

// How writing a file whole ended.
enum class WriteResult {
    Written,      // the new contents are in place
    NotCreated,   // the target is read-only or nothing can be created beside it
    NotWritten,   // the writer failed or the data did not all reach the disk
    NotReplaced,  // complete, but it could not take the old file's place
};

// Every file the program writes is written beside its target, under a
// hidden name in the same folder, and renamed over the target (keeping the
// old file's permissions) only once it is complete. Nothing is created when
// the target is read-only or something other than a regular file holds its
// name. Whatever the outcome, the temporary file is gone once the file is
// finished or abandoned (or the object destroyed), so an error box shown
// afterwards cannot strand one.
class BesideFile {
public:
    BesideFile() = default;
    BesideFile(const BesideFile&) = delete;
    BesideFile& operator=(const BesideFile&) = delete;
    BesideFile(BesideFile&& other) noexcept { *this = std::move(other); }
    BesideFile& operator=(BesideFile&& other) noexcept;
    ~BesideFile() { abandon(); }

    // Creates the new file for `target`; false (and no file) when it cannot.
    bool open(std::string_view target);
    FILE* file() const { return file_; }
    bool is_open() const { return file_ != nullptr; }
    // Completes the file and, when `whole` and everything reached the disk,
    // puts it in the target's place: Written, NotWritten or NotReplaced.
    // Without `replace` an existing target is kept (NotReplaced): a file
    // that must never overwrite another, such as a numbered screen print.
    WriteResult finish(bool whole, bool replace = true);
    // Drops the new file; the target stays as it was.
    void abandon();

private:
    FILE* file_ = nullptr;
    std::string temp_;
    std::string target_;
    int pending_ = -1;  // its entry among the writes in progress
};

// The hidden files of the writes in progress are removed; safe to call from
// a signal handler. A signal that ends the program calls it first, so only
// whole targets stay behind.
void dos_remove_writes_in_progress();

// Why the last write beside its target in this thread did not succeed, as
// the system said it ("permission denied", "is a folder", "no space left on
// device"), or "" when it gave no reason (the writer itself failed).
const std::string& dos_write_failure();

// A whole file in one call: `write` fills the new file (returning false when
// it fails), then it is finished as above.
WriteResult dos_write_beside(std::string_view target, const std::function<bool(FILE*)>& write);

// Find first / next over the current directory. Names longer than 12
// characters do not fit DOS's 13-byte name area and are never returned.
struct DosFind {
    std::string name;   // the name found
    long size = 0;
    bool regular = false;  // a regular file, not a folder, device or pipe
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
// How far the virtual clock has moved since its start, in hundredths: work
// that continues other work (writing a model just read) starts there.
long long dos_virtual_advance();
void dos_set_virtual_advance(long long hundredths);

// One tick of a wait loop that polls the clock: the real clock sleeps about a
// hundredth of a second, the virtual one advances by a hundredth.
void dos_idle_tick();

// Milliseconds on a clock that never jumps, for rate limits: the virtual
// clock's own time while one was switched on (no clock is read then); a
// fixed start alone leaves them on real time.
long long dos_steady_ms();

// Waits the given number of seconds (window effects, pauses).
void dos_pause(double seconds);

// A wait of `hundredths` at once on a virtual clock: a pending break is
// seen first, then the clock moves on by that much; true. False on the real
// clock, which the caller waits out.
bool dos_skip_wait(long long hundredths);

// Called before the program starts waiting (the display presents its page).
void dos_set_before_wait(std::function<void()> hook);
void dos_before_wait();

// ---- Ctrl-Break -----------------------------------------------------------

// SIGXFSZ ignored, so a file-size limit makes a write fail (and be reported)
// instead of ending the program. Every way of starting the program does this
// first.
void dos_ignore_file_size_limit();

// SIGINT, SIGTERM and SIGHUP, where nothing else handles them yet, remove the
// hidden files of the writes in progress before they end the program.
void dos_guard_writes();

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
