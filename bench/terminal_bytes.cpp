// Bytes ravo writes to a terminal: the program runs on a pseudo-terminal of
// 80 x 25 and the main menu is driven with arrow keys. Each figure is the
// median over the keys (with the least and the most), beside its goal.
//   bench_terminal_bytes [RAVO_BINARY]
// A program that cannot be started, or that ends or writes nothing before
// its first screen, ends the benchmark with a message and status 1.
#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kStartQuietMs = 500;  // no output this long: the program waits
constexpr int kKeyQuietMs = 60;

struct Session {
    pid_t pid = -1;
    int master = -1;
};

// Reads what the program writes until it has written nothing for quiet_ms.
size_t drain(int master, int quiet_ms) {
    size_t total = 0;
    char buf[4096];
    struct pollfd p {master, POLLIN, 0};
    while (::poll(&p, 1, quiet_ms) > 0) {
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        total += static_cast<size_t>(n);
    }
    return total;
}

size_t press(const Session& s, const char* key) {
    if (::write(s.master, key, std::char_traits<char>::length(key)) < 0) return 0;
    return drain(s.master, kKeyQuietMs);
}

Session start(const std::string& ravo, const std::filesystem::path& work, bool truecolour) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    Session s;
    s.pid = ::forkpty(&s.master, nullptr, nullptr, &size);
    if (s.pid == 0) {
        std::filesystem::current_path(work);
        ::setenv("RAVO_DISPLAY", "terminal", 1);
        ::setenv("TERM", "xterm-256color", 1);
        if (truecolour)
            ::setenv("COLORTERM", "truecolor", 1);
        else
            ::unsetenv("COLORTERM");
        ::execl(ravo.c_str(), ravo.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    return s;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_terminal_bytes: %s\n", what.c_str());
    std::exit(1);
}

// The program must still run after its first screen, and have written one.
void check_started(const Session& s, const std::string& ravo, size_t first_bytes) {
    int status = 0;
    if (::waitpid(s.pid, &status, WNOHANG) == s.pid) {
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        fail(ravo + (code == 127 ? " could not be started" : " ended with status " + std::to_string(code)) +
             " before its first screen");
    }
    if (first_bytes == 0) fail(ravo + " wrote no first screen");
}

void stop(Session& s) {
    ::kill(s.pid, SIGTERM);
    ::waitpid(s.pid, nullptr, 0);
    ::close(s.master);
}

struct Figure {
    const char* name;
    std::vector<size_t> bytes;
    size_t goal;
};

// The goals are set for 16 colours; truecolour is shown beside them.
void print(const Figure& f, bool truecolour) {
    std::vector<size_t> b = f.bytes;
    std::sort(b.begin(), b.end());
    const size_t median = b[b.size() / 2];
    std::printf("%-28s %-10s %6zu  (%zu-%zu over %zu)", f.name, truecolour ? "truecolor" : "16 colours", median,
                b.front(), b.back(), b.size());
    if (truecolour)
        std::printf("  no goal\n");
    else
        std::printf("  goal at most %zu%s\n", f.goal, median <= f.goal ? "" : "  MISSED");
}

void measure(const std::string& ravo, const std::filesystem::path& work, bool truecolour) {
    Figure first{"first screen", {}, 1500};
    Figure right{"Right in the main menu bar", {}, 300};
    Figure down{"Down inside a pulldown", {}, 120};
    Figure repaint{"full repaint (resize)", {}, 1500};
    for (int run = 0; run < 3; ++run) {
        Session s = start(ravo, work, truecolour);
        if (s.pid < 0) fail("no pseudo-terminal for " + ravo);
        first.bytes.push_back(drain(s.master, kStartQuietMs));
        check_started(s, ravo, first.bytes.back());
        for (int i = 0; i < 14; ++i) right.bytes.push_back(press(s, "\x1b[C"));  // twice along the bar
        for (int i = 0; i < 6; ++i) down.bytes.push_back(press(s, "\x1b[B"));    // in the first pulldown
        for (int i = 0; i < 3; ++i) {
            ::kill(s.pid, SIGWINCH);
            repaint.bytes.push_back(drain(s.master, kKeyQuietMs));
        }
        stop(s);
    }
    for (const Figure* f : {&first, &right, &down, &repaint}) print(*f, truecolour);
}

}  // namespace

int main(int argc, char** argv) {
    // Absolute, as the program is started from the scratch folder.
    const std::string ravo = std::filesystem::absolute(argc > 1 ? argv[1] : RAVO_DATA_DIR "/ravo");
    if (::access(ravo.c_str(), X_OK) != 0) fail(ravo + " is not a program that can be run");
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("ravo-bench-bytes-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(work);
    std::printf("bytes written by %s\n", ravo.c_str());
    measure(ravo, work, false);
    measure(ravo, work, true);
    std::filesystem::remove_all(work);
}
