#include "platform/shell_exec.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/display.h"

namespace ravo {
namespace {

// DOS error numbers for the reasons a program does not start.
struct ErrorRow {
    int errno_value;
    int dos_error;
};
constexpr ErrorRow kDosErrors[] = {
    {ENOENT, 2},    // file not found
    {ENOTDIR, 3},   // path not found
    {EACCES, 5},    // access denied
    {EPERM, 5},     //
    {ENOMEM, 8},    // insufficient memory
    {E2BIG, 10},    // bad environment
    {ENOEXEC, 11},  // bad format
};
constexpr int kDosGeneralFailure = 31;

int dos_error(int error) {
    for (const ErrorRow& row : kDosErrors)
        if (row.errno_value == error) return row.dos_error;
    return kDosGeneralFailure;
}

// Forks the child; it reports a failed exec through a close-on-exec pipe.
// Returns 0 with the child's pid, or the errno of the failure.
int spawn(const std::string& program, bool headless, pid_t& pid) {
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) return errno;
    pid = ::fork();
    if (pid < 0) {
        int error = errno;
        ::close(status[0]);
        ::close(status[1]);
        return error;
    }
    if (pid == 0) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
        if (headless) {
            int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) ::dup2(null, STDIN_FILENO);
        }
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        int error = errno;
        (void)!::write(status[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(status[1]);
    int error = 0;
    ssize_t got = ::read(status[0], &error, sizeof error);
    ::close(status[0]);
    if (got == 0) return 0;
    ::waitpid(pid, nullptr, 0);
    return got == static_cast<ssize_t>(sizeof error) ? error : EIO;
}

}  // namespace

std::string comspec() {
    for (const char* name : {"COMSPEC", "SHELL"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "/bin/sh";
}

int shell_run(const std::string& program) {
    // While the child runs, Ctrl-C and Ctrl-\ typed in the terminal are its.
    struct sigaction ignore {};
    struct sigaction old_int {};
    struct sigaction old_quit {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);

    display_release_terminal();
    pid_t pid = -1;
    int error = spawn(program, display_is_headless(), pid);
    if (error == 0)
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    display_retake_terminal();

    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    return error == 0 ? 0 : dos_error(error);
}

}  // namespace ravo
