#include "platform/display.h"

#include "platform/context.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/display_backend.h"
#include "platform/dos.h"
#include "platform/kit.h"
#include "platform/video.h"

namespace ravo {
namespace {

constexpr long long kRefreshMs = 33;
// Writes to the page (a cell, a row, a text) come in bursts of hundreds;
// the clock is looked at on the first write after a presentation and then
// once every so many writes.
constexpr unsigned kWritesPerClockLook = 64;

struct DisplayState {
    std::unique_ptr<DisplayBackend> backend;
    bool headless = false;
    std::function<void()> input_end;
    std::deque<int> keys;  // typed while the pointer was waited for
    long long last_present_ms = 0;
    unsigned unshown_writes = 0;  // page writes since the last presentation
    bool close_at_exit = false;

    void presented() {
        unshown_writes = 0;
        if (!headless) last_present_ms = dos_steady_ms();
    }
    // Input ends a wait: what the program does about it is shown as one
    // frame when the next wait begins, unless the work takes longer.
    void input_came() {
        if (!headless) last_present_ms = dos_steady_ms();
    }
};

DisplayState& display() { return context_state<DisplayState>(); }

Frame current_frame() {
    return Frame{video_page(), video_cursor_row(), video_cursor_column(), kit_graphics_shown()};
}

}  // namespace

DisplayChoice display_choice(const char* setting, bool input_is_terminal, const char* term) {
    bool terminal = input_is_terminal;
    if (setting && std::strcmp(setting, "headless") == 0) return DisplayChoice::Headless;
    if (setting && std::strcmp(setting, "terminal") == 0) terminal = true;
    if (!terminal) return setting ? DisplayChoice::Headless : DisplayChoice::HeadlessByInput;
    if (!term || !*term || std::strcmp(term, "dumb") == 0) return DisplayChoice::NoScreen;
    return DisplayChoice::Terminal;
}

namespace {

DisplayChoice choice_from_environment() {
    return display_choice(std::getenv("RAVO_DISPLAY"), ::isatty(STDIN_FILENO), std::getenv("TERM"));
}

}  // namespace

void display_open_backend(std::unique_ptr<DisplayBackend> backend, bool headless) {
    DisplayState& d = display();
    display_close();
    d.backend = std::move(backend);
    d.headless = headless;
    d.keys.clear();
    d.last_present_ms = 0;
    d.unshown_writes = 0;
    dos_set_before_wait(display_present);
    if (headless) dos_set_virtual_clock(true);
    if (!d.close_at_exit) {
        std::atexit(display_close);
        d.close_at_exit = true;
    }
}

void display_open() {
    if (display_is_open()) return;
    switch (choice_from_environment()) {
    case DisplayChoice::Terminal: display_open_backend(make_terminal_backend(), false); return;
    case DisplayChoice::HeadlessByInput:
        std::fputs("ravo: standard input is not a terminal: running without a screen, "
                   "reading key codes from standard input\n",
                   stderr);
        [[fallthrough]];
    case DisplayChoice::Headless: display_open_backend(make_headless_backend(stdin), true); return;
    case DisplayChoice::NoScreen:
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "\nTERMINAL ERROR: The terminal cannot show the screen (TERM %s%s)\n",
                     term && *term ? "is " : "is not set", term ? term : "");
        std::exit(1);
    }
}

void display_close() {
    DisplayState& d = display();
    if (!d.backend) return;
    d.backend->close();
    d.backend.reset();
    dos_set_before_wait(nullptr);
}

bool display_is_open() { return display().backend != nullptr; }
bool display_is_headless() { return display().backend && display().headless; }

void display_present() {
    DisplayState& d = display();
    if (!d.backend) return;
    d.backend->present(current_frame());
    d.presented();
}

// A headless presentation shows nothing, so work there needs no clock.
bool display_frame_due() {
    DisplayState& d = display();
    if (!d.backend || d.headless) return false;
    long long now = dos_steady_ms();
    // A clock that went back (the virtual clock switched on) counts as due.
    return now - d.last_present_ms >= kRefreshMs || now < d.last_present_ms;
}

void display_refresh() {
    DisplayState& d = display();
    if (!d.backend || d.headless) return;
    if (d.unshown_writes++ % kWritesPerClockLook != 0) return;
    if (display_frame_due()) display_present();
}

void display_key_wait() {
    DisplayState& d = display();
    if (!d.backend) return;
    d.backend->key_wait(current_frame());
    d.presented();
}

int display_read_key() {
    DisplayState& d = display();
    if (!d.backend) display_input_ended();
    if (!d.keys.empty()) {
        int code = d.keys.front();
        d.keys.pop_front();
        return code;
    }
    InputEvent event = d.backend->read_input(-1);
    if (event.kind == InputEvent::Kind::Ended) display_input_ended();
    d.input_came();
    return event.kind == InputEvent::Kind::Key ? event.key : kDisplayNoKey;
}

bool display_key_waiting() {
    DisplayState& d = display();
    return !d.keys.empty() || (d.backend && d.backend->input_ready());
}

void display_discard_keys() {
    DisplayState& d = display();
    d.keys.clear();
    if (d.backend) d.backend->discard_input();
}

FILE* display_script_input() {
    DisplayState& d = display();
    return d.backend ? d.backend->script_input() : nullptr;
}

void display_input_ended() {
    std::fputs("ravo: input ended\n", stderr);
    if (std::function<void()> handler = display().input_end) handler();
    display_close();
    std::exit(3);
}

void display_set_input_end_handler(std::function<void()> handler) { display().input_end = std::move(handler); }

void display_say(const std::string& text) {
    if (display_is_open() && !display_is_headless() && ::isatty(STDERR_FILENO)) return;
    std::fprintf(stderr, "ravo: %s\n", text.c_str());
}

void display_beep() {
    if (display().backend) display().backend->beep();
}

bool display_pointer_exists(int device) {
    return device == kPointerMouseDriver && display().backend && !display().headless;
}

bool display_pointer_start(int device) {
    return display_pointer_exists(device) && display().backend->pointer_start();
}

void display_pointer_stop() {
    if (display().backend) display().backend->pointer_stop();
}

PointerState display_pointer() {
    DisplayState& d = display();
    return d.backend ? d.backend->pointer() : PointerState{};
}

void display_wait_input() {
    DisplayState& d = display();
    if (!d.backend) display_input_ended();
    InputEvent event = d.backend->read_input(-1);
    if (event.kind == InputEvent::Kind::Ended) display_input_ended();
    d.input_came();
    if (event.kind == InputEvent::Kind::Key) d.keys.push_back(event.key);
}

void display_release_terminal() {
    if (display().backend) display().backend->release(current_frame());
}

void display_retake_terminal() {
    if (display().backend) display().backend->retake();
}

}  // namespace ravo
