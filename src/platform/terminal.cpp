#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/display_backend.h"
#include "platform/dos.h"
#include "platform/term_graphics.h"
#include "platform/video.h"

namespace ravo {

namespace {

constexpr int kEscapeTimeoutMs = 100;
constexpr int kCapsTimeoutMs = 300;  // a terminal that does not answer the query

class TerminalBackend final : public DisplayBackend {
public:
    TerminalBackend(int fd, bool own_fd) : fd_(fd), own_fd_(own_fd) {
        term_open(fd);
        caught_ = term_catch_signals();
        term_take();
        measure();
        // Asked before the capabilities, so the new size is likely there
        // by the time their answer is.
        const std::string grow = term_grow_request(cols_, rows_);
        term_write(grow.data(), grow.size());
        caps_ = term_caps_query(fd, fd, kCapsTimeoutMs, input_);
        caps_.wanted = term_images_setting(std::getenv("RAVO_GRAPHICS"));
        measure();
    }
    ~TerminalBackend() override { close(); }

    void present(const Frame& frame) override {
        last_ = frame;
        notice_signals();
        if (!term_taken() || !frame.text) return;
        if (too_small()) {
            show_too_small();
            return;
        }
        std::string out;
        if (graphics_shown_ && !frame.graphics) graphics_.leave(out);
        if (frame.graphics != graphics_shown_) switch_page(frame.graphics);
        if (frame.graphics) {
            fold_ = -1;
            graphics_.frame(caps_, cols_, rows_, output_.colour, out);
        } else {
            text_frame(frame, out);
        }
        if (!out.empty()) term_write(out.data(), out.size());
    }

    void key_wait(const Frame& frame) override { present(frame); }

    InputEvent read_input(int timeout_ms) override {
        if (!keys_.empty()) return take_key();
        for (;;) {
            notice_signals();
            if (!input_.empty()) {
                InputEvent event;
                if (decode_one(escape_expired(), event)) return event;
            }
            int wait = input_.empty() ? timeout_ms : escape_wait_left();
            if (!fill(wait)) {
                if (ended_) return InputEvent{InputEvent::Kind::Ended};
                if (input_.empty()) return InputEvent{};
            }
        }
    }

    bool input_ready() override {
        while (fill(0) || !input_.empty()) {
            InputEvent event;
            if (!decode_one(escape_expired(), event)) break;
            if (event.kind == InputEvent::Kind::Key) keys_.push_back(event.key);
        }
        return !keys_.empty();
    }

    void discard_input() override {
        while (fill(0)) {}
        input_.clear();
        keys_.clear();
    }

    PointerState pointer() override { return pointer_; }

    void beep() override { term_write_text("\a"); }

    bool pointer_start() override {
        term_mouse_reports(true);
        return true;
    }
    void pointer_stop() override {
        term_mouse_reports(false);
    }

    // The child starts on the ordinary screen, cleared, under the page's text.
    void release(const Frame& frame) override {
        wanted_ = false;
        if (!term_taken()) return;
        term_give();
        if (frame.text) {
            const std::string text = term_plain_page(frame.text);
            term_write(text.data(), text.size());
        }
    }
    void retake() override {
        wanted_ = true;
        term_take();
        repaint();
    }

    void close() override {
        if (closed_) return;
        closed_ = true;
        term_give();
        term_release_signals(caught_);
        if (own_fd_) ::close(fd_);
    }

private:
    void measure() {
        struct winsize ws {};
        if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
            rows_ = ws.ws_row;
            cols_ = ws.ws_col;
            if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {  // follows resizes, unlike the start-up reply
                caps_.area_width = ws.ws_xpixel;
                caps_.area_height = ws.ws_ypixel;
                caps_.cell_width = ws.ws_xpixel / ws.ws_col;
                caps_.cell_height = ws.ws_ypixel / std::max<int>(ws.ws_row, 1);
            }
        }
    }

    // A terminal one row short shows the page without the row it can best
    // do without, chosen for this frame.
    void text_frame(const Frame& frame, std::string& out) {
        if (rows_ >= kScreenRows) {
            fold_ = -1;
            term_frame(shown_, frame.text, frame.cursor_row, frame.cursor_column, output_, out);
            return;
        }
        const bool cursor_shown = frame.cursor_row < kScreenRows && frame.cursor_column < kScreenCols;
        fold_ = term_fold_row(frame.text, cursor_shown ? frame.cursor_row : -1);
        uint8_t folded[kPageBytes];
        int cursor_row = frame.cursor_row;
        term_fold(frame.text, fold_, folded, cursor_row);
        term_frame(shown_, folded, cursor_row, frame.cursor_column, output_, out, kScreenRows - 1);
    }

    // Either page is drawn whole on a cleared screen, so the text page comes
    // back exactly as it was.
    void switch_page(bool graphics) {
        graphics_shown_ = graphics;
        graphics_.invalidate();
        shown_.valid = false;
        shown_.cursor_visible = -1;
        pointer_.on_page = false;
    }
    bool too_small() const { return rows_ < kScreenRows - 1 || cols_ < kScreenCols; }

    void show_too_small() {
        if (small_shown_) return;
        char text[160];
        std::snprintf(text, sizeof text,
                      "\x1b[0m\x1b[2J\x1b[H\x1b[?25lravo needs a terminal of at least %d x %d.\r\n"
                      "This one is %d x %d: please enlarge it.",
                      kScreenCols, kScreenRows - 1, cols_, rows_);
        term_write_text(text);
        small_shown_ = true;
        shown_.valid = false;
    }

    // Nothing of what the terminal shows is known any more: everything,
    // the cursor's visibility too, is sent again.
    void repaint() {
        shown_ = TermShown{};
        graphics_.invalidate();
        small_shown_ = false;
        if (last_.text) present(last_);
    }

    // A resumed program sets its modes anew: the shell may have changed them
    // meanwhile. Continued in the background, the change stops it (SIGTTOU)
    // and the shell reports the job stopped; its fg continues it in the
    // foreground, where the change is made, so the screen is taken only there.
    void reclaim() {
        if (term_taken())
            term_set_raw_modes();
        else
            term_take();
        measure();
        repaint();
    }

    void notice_signals() {
        if (term_was_resumed() && wanted_) reclaim();
        if (term_was_resized()) {
            measure();
            repaint();
        }
    }

    // Reads what input is there within wait_ms; false when none came.
    bool fill(int wait_ms) {
        struct pollfd p {fd_, POLLIN, 0};
        int r = ::poll(&p, 1, wait_ms);
        if (r <= 0) return false;
        char buf[512];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n == 0) ended_ = true;
        if (n <= 0) return false;
        if (input_.empty()) escape_since_ = std::chrono::steady_clock::now();
        input_.append(buf, static_cast<size_t>(n));
        return true;
    }

    bool escape_expired() const { return escape_wait_left() == 0; }
    int escape_wait_left() const {
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - escape_since_).count();
        return waited >= kEscapeTimeoutMs ? 0 : static_cast<int>(kEscapeTimeoutMs - waited);
    }

    // Decodes one event from the input; false when the input so far is an
    // unfinished sequence. Keys are dropped while the page cannot be shown.
    bool decode_one(bool complete, InputEvent& event) {
        TermEvent t;
        size_t used = term_decode(input_, complete, t);
        if (used == 0) return false;
        input_.erase(0, used);
        escape_since_ = std::chrono::steady_clock::now();
        event = InputEvent{};
        switch (t.kind) {
        case TermEvent::Kind::Key:
            if (!too_small()) {
                event.kind = InputEvent::Kind::Key;
                event.key = t.key;
            }
            break;
        case TermEvent::Kind::Mouse:
            if (graphics_shown_) {
                term_pointer_apply(pointer_, t);
                graphics_.map_pointer(pointer_, t.column, t.row);
            } else {
                TermEvent on_page = t;
                on_page.row = term_unfold_row(t.row - 1, fold_) + 1;
                term_pointer_apply(pointer_, on_page);
            }
            event.kind = InputEvent::Kind::Pointer;
            break;
        case TermEvent::Kind::Break:
            dos_raise_break();
            break;
        case TermEvent::Kind::None:
            break;
        }
        return true;
    }

    InputEvent take_key() {
        InputEvent event{InputEvent::Kind::Key, keys_.front()};
        keys_.pop_front();
        return event;
    }

    TermOutput output_ = term_output_from_environment();
    TermShown shown_;
    TermCaps caps_;
    TermGraphics graphics_;
    bool graphics_shown_ = false;
    Frame last_;
    PointerState pointer_;
    std::string input_;
    std::deque<int> keys_;  // keys decoded while only asked whether one waits
    std::chrono::steady_clock::time_point escape_since_ = std::chrono::steady_clock::now();
    std::vector<int> caught_;  // the ending signals whose handler is ours
    int rows_ = kScreenRows;
    int cols_ = kScreenCols;
    int fold_ = -1;  // the page row left out of the last text frame
    int fd_;         // the terminal, read and written
    bool own_fd_ = false;
    bool wanted_ = true;  // false while a child program has the terminal
    bool small_shown_ = false;
    bool ended_ = false;
    bool closed_ = false;
};

}  // namespace

std::unique_ptr<DisplayBackend> make_terminal_backend() {
    // The controlling terminal, even when standard output goes elsewhere.
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return std::make_unique<TerminalBackend>(fd, true);
    return std::make_unique<TerminalBackend>(STDIN_FILENO, false);
}

}  // namespace ravo
