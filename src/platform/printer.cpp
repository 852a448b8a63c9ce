#include "platform/printer.h"
#include "platform/context.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"

namespace ravo {
namespace {

struct PrinterState {
    int fd = -1;
    std::string failure;              // why the port last failed
    pid_t child = -1;                 // the printer command, if the port is one
    struct sigaction old_sigpipe {};  // restored when the command's port closes

    ~PrinterState();
};

PrinterState& ps() {
    return context_state<PrinterState>();
}

// Starts the command with its standard input reading from the returned
// descriptor; its own output goes nowhere, so it cannot write over the
// screen. With shell true the text is a command line for /bin/sh. Returns
// the write end, or -1 when the command could not be started.
int start_command(const std::string& text, bool shell) {
    int data[2];
    int status[2];  // the child reports a failed exec through it
    if (::pipe2(data, O_CLOEXEC) != 0) return -1;
    if (::pipe2(status, O_CLOEXEC) != 0) {
        ::close(data[0]);
        ::close(data[1]);
        return -1;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::dup2(data[0], STDIN_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        if (shell)
            ::execl("/bin/sh", "sh", "-c", text.c_str(), static_cast<char*>(nullptr));
        else
            ::execlp(text.c_str(), text.c_str(), static_cast<char*>(nullptr));
        int error = errno;
        (void)!::write(status[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(data[0]);
    ::close(status[1]);
    int error = 0;
    ssize_t got = pid > 0 ? ::read(status[0], &error, sizeof error) : -1;
    ::close(status[0]);
    if (pid < 0 || got != 0) {  // fork failed, or exec did
        ps().failure = pid < 0 ? dos_error_text(errno) : error == ENOENT ? "not found" : dos_error_text(error);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        ::close(data[1]);
        return -1;
    }
    ps().child = pid;
    // A command that ends early must not end this program with SIGPIPE: the
    // write reports the failure instead.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &ps().old_sigpipe);
    return data[1];
}

const char* port_setting(int port) { return std::getenv(("RAVO_LPT" + std::to_string(port)).c_str()); }

}  // namespace

std::string printer_target(int port) {
    const char* setting = port < 1 || port > kPrinterPorts ? "" : port_setting(port);
    if (setting == nullptr || *setting == '\0') return "lp (RAVO_LPT" + std::to_string(port) + " not set)";
    return setting;
}

const std::string& printer_failure() { return ps().failure; }

int printer_open(int port) {
    printer_close();
    ps().failure.clear();
    if (port < 1 || port > kPrinterPorts) return -1;
    const char* setting = port_setting(port);
    if (setting == nullptr || *setting == '\0') {
        ps().fd = start_command("lp", false);
    } else if (setting[0] == '|') {
        ps().fd = start_command(setting + 1, true);
    } else {
        // A printer keeps what it printed before: the file grows by each job.
        ps().fd = ::open(dos_resolve(setting).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                         0666);
        if (ps().fd < 0) ps().failure = dos_error_text(errno);
    }
    return ps().fd >= 0 ? 0 : -1;
}

bool printer_ready() {
    PrinterState& p = ps();
    if (p.fd < 0 || p.child < 0) return true;
    pollfd out{p.fd, POLLOUT, 0};
    if (::poll(&out, 1, 0) <= 0) return false;
    return (out.revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
}

int printer_write(const char* data, size_t length) {
    PrinterState& p = ps();
    if (p.fd < 0) return -1;
    while (length > 0) {
        ssize_t n = ::write(p.fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            p.failure = n < 0 ? dos_error_text(errno) : "";
            return -1;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

int printer_close() {
    PrinterState& p = ps();
    int result = 0;
    if (p.fd >= 0 && ::close(p.fd) != 0) result = -1;
    p.fd = -1;
    if (p.child > 0) {
        int status = 0;
        while (::waitpid(p.child, &status, 0) < 0 && errno == EINTR) {
        }
        ::sigaction(SIGPIPE, &p.old_sigpipe, nullptr);
        if (WIFEXITED(status))
            result = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result = 128 + WTERMSIG(status);
    }
    p.child = -1;
    return result;
}

PrinterState::~PrinterState() { printer_close(); }

}  // namespace ravo
