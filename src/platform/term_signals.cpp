#include "platform/term_signals.h"
#include "platform/dos.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace ravo {

const char* const kTermEnter = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J";
const char* const kTermLeave = "\x1b[?1003l\x1b[?1006l\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
const char* const kTermMouseOn = "\x1b[?1003h\x1b[?1006h";
const char* const kTermMouseOff = "\x1b[?1003l\x1b[?1006l";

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

// Every signal whose default action ends the program (SIGINT is the
// program's Ctrl-Break); the real-time signals are added at run time.
constexpr int kEndingSignals[] = {SIGHUP,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,    SIGFPE,
                                  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,   SIGSTKFLT,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

// A signal that interrupts the change (the shell's SIGCONT after a SIGTTOU
// stop) does not leave the terminal in the old modes.
void set_modes(const struct termios& modes) {
    while (::tcsetattr(g_term.fd, TCSANOW, &modes) != 0 && errno == EINTR) {
    }
}

void on_ending(int sig) {
    // Restoring the modes from the background must not stop a program
    // that is on its way out.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    term_give();
    dos_remove_writes_in_progress();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Gives the terminal back and stops; once continued, the program's loop
// takes it again, and only while it is in the foreground.
void on_stop(int) {
    int saved_errno = errno;
    term_give();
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

}  // namespace

void term_open(int fd) {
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
}

std::vector<int> term_catch_signals() {
    std::vector<int> caught = ending_signals_to_catch();
    for (int sig : caught) install(sig, on_ending);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
    install(SIGWINCH, on_resize);
    return caught;
}

void term_release_signals(const std::vector<int>& caught) {
    for (int sig : caught) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == on_ending) ::signal(sig, SIG_DFL);
    }
    ::signal(SIGTSTP, SIG_DFL);
    ::signal(SIGCONT, SIG_DFL);
    ::signal(SIGWINCH, SIG_DFL);
}

void term_write(const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(g_term.fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}
void term_write_text(const char* text) { term_write(text, std::strlen(text)); }

void term_take() {
    if (g_term.taken) return;
    set_modes(g_term.raw);
    term_write_text(kTermEnter);
    if (g_term.mouse) term_write_text(kTermMouseOn);
    g_term.taken = 1;
}
void term_give() {
    if (!g_term.taken) return;
    term_write_text(kTermLeave);
    set_modes(g_term.saved);
    g_term.taken = 0;
}
bool term_taken() { return g_term.taken; }

void term_set_raw_modes() { set_modes(g_term.raw); }

void term_mouse_reports(bool on) {
    g_term.mouse = on ? 1 : 0;
    if (g_term.taken) term_write_text(on ? kTermMouseOn : kTermMouseOff);
}

bool term_was_resumed() {
    if (!g_term.resumed) return false;
    g_term.resumed = 0;
    return true;
}
bool term_was_resized() {
    if (!g_term.resized) return false;
    g_term.resized = 0;
    return true;
}

}  // namespace ravo
