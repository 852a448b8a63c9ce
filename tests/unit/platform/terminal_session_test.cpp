// The terminal display in a pseudo-terminal: a child process shows a page on
// it the way the program does, while the test plays the user, the shell and
// the outside world (signals), reads what reached the terminal and looks at
// the terminal's modes afterwards.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "fresh_context.h"
#include "kitty_decode.h"
#include "platform/display_backend.h"
#include "platform/kit.h"
#include "platform/dos.h"
#include "platform/term_signals.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace ravo {
namespace {

constexpr const char* kMarker = "PAGE-SHOWN";

// The child's program: a page with the marker, the mouse on, the page shown
// again after every input until the key q.
[[noreturn]] void show_page_until_q() {
    std::unique_ptr<DisplayBackend> terminal = make_terminal_backend();
    uint8_t page[kPageBytes];
    for (int i = 0; i < kPageBytes; i += 2) page[i] = ' ', page[i + 1] = 0x17;
    for (size_t i = 0; i < std::strlen(kMarker); ++i) page[(10 * kScreenCols + 20 + i) * 2] = kMarker[i];
    const Frame frame{page, 25, 81, false};  // the cursor hidden, as in the menus
    terminal->pointer_start();
    terminal->present(frame);
    for (;;) {
        InputEvent event = terminal->read_input(-1);
        if (event.kind == InputEvent::Kind::Ended || (event.kind == InputEvent::Kind::Key && event.key == 'q')) break;
        terminal->present(frame);
    }
    terminal->close();
    ::_exit(0);
}

// The parent's side of a pseudo-terminal with a child in it.
class PtySession {
public:
    // Starts `child` as the session leader of a new 80 x `rows` terminal.
    void start(const std::function<void()>& child, int rows = 25) {
        struct winsize size {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = 80;
        pid = ::forkpty(&master, nullptr, nullptr, &size);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            child();
            ::_exit(0);
        }
        // Kept open so the terminal's modes can be read after the child ends.
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~PtySession() {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }

    // Reads until `done` holds for what was read from `from` on, at most
    // ten seconds; false when it never did.
    bool read_until(size_t from, const std::function<bool(const std::string&)>& done) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done(output.substr(std::min(from, output.size())))) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            struct pollfd p {master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buf[4096];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) return done(output.substr(std::min(from, output.size())));
            output.append(buf, static_cast<size_t>(n));
            // Answering the start-up question spares its time limit.
            if (!answered && output.find("\x1b[c") != std::string::npos) {
                type(answer);
                answered = true;
            }
        }
        return true;
    }
    bool read_until_text(size_t from, const std::string& text) {
        return read_until(from, [&](const std::string& s) { return s.find(text) != std::string::npos; });
    }
    void type(const std::string& bytes) { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    struct termios modes() const {
        struct termios t {};
        ::tcgetattr(slave, &t);
        return t;
    }
    bool cooked() const { return (modes().c_lflag & (ICANON | ECHO)) == (ICANON | ECHO); }
    bool raw() const { return (modes().c_lflag & (ICANON | ECHO)) == 0; }

    int master = -1;
    int slave = -1;
    pid_t pid = -1;
    std::string output;
    std::string answer = "\x1b[?62c";  // to the start-up question
    bool answered = false;
};

// Whether what was sent last about the cursor hides it.
bool cursor_left_hidden(const std::string& bytes) {
    const size_t hide = bytes.rfind("\x1b[?25l"), show = bytes.rfind("\x1b[?25h");
    return hide != std::string::npos && (show == std::string::npos || hide > show);
}

// The terminal comes back as it was on every signal that ends the program;
// a signal ignored before the display opened stays ignored.
TEST(TerminalSession, EveryEndingSignalGivesTheTerminalBack) {
    const int signals[] = {SIGHUP,  SIGTERM, SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                           SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,  SIGTRAP, SIGSEGV, SIGRTMIN + 2};
    for (int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        PtySession session;
        session.start(show_page_until_q);
        ASSERT_TRUE(session.read_until_text(0, kMarker));
        ASSERT_TRUE(session.raw());
        ::kill(session.pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(session.pid, &status, 0), session.pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        EXPECT_TRUE(session.read_until(0, [](const std::string& s) {
            const size_t left = s.rfind(kTermLeave);
            return left != std::string::npos && left > s.rfind(kTermEnter);
        })) << "the alternate screen and the mouse stay on";
        EXPECT_TRUE(session.cooked()) << "the terminal stays raw";
    }
}

// A signal that ends the program while the screen is shown removes the
// hidden file of a write in progress, as it gives the terminal back.
TEST(TerminalSession, AnEndingSignalRemovesTheWriteInProgress) {
    const std::string folder = std::filesystem::temp_directory_path() / ("term-write-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        PtySession session;
        session.start([&] {
            std::unique_ptr<DisplayBackend> terminal = make_terminal_backend();
            BesideFile file;
            if (!file.open(folder + "/model.dbs")) ::_exit(1);
            term_write_text(kMarker);
            for (;;) ::pause();
        });
        ASSERT_TRUE(session.read_until_text(0, kMarker));
        ::kill(session.pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(session.pid, &status, 0), session.pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
    std::filesystem::remove_all(folder);
}

// A drawing on the graphics page, the same in the child and the test.
void draw_page() {
    kit_pen_colour(14);
    kit_move_to(10, 10);
    kit_line_to(600, 400);
    kit_pen_colour(3);
    kit_frame_rect(kit_rect(100, 50, 300, 200));
}

// A terminal that answers the kitty graphics query gets the graphics page
// as a kitty image, which decodes to the page; braille or sixel where it
// does not, and what RAVO_GRAPHICS asks for when it is set.
TEST(TerminalSession, AKittyTerminalGetsThePageAsAnImage) {
    FreshContext context;
    draw_page();
    const KitPage page = kit_page();
    const struct {
        const char* name;
        const char* answer;
        const char* setting;
        bool image;
    } cases[] = {
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62c", nullptr, true},
        {"no kitty", "\x1b[?62c", nullptr, false},
        {"kitty asked for", "\x1b[?62c", "kitty", true},
        {"braille asked for", "\x1b_Gi=31;OK\x1b\\\x1b[?62c", "braille", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session;
        session.answer = c.answer;
        session.start([&] {
            if (c.setting) ::setenv("RAVO_GRAPHICS", c.setting, 1);
            FreshContext child_context;
            draw_page();
            std::unique_ptr<DisplayBackend> terminal = make_terminal_backend();
            uint8_t text[kPageBytes] = {};
            terminal->present(Frame{text, 25, 81, true});
            term_write_text(kMarker);
            for (;;) {
                InputEvent event = terminal->read_input(-1);
                if (event.kind == InputEvent::Kind::Ended || (event.kind == InputEvent::Kind::Key && event.key == 'q')) break;
            }
            terminal->close();
            ::_exit(0);
        });
        ASSERT_TRUE(session.read_until_text(0, kMarker));
        session.type("q");
        const std::vector<test::KittyImage> images = test::kitty_images(session.output);
        if (!c.image) {
            EXPECT_TRUE(images.empty());
            continue;
        }
        ASSERT_EQ(images.size(), 1u);
        ASSERT_TRUE(images[0].png.ok);
        ASSERT_EQ(images[0].png.width, page.width);
        ASSERT_EQ(images[0].png.height, page.height);
        EXPECT_TRUE(std::equal(images[0].png.pixels.begin(), images[0].png.pixels.end(), page.pixels));
    }
}

TEST(TerminalSession, AnIgnoredFileSizeSignalStaysIgnored) {
    PtySession session;
    session.start([] {
        ::signal(SIGXFSZ, SIG_IGN);
        std::unique_ptr<DisplayBackend> terminal = make_terminal_backend();
        ::raise(SIGXFSZ);
        terminal->close();
        ::_exit(7);
    });
    int status = 0;
    ASSERT_EQ(::waitpid(session.pid, &status, 0), session.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
}

// The screen goes to the controlling terminal when standard output is
// redirected (a pipe to tee, a file).
TEST(TerminalSession, TheScreenGoesToTheTerminalWhenOutputIsRedirected) {
    PtySession session;
    session.start([] {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        show_page_until_q();
    });
    EXPECT_TRUE(session.read_until_text(0, kMarker));
    session.type("q");
    int status = 0;
    ASSERT_EQ(::waitpid(session.pid, &status, 0), session.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(session.cooked());
}

// A terminal one row short is asked to grow to the page, and shows the page
// meanwhile instead of asking to be enlarged.
TEST(TerminalSession, ATerminalOneRowShortIsAskedToGrowAndShowsThePage) {
    PtySession session;
    session.start(show_page_until_q, 24);
    ASSERT_TRUE(session.read_until_text(0, kMarker));
    EXPECT_NE(session.output.find("\x1b[8;25;80t"), std::string::npos);
    EXPECT_EQ(session.output.find("enlarge"), std::string::npos);
    session.type("q");
    ::waitpid(session.pid, nullptr, 0);
}

// ---- suspension -------------------------------------------------------------

// A small shell with job control: the child runs the program as a job in
// its own process group in the foreground; on the test's command it takes
// the terminal back (as a shell does when a job stops) or gives it to the
// job again and continues it (fg).
struct JobShell {
    int commands[2] = {-1, -1};
    int report[2] = {-1, -1};
    pid_t job = -1;

    JobShell() {
        EXPECT_EQ(::pipe(commands), 0);
        EXPECT_EQ(::pipe(report), 0);
    }
    ~JobShell() {
        ::close(commands[1]);
        ::close(report[0]);
    }

    [[noreturn]] void run() {
        ::close(commands[1]);
        ::close(report[0]);
        ::signal(SIGTTOU, SIG_IGN);
        ::signal(SIGTTIN, SIG_IGN);
        ::signal(SIGTSTP, SIG_IGN);
        pid_t child = ::fork();
        if (child == 0) {
            ::setpgid(0, 0);
            ::tcsetpgrp(STDIN_FILENO, ::getpid());
            ::signal(SIGTTOU, SIG_DFL);
            ::signal(SIGTTIN, SIG_DFL);
            ::signal(SIGTSTP, SIG_DFL);
            show_page_until_q();
        }
        ::setpgid(child, child);
        ::tcsetpgrp(STDIN_FILENO, child);
        (void)!::write(report[1], &child, sizeof child);
        char command;
        while (::read(commands[0], &command, 1) == 1) {
            if (command == 's') ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
            if (command == 'f') {
                ::tcsetpgrp(STDIN_FILENO, child);
                ::kill(-child, SIGCONT);
            }
            if (command == 'w') command = static_cast<char>(next_stop(child));
            (void)!::write(report[1], &command, 1);  // done
        }
        ::kill(child, SIGKILL);
        ::_exit(0);
    }

    // The signal that stops the job once it was continued, 0 when it did
    // not stop within ten seconds.
    static int next_stop(pid_t child) {
        bool continued = false;
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            pid_t got = ::waitpid(child, &status, WUNTRACED | WCONTINUED | WNOHANG);
            if (got == child && WIFCONTINUED(status)) continued = true;
            if (got == child && WIFSTOPPED(status) && (continued || WSTOPSIG(status) != SIGTSTP)) return WSTOPSIG(status);
            if (got == 0) ::usleep(10000);
        }
        return 0;
    }

    // Returns what the shell answered.
    char command(char c) {
        char done = 0;
        EXPECT_EQ(::write(commands[1], &c, 1), 1);
        EXPECT_EQ(::read(report[0], &done, 1), 1);
        return done;
    }
    void read_job() { ASSERT_EQ(::read(report[0], &job, sizeof job), ssize_t(sizeof job)); }
};

char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

bool wait_for_state(pid_t pid, char state) {
    for (int i = 0; i < 200; ++i) {
        if (process_state(pid) == state) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Ctrl-Z, optionally an outside SIGCONT while the job is in the background,
// then fg: the terminal is raw again and the cursor hidden as before.
TEST(TerminalSession, SuspendedAndBroughtBackTheTerminalIsTakenAgain) {
    for (bool continued_outside : {false, true}) {
        SCOPED_TRACE(continued_outside ? "continued from outside first" : "Ctrl-Z and fg");
        JobShell shell;
        PtySession session;
        session.start([&shell] { shell.run(); });
        shell.read_job();
        ASSERT_TRUE(session.read_until_text(0, kMarker));
        ASSERT_TRUE(session.raw());

        const size_t before_stop = session.output.size();
        session.type("\x1a");
        ASSERT_TRUE(session.read_until_text(before_stop, kTermLeave));
        ASSERT_TRUE(wait_for_state(shell.job, 'T'));
        EXPECT_TRUE(session.cooked());
        shell.command('s');

        if (continued_outside) {
            // In the background it stops again (for the terminal's
            // output) instead of taking the terminal from the shell.
            ASSERT_EQ(::kill(shell.job, SIGCONT), 0);
            ASSERT_EQ(shell.command('w'), SIGTTOU);
            EXPECT_TRUE(session.cooked());
        }

        const size_t before_fg = session.output.size();
        shell.command('f');
        ASSERT_TRUE(session.read_until(before_fg, [](const std::string& s) {
            const size_t entered = s.find(kTermEnter);
            return entered != std::string::npos && s.find(kMarker, entered) != std::string::npos;
        }));
        EXPECT_TRUE(session.raw()) << "keys echo after fg";
        EXPECT_TRUE(cursor_left_hidden(session.output.substr(before_fg))) << "the cursor shows after fg";

        session.type("q");
        ASSERT_TRUE(wait_for_state(shell.job, 'Z') || process_state(shell.job) == '?');
    }
}

}  // namespace
}  // namespace ravo
