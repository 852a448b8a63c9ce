#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/cp437.h"
#include "platform/display_backend.h"
#include "platform/dos.h"
#include "platform/term_graphics.h"
#include "platform/vga_palette.h"

namespace ravo {

const char* const kTermEnter = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J";
const char* const kTermLeave = "\x1b[?1003l\x1b[?1006l\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
const char* const kTermMouseOn = "\x1b[?1003h\x1b[?1006h";
const char* const kTermMouseOff = "\x1b[?1003l\x1b[?1006l";

namespace {

// ---- output -----------------------------------------------------------------

// The PC orders colours blue-green-red from bit 0, ANSI red-green-blue.
int ansi_index(int pc_colour) {
    return (pc_colour & 2) | ((pc_colour & 1) << 2) | ((pc_colour & 4) >> 2);
}

void append_rgb(std::string& out, const char* prefix, const VgaRgb& c) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%s;2;%d;%d;%d", prefix, c.r, c.g, c.b);
    out += buf;
}

bool cursor_on_page(int row, int column) {
    return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenCols;
}

void append_number(std::string& out, int n) {
    char digits[12];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, end);
}

// CSI n final, with n left out where it is 1 (the default).
void append_csi(std::string& out, int n, char final_byte) {
    out += "\x1b[";
    if (n != 1) append_number(out, n);
    out += final_byte;
}

// CSI row;column H, with a default 1 left out.
void append_position(std::string& out, int row, int column) {
    out += "\x1b[";
    if (row != 0 || column != 0) append_number(out, row + 1);
    if (column != 0) {
        out += ';';
        append_number(out, column + 1);
    }
    out += 'H';
}

int cell(int row, int column) { return (row * kScreenCols + column) * 2; }

bool cell_shown(const TermShown& shown, const uint8_t* page, int i) {
    return shown.cells[i] == page[i] && shown.cells[i + 1] == page[i + 1];
}

// Cells between the cursor and the next change that are shown already in
// the attribute in effect can be written again instead of moving over them.
constexpr int kMaxRewriteGap = 4;

bool gap_rewritable(const TermShown& shown, const uint8_t* page, int row, int from, int to) {
    if (to - from > kMaxRewriteGap) return false;
    for (int c = from; c < to; ++c)
        if (page[cell(row, c) + 1] != shown.attribute || !cell_shown(shown, page, cell(row, c))) return false;
    return true;
}

// The shortest of the candidates.
void keep_shorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

// The shortest bytes that bring the cursor from where it is (-1: unknown)
// to the cell: an absolute position, or a step down or up followed by one
// along the row (a rewrite of the cells in between is such a step too).
void append_move(std::string& out, const TermShown& shown, const uint8_t* page, int row_at, int col_at,
                 int row, int col) {
    if (row_at == row && col_at == col) return;
    std::string best;
    append_position(best, row, col);
    if (row_at >= 0 && col_at >= 0) {
        std::string vertical;
        if (row > row_at) {
            append_csi(vertical, row - row_at, 'B');
            keep_shorter(vertical, std::string(row - row_at, '\n'));
        } else if (row < row_at) {
            append_csi(vertical, row_at - row, 'A');
        }
        std::string along;
        if (col > col_at) {
            append_csi(along, col - col_at, 'C');
            if (gap_rewritable(shown, page, row, col_at, col)) {
                std::string gap;
                for (int c = col_at; c < col; ++c) append_cp437(gap, page[cell(row, c)]);
                keep_shorter(along, gap);
            }
        } else if (col < col_at) {
            append_csi(along, col_at - col, 'D');
            keep_shorter(along, std::string(col_at - col, '\b'));
            if (col == 0) keep_shorter(along, "\r");
        }
        keep_shorter(best, vertical + along);
        std::string absolute;
        if (row == row_at)
            append_csi(absolute, col + 1, 'G');
        else if (col == col_at)
            append_csi(absolute, row + 1, 'd');
        if (!absolute.empty()) keep_shorter(best, absolute);
    }
    out += best;
}

// The SGR parameters of a foreground or background colour.
void append_colour(std::string& out, bool background, int pc_colour, ColourMode mode) {
    if (mode == ColourMode::TrueColour)
        append_rgb(out, background ? "48" : "38", kVgaPalette[pc_colour]);
    else if (background)
        append_number(out, 40 + ansi_index(pc_colour));
    else
        append_number(out, (pc_colour & 8 ? 90 : 30) + ansi_index(pc_colour & 7));
}

// Changes the attribute in effect to `to`, sending only what differs.
void append_attribute(std::string& out, TermShown& shown, uint8_t to, ColourMode mode) {
    if (shown.attribute == to) return;
    if (shown.attribute < 0) {
        out += term_sgr(to, mode);
    } else {
        const int from = shown.attribute;
        out += "\x1b[";
        const size_t start = out.size();
        auto separate = [&] {
            if (out.size() > start) out += ';';
        };
        if ((from ^ to) & 0x80) out += to & 0x80 ? "5" : "25";
        if ((from ^ to) & 0x0F) {
            separate();
            append_colour(out, false, to & 0x0F, mode);
        }
        if ((from ^ to) & 0x70) {
            separate();
            append_colour(out, true, (to >> 4) & 0x07, mode);
        }
        out += 'm';
    }
    shown.attribute = to;
}

bool is_blank(uint8_t ch) { return ch == ' ' || ch == 0; }

// A blank shows only its background: it keeps the foreground and blinking
// in effect, or takes those of the character written next to it.
uint8_t attribute_to_write(const TermShown& shown, const uint8_t* page, int i) {
    const uint8_t wanted = page[i + 1];
    if (!is_blank(page[i]) || shown.attribute < 0) return wanted;
    const int next = i + 2;
    if (next % (kScreenCols * 2) != 0 && !is_blank(page[next]) && !cell_shown(shown, page, next) &&
        ((page[next + 1] ^ wanted) & 0x70) == 0)
        return page[next + 1];
    return static_cast<uint8_t>((shown.attribute & 0x8F) | (wanted & 0x70));
}

// Cells after `col` that repeat its character and attribute, up to the last
// of them that is not shown yet.
int repeat_run(const TermShown& shown, const uint8_t* page, int row, int col) {
    const int i = cell(row, col);
    int run = 0;
    for (int c = col + 1; c < kScreenCols; ++c) {
        const int j = cell(row, c);
        if (page[j] != page[i] || page[j + 1] != page[i + 1]) break;
        if (!cell_shown(shown, page, j)) run = c - col;
    }
    return run;
}

// A run is sent as the repetition sequence when that is shorter.
bool repeat_pays(int run, size_t char_bytes) {
    std::string sequence;
    append_csi(sequence, run, 'b');
    return sequence.size() < static_cast<size_t>(run) * char_bytes;
}

// The most common attribute of the blank cells: a full repaint clears the
// page with it and writes only the other cells.
uint8_t clearing_attribute(const uint8_t* page) {
    std::array<int, 256> count{};
    for (int i = 0; i < kPageBytes; i += 2)
        if (page[i] == ' ') ++count[page[i + 1]];
    int best = 0x07;
    for (int a = 0; a < 256; ++a)
        if (count[a] > count[best]) best = a;
    return static_cast<uint8_t>(best);
}

void clear_page(TermShown& shown, const uint8_t* page, ColourMode mode, std::string& out) {
    const uint8_t attribute = clearing_attribute(page);
    shown.attribute = -1;
    append_attribute(out, shown, attribute, mode);
    out += "\x1b[2J";
    for (int i = 0; i < kPageBytes; i += 2) {
        shown.cells[i] = ' ';
        shown.cells[i + 1] = attribute;
    }
    shown.cursor_row = -1;
    shown.cursor_column = -1;
    shown.valid = true;
}

}  // namespace

std::string term_sgr(uint8_t attribute, ColourMode mode) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    std::string out = "\x1b[0";
    if (attribute & 0x80) out += ";5";
    if (mode == ColourMode::TrueColour) {
        append_rgb(out, ";38", kVgaPalette[fg]);
        append_rgb(out, ";48", kVgaPalette[bg]);
    } else {
        out += ';';
        out += std::to_string((fg & 8 ? 90 : 30) + ansi_index(fg & 7));
        out += ';';
        out += std::to_string(40 + ansi_index(bg));
    }
    out += 'm';
    return out;
}

TermOutput term_output_from_environment() {
    TermOutput terminal;
    const char* colour = std::getenv("COLORTERM");
    if (colour && (std::strcmp(colour, "truecolor") == 0 || std::strcmp(colour, "24bit") == 0))
        terminal.colour = ColourMode::TrueColour;
    const char* term = std::getenv("TERM");
    const std::string_view name = term ? term : "";
    if (std::getenv("TMUX") || name.starts_with("tmux"))
        terminal.repeat = TermRepeat::OneByte;
    else if (name.starts_with("xterm") || std::getenv("VTE_VERSION"))
        terminal.repeat = TermRepeat::Any;
    return terminal;
}

void term_frame(TermShown& shown, const uint8_t* page, int cursor_row, int cursor_column,
                const TermOutput& terminal, std::string& out, int rows) {
    if (!shown.valid) clear_page(shown, page, terminal.colour, out);
    int row_at = shown.cursor_row;
    int col_at = shown.cursor_column;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < kScreenCols; ++col) {
            const int i = cell(row, col);
            if (cell_shown(shown, page, i)) continue;
            append_move(out, shown, page, row_at, col_at, row, col);
            append_attribute(out, shown, attribute_to_write(shown, page, i), terminal.colour);
            const size_t before = out.size();
            append_cp437(out, page[i]);
            const size_t char_bytes = out.size() - before;
            const bool repeats = terminal.repeat == TermRepeat::Any ||
                                 (terminal.repeat == TermRepeat::OneByte && char_bytes == 1);
            int run = repeats ? repeat_run(shown, page, row, col) : 0;
            if (run > 0 && repeat_pays(run, char_bytes))
                append_csi(out, run, 'b');
            else
                run = 0;
            for (int c = col; c <= col + run; ++c) {
                shown.cells[cell(row, c)] = page[i];
                shown.cells[cell(row, c) + 1] = page[i + 1];
            }
            col += run;
            row_at = row;
            col_at = col + 1 < kScreenCols ? col + 1 : -1;  // the last column leaves it unknown
        }
    }
    const int visible = cursor_on_page(cursor_row, cursor_column) && cursor_row < rows ? 1 : 0;
    if (visible && (row_at != cursor_row || col_at != cursor_column)) {
        append_move(out, shown, page, row_at, col_at, cursor_row, cursor_column);
        row_at = cursor_row;
        col_at = cursor_column;
    }
    if (visible != shown.cursor_visible) out += visible ? "\x1b[?25h" : "\x1b[?25l";
    shown.cursor_visible = visible;
    shown.cursor_row = row_at;
    shown.cursor_column = col_at;
}

namespace {

bool rows_equal(const uint8_t* page, int a, int b) {
    return std::memcmp(page + cell(a, 0), page + cell(b, 0), kScreenCols * 2) == 0;
}

// Runs of equal cells (character and attribute) along the row.
int row_runs(const uint8_t* page, int row) {
    int runs = 1;
    for (int col = 1; col < kScreenCols; ++col) {
        const int i = cell(row, col);
        if (page[i] != page[i - 2] || page[i + 1] != page[i - 1]) ++runs;
    }
    return runs;
}

// The rows every screen uses the same way: the title and the Wait
// indicator, the descriptions, the menu bar or status line, and the key bar
// or message line. One of them goes only when it holds nothing.
bool row_has_fixed_use(int row) { return row <= 2 || row == kScreenRows - 1; }
constexpr int kFixedUseCost = 1000;  // more runs than any row can have

// What folding the row away would lose: nothing (0) for a row repeated by a
// neighbour or made of one cell, else its runs of equal cells.
int fold_cost(const uint8_t* page, int row) {
    if (row > 0 && rows_equal(page, row, row - 1)) return 0;
    if (row + 1 < kScreenRows && rows_equal(page, row, row + 1)) return 0;
    const int runs = row_runs(page, row);
    if (runs == 1) return 0;
    return row_has_fixed_use(row) ? runs + kFixedUseCost : runs;
}

constexpr int kPreferredFold = 23;  // the border under the listing

}  // namespace

int term_fold_row(const uint8_t* page, int cursor_row) {
    int best = -1, best_cost = 0;
    auto consider = [&](int row) {
        if (row < 0 || row >= kScreenRows || row == cursor_row) return;
        const int cost = fold_cost(page, row);
        if (best < 0 || cost < best_cost) {
            best = row;
            best_cost = cost;
        }
    };
    consider(kPreferredFold);
    for (int distance = 1; distance < kScreenRows; ++distance) {
        consider(kPreferredFold - distance);
        consider(kPreferredFold + distance);
    }
    return best;
}

void term_fold(const uint8_t* page, int fold, uint8_t* folded, int& cursor_row) {
    const size_t row_bytes = kScreenCols * 2;
    std::memcpy(folded, page, static_cast<size_t>(fold) * row_bytes);
    std::memcpy(folded + cell(fold, 0), page + cell(fold + 1, 0),
                static_cast<size_t>(kScreenRows - 1 - fold) * row_bytes);
    for (int col = 0; col < kScreenCols; ++col) {
        folded[cell(kScreenRows - 1, col)] = ' ';
        folded[cell(kScreenRows - 1, col) + 1] = 0x07;
    }
    if (cursor_row > fold && cursor_row < kScreenRows) --cursor_row;
}

int term_unfold_row(int terminal_row, int fold) {
    return fold >= 0 && terminal_row >= fold ? terminal_row + 1 : terminal_row;
}

std::string term_grow_request(int columns, int rows) {
    if (columns >= kScreenCols && rows >= kScreenRows) return "";
    std::string out = "\x1b[8;";
    append_number(out, std::max(rows, kScreenRows));
    out += ';';
    append_number(out, std::max(columns, kScreenCols));
    out += 't';
    return out;
}

std::string term_plain_page(const uint8_t* page) {
    int last = kScreenRows - 1;
    auto blank_row = [page](int row) {
        for (int col = 0; col < kScreenCols; ++col)
            if (!is_blank(page[cell(row, col)])) return false;
        return true;
    };
    while (last >= 0 && blank_row(last)) --last;
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    for (int row = 0; row <= last; ++row) {
        int end = kScreenCols;
        while (end > 0 && is_blank(page[cell(row, end - 1)])) --end;
        for (int col = 0; col < end; ++col) append_cp437(out, is_blank(page[cell(row, col)]) ? ' ' : page[cell(row, col)]);
        out += "\r\n";
    }
    return out;
}

// ---- the terminal backend ---------------------------------------------------

namespace {

// The state signal handlers reach: they restore the terminal on a signal
// that ends the program and around a suspension, and note resizes and
// resumptions for the program's own loop.
struct TermSignals {
    volatile sig_atomic_t taken = 0;    // raw mode and alternate screen on
    volatile sig_atomic_t mouse = 0;    // mouse reports on
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t resumed = 0;
    int fd = -1;                        // the terminal, read and written
    struct termios saved {};
    struct termios raw {};
};
TermSignals g_term;

constexpr int kEscapeTimeoutMs = 100;
constexpr int kCapsTimeoutMs = 300;  // a terminal that does not answer the query

// Every signal whose default action ends the program (SIGINT is the
// program's Ctrl-Break); the real-time signals are added at run time.
constexpr int kEndingSignals[] = {SIGHUP,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,    SIGFPE,
                                  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,   SIGSTKFLT,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

void write_all(const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(g_term.fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}
void write_text(const char* text) { write_all(text, std::strlen(text)); }

// A signal that interrupts the change (the shell's SIGCONT after a SIGTTOU
// stop) does not leave the terminal in the old modes.
void set_modes(const struct termios& modes) {
    while (::tcsetattr(g_term.fd, TCSANOW, &modes) != 0 && errno == EINTR) {
    }
}

// Both are safe to call from a signal handler.
void give_terminal() {
    if (!g_term.taken) return;
    write_text(kTermLeave);
    set_modes(g_term.saved);
    g_term.taken = 0;
}
void take_terminal() {
    if (g_term.taken) return;
    set_modes(g_term.raw);
    write_text(kTermEnter);
    if (g_term.mouse) write_text(kTermMouseOn);
    g_term.taken = 1;
}

void on_ending(int sig) {
    // Restoring the modes from the background must not stop a program
    // that is on its way out.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    give_terminal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Gives the terminal back and stops; once continued, the program's loop
// takes it again, and only while it is in the foreground.
void on_stop(int) {
    int saved_errno = errno;
    give_terminal();
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);  // stops here until continued
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTSTP, &sa, nullptr);
    g_term.resumed = 1;
    errno = saved_errno;
}

void on_continue(int) { g_term.resumed = 1; }
void on_resize(int) { g_term.resized = 1; }

void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
}

// The signals that end the program and are not ignored (an ignored one
// stays ignored: its failures are the program's to report).
std::vector<int> ending_signals_to_catch() {
    std::vector<int> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    std::erase_if(signals, [](int sig) {
        struct sigaction now {};
        return ::sigaction(sig, nullptr, &now) != 0 || now.sa_handler != SIG_DFL;
    });
    return signals;
}

class TerminalBackend final : public DisplayBackend {
public:
    TerminalBackend(int fd, bool own_fd) : own_fd_(own_fd) {
        g_term.fd = fd;
        ::tcgetattr(fd, &g_term.saved);
        g_term.raw = g_term.saved;
        // Raw input, but Ctrl-C and Ctrl-Z still raise their signals.
        g_term.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        g_term.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        g_term.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
        g_term.raw.c_cflag |= CS8;
        g_term.raw.c_cc[VMIN] = 1;
        g_term.raw.c_cc[VTIME] = 0;
        caught_ = ending_signals_to_catch();
        for (int sig : caught_) install(sig, on_ending);
        install(SIGTSTP, on_stop);
        install(SIGCONT, on_continue);
        install(SIGWINCH, on_resize);
        take_terminal();
        measure();
        // Asked before the capabilities, so the new size is likely there
        // by the time their answer is.
        const std::string grow = term_grow_request(cols_, rows_);
        write_all(grow.data(), grow.size());
        caps_ = term_caps_query(fd, fd, kCapsTimeoutMs, input_);
        measure();
    }
    ~TerminalBackend() override { close(); }

    void present(const Frame& frame) override {
        last_ = frame;
        notice_signals();
        if (!g_term.taken || !frame.text) return;
        if (too_small()) {
            show_too_small();
            return;
        }
        std::string out;
        if (frame.graphics != graphics_shown_) switch_page(frame.graphics);
        if (frame.graphics) {
            fold_ = -1;
            graphics_.frame(caps_, cols_, rows_, output_.colour, out);
        } else {
            text_frame(frame, out);
        }
        if (!out.empty()) write_all(out.data(), out.size());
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

    void beep() override { write_text("\a"); }

    bool pointer_start() override {
        g_term.mouse = 1;
        if (g_term.taken) write_text(kTermMouseOn);
        return true;
    }
    void pointer_stop() override {
        g_term.mouse = 0;
        if (g_term.taken) write_text(kTermMouseOff);
    }

    // The child starts on the ordinary screen, cleared, under the page's text.
    void release(const Frame& frame) override {
        wanted_ = false;
        if (!g_term.taken) return;
        give_terminal();
        if (frame.text) {
            const std::string text = term_plain_page(frame.text);
            write_all(text.data(), text.size());
        }
    }
    void retake() override {
        wanted_ = true;
        take_terminal();
        repaint();
    }

    void close() override {
        if (closed_) return;
        closed_ = true;
        give_terminal();
        for (int sig : caught_) {
            struct sigaction now {};
            if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == on_ending) ::signal(sig, SIG_DFL);
        }
        ::signal(SIGTSTP, SIG_DFL);
        ::signal(SIGCONT, SIG_DFL);
        ::signal(SIGWINCH, SIG_DFL);
        if (own_fd_) ::close(g_term.fd);
    }

private:
    void measure() {
        struct winsize ws {};
        if (::ioctl(g_term.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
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
        write_text(text);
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
        if (g_term.taken)
            set_modes(g_term.raw);
        else
            take_terminal();
        measure();
        repaint();
    }

    void notice_signals() {
        if (g_term.resumed) {
            g_term.resumed = 0;
            if (wanted_) reclaim();
        }
        if (g_term.resized) {
            g_term.resized = 0;
            measure();
            repaint();
        }
    }

    // Reads what input is there within wait_ms; false when none came.
    bool fill(int wait_ms) {
        struct pollfd p {g_term.fd, POLLIN, 0};
        int r = ::poll(&p, 1, wait_ms);
        if (r <= 0) return false;
        char buf[512];
        ssize_t n = ::read(g_term.fd, buf, sizeof buf);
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
