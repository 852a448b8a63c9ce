#include "tui/keys.h"
#include "platform/context.h"

#include <cctype>
#include <cerrno>
#include <deque>
#include <string>

#include "platform/display.h"
#include "platform/dos.h"
#include "platform/text_format.h"
#include "core/report.h"
#include "core/clock_text.h"
#include "core/debug.h"
#include "tui/fkey.h"
#include "tui/mouse.h"

namespace ravo {
namespace {

struct KeyState {
    std::deque<int> queue;
    bool extended = false;
    FILE* replay = nullptr;
    FILE* log = nullptr;
    TutorHook tutor;
    HelpHook help;
    const char* topic = nullptr;
    bool help_showing = false;
    KeyWindows windows;
    bool internal = false;
    bool from_mouse = false;  // the key being returned came from the mouse
    int script_line = 0;      // lines read from a headless run's script

    ~KeyState() {
        if (replay) std::fclose(replay);
        if (log) std::fclose(log);
    }
};

KeyState& ks() {
    return context_state<KeyState>();
}

// ---- replay lines -------------------------------------------------------------

// Reads one line, keeping its first kReplayLineMax characters; the rest of
// a longer line is skipped so that it cannot pass for a line of its own.
// False at the end of the file.
// A character of a key file. A read interrupted by Ctrl-C is not the end of
// the input: the break runs first, and the read is tried again.
int read_char(FILE* file, LockedReader& reader) {
    for (;;) {
        errno = 0;
        int c = reader.get();
        if (c != EOF || errno != EINTR) return c;
        std::clearerr(file);
        dos_check_break();
    }
}

bool read_line(FILE* file, std::string& line) {
    line.clear();
    int c;
    {
        LockedReader reader(file);
        c = read_char(file, reader);
        for (; c != EOF && c != '\n'; c = read_char(file, reader))
            if (line.size() < static_cast<size_t>(kReplayLineMax)) line += static_cast<char>(c);
    }
    if (c == EOF && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool is_command_line(const std::string& line) {
    return !line.empty() && std::isalpha(static_cast<unsigned char>(line[0]));
}

// The decimal key code a line begins with (after blanks, as the log writes
// them right-aligned); 0 for a line without one or with a number that is
// not a key code, and then `valid` is false.
int key_from_line(const std::string& line, bool& valid) {
    size_t i = line.find_first_not_of(" \t");
    long code = 0;
    valid = false;
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
        code = code * 10 + (line[i] - '0');
        if (code > 0xFFFF) {
            valid = false;
            return 0;
        }
        valid = true;
    }
    return valid ? static_cast<int>(code) : 0;
}

// A line of a headless run's script that is neither a key code nor a
// command is said on standard error, once, with its number; it goes on as a
// replay file's line does.
void warn_script_line(int number, const std::string& line) {
    display_say(format_text("standard input line %d: not a key code or a command: %s", number, terminal_safe(line).c_str()));
}

enum class LineResult { Key, Queued, Ended };

// Reads replay lines until one holds a key; tutorial command lines run on
// the way. A command that queues keys (or stops the replay) ends the
// search, so the queued keys come next.
LineResult next_line_key(FILE* file, int& code) {
    KeyState& k = ks();
    const bool slowdown = debug_on("slowdown");
    std::string line;
    for (;;) {
        if (slowdown) dos_pause(0.3);
        if (!read_line(file, line)) return LineResult::Ended;
        const bool script = file == display_script_input();
        if (script) ++k.script_line;
        if (!is_command_line(line)) {
            bool valid = false;
            code = key_from_line(line, valid);
            if (!valid && script) warn_script_line(k.script_line, line);
            if (slowdown) dos_pause(0.2);
            return LineResult::Key;
        }
        if (k.tutor && !k.tutor(line) && script) warn_script_line(k.script_line, line);
        if (!k.queue.empty()) return LineResult::Queued;
        if (file != k.replay && file != display_script_input()) return LineResult::Ended;
    }
}

int pop_queue() {
    int code = ks().queue.front();
    ks().queue.pop_front();
    return code;
}

// ---- the help key and the move key --------------------------------------------

// Runs help for the help key when it may; true when it ran.
bool run_help(int code) {
    KeyState& k = ks();
    if (code != key::F1 || !k.topic || !k.help || k.help_showing || graphics_screen_active()) return false;
    int row = 0, column = 0;
    if (k.windows.get_cursor) k.windows.get_cursor(row, column);
    k.help_showing = true;
    HelpHook help = k.help;
    help();
    k.help_showing = false;
    if (k.windows.set_cursor) k.windows.set_cursor(row, column);
    return true;
}

// Every window of the program is fixed, so the move key does nothing while
// one is open; the window's cursor is put back.
bool swallow_move_key(int code) {
    KeyState& k = ks();
    if (code != key::F3 || !k.windows.open_count || k.windows.open_count() == 0) return false;
    if (k.windows.restore_window_cursor) k.windows.restore_window_cursor();
    return true;
}

// ---- sources --------------------------------------------------------------------

// A key from the keyboard or the mouse, or from a headless run's script. A
// Ctrl-C that came while the program worked without reading keys (a save
// writing its file) is honoured before the wait for the next key.
int next_typed_key() {
    KeyState& k = ks();
    k.from_mouse = false;
    dos_check_break();
    if (FILE* script = display_script_input()) {
        for (;;) {
            display_key_wait();
            int code = 0;
            switch (next_line_key(script, code)) {
            case LineResult::Key: return code;
            case LineResult::Queued: return pop_queue();
            case LineResult::Ended: display_input_ended();
            }
        }
    }
    display_key_wait();
    for (;;) {
        // The pointer is polled after every input, so a move made before a
        // key was typed still comes first.
        if (int code = mouse_poll()) {
            k.from_mouse = true;
            return code;
        }
        int code = display_read_key();
        dos_check_break();
        if (code != kDisplayNoKey) return code;
    }
}

// The raw read: typed keys with the help, move and F8 keys handled here.
int raw_read() {
    for (;;) {
        int code = next_typed_key();
        dos_check_break();
        if (run_help(code)) continue;
        if (swallow_move_key(code)) continue;
        if (code == key::F8 && ks().internal) continue;
        return code;
    }
}

// The next key from the replay file; false when it has none (any more).
bool replay_key(int& code) {
    KeyState& k = ks();
    for (;;) {
        switch (next_line_key(k.replay, code)) {
        case LineResult::Key:
            if (run_help(code)) continue;
            return true;
        case LineResult::Queued:
            code = pop_queue();
            return true;
        case LineResult::Ended:
            key_stop_replay();
            return false;
        }
    }
}

int read_key() {
    for (;;) {
        wait_off();
        int code = 0;
        if (ks().replay) {
            if (replay_key(code)) return code;
            continue;
        }
        return raw_read();
    }
}

// ---- the key log ------------------------------------------------------------------

const char* extended_name(int code) {
    switch (code) {
    case key::Home: return "Home ";
    case key::Left: return "Left ";
    case key::Right: return "Right";
    case key::Up: return "Up   ";
    case key::Down: return "Down ";
    case key::End: return "End  ";
    case key::PgUp: return "PgUp ";
    case key::PgDn: return "PgDn ";
    default: return "     ";
    }
}

void log_key(FILE* log, int code) {
    if (code >= key::F1 && code <= key::F10)
        std::fprintf(log, "%3d F%d\n", code, code - key::F1 + 1);
    else if (code >= key::Extended)
        std::fprintf(log, "%3d %s\n", code, extended_name(code));
    else if (code == key::Enter)
        std::fprintf(log, "%3d Enter\n", code);
    else if (code == key::Escape)
        std::fprintf(log, "%3d Esc  \n", code);
    else if (code == key::Space)
        std::fprintf(log, "%3d Space\n", code);
    else
        std::fprintf(log, "%3d %c\n", code, code);
    std::fflush(log);
}

void write_session_begin(FILE* log) {
    DosDate d = dos_getdate();
    DosTime t = dos_gettime();
    std::fprintf(log, "*** Session begin %s %s ***\n", date_text(d).c_str(),
                 time_text(hundredths_of(t)).c_str());
    std::fflush(log);
}

}  // namespace

int getkey() {
    KeyState& k = ks();
    int code = 0;
    if (!k.queue.empty()) {
        code = pop_queue();
        k.from_mouse = false;
    } else {
        code = read_key();
        if (k.log) log_key(k.log, code);
    }
    if (!k.from_mouse) mouse_forget_key();
    k.from_mouse = false;
    k.extended = code >= key::Extended;
    return code;
}

int key_push(int code) {
    KeyState& k = ks();
    if (static_cast<int>(k.queue.size()) >= kKeyQueueSize) return -1;
    k.queue.push_back(code);
    return 0;
}

void beep() { display_beep(); }

bool key_extended() { return ks().extended; }

int key_read_keyboard() { return raw_read(); }
bool key_typed_waiting() { return display_key_waiting(); }
void key_discard_typed() { display_discard_keys(); }

void key_set_replay_file(FILE* file) {
    key_stop_replay();
    ks().replay = file;
}

void key_stop_replay() {
    KeyState& k = ks();
    if (k.replay) std::fclose(k.replay);
    k.replay = nullptr;
}

bool key_replaying() { return ks().replay != nullptr; }

void key_set_log_file(FILE* file) {
    key_close_log();
    ks().log = file;
    if (file) write_session_begin(file);
}

void key_close_log() {
    KeyState& k = ks();
    if (k.log) std::fclose(k.log);
    k.log = nullptr;
}

void key_set_tutor_hook(TutorHook hook) { ks().tutor = std::move(hook); }

HelpHook key_set_help_hook(HelpHook hook) {
    HelpHook previous = std::move(ks().help);
    ks().help = std::move(hook);
    return previous;
}

const char* key_set_help_topic(const char* topic) {
    const char* previous = ks().topic;
    ks().topic = topic;
    return previous;
}

const char* key_help_topic() { return ks().topic; }
bool key_help_showing() { return ks().help_showing; }

void key_set_windows(KeyWindows windows) { ks().windows = std::move(windows); }

void key_set_internal(bool on) { ks().internal = on; }

}  // namespace ravo
