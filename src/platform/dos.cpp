#include "platform/dos.h"
#include "platform/context.h"

#include <dirent.h>
#include <dlfcn.h>
#include <filesystem>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace ravo {

namespace {

struct ClockState {
    bool is_virtual = false;
    bool fixed = false;          // RAVO_TIME gave the starting point
    long long fixed_start = 0;   // hundredths since the epoch (local time)
    long long advanced = 0;      // hundredths the virtual clock has moved
};

struct DosState {
    ClockState clock;
    std::function<void()> before_wait;
    std::function<void()> break_handler;
};

DosState& state() {
    return context_state<DosState>();
}

volatile sig_atomic_t g_break_pending = 0;

void on_sigint(int) { g_break_pending = 1; }

// The hidden files being written, where a signal handler can reach them: a
// slot is taken (1) while its path is copied in and holds one (2) until the
// write has ended. Writers in several threads of a library share them.
struct PendingWrite {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
constexpr int kPendingWrites = 32;
PendingWrite g_pending[kPendingWrites];

int pending_add(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kPendingWrites; ++i) {
        int expected = 0;
        if (!g_pending[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(g_pending[i].path, path.c_str(), path.size() + 1);
        g_pending[i].state = 2;
        return i;
    }
    return -1;
}

void pending_remove(int& slot) {
    if (slot >= 0) g_pending[slot].state = 0;
    slot = -1;
}

void on_ending_signal(int sig) {
    dos_remove_writes_in_progress();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool path_exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` ignoring case, or "".
std::string find_in_dir(const std::string& dir, std::string_view name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (same_ignoring_case(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// DOS wildcard match: "*" any run, "?" one character, case-blind; a pattern
// "*.*" also matches names without a dot, as on DOS.
bool wildcard_match(std::string_view pat, std::string_view name) {
    if (pat == "*.*") return true;
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == '?' ||
                               std::tolower(static_cast<unsigned char>(pat[p])) ==
                                   std::tolower(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

long long parse_fixed_time(const char* text, bool& ok) {
    int y, mo, d, h, mi, s, hs = 0;
    ok = std::sscanf(text, "%d-%d-%d %d:%d:%d.%d", &y, &mo, &d, &h, &mi, &s, &hs) >= 6;
    // A setting outside the calendar is no fixed time: the clock stays real.
    ok = ok && y >= 1 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 &&
         h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59 && hs >= 0 && hs <= 99;
    if (!ok) return 0;
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    time_t secs = ::timegm(&t);
    return static_cast<long long>(secs) * 100 + hs;
}

// Current clock in hundredths of a second, as local wall-clock time.
long long now_hundredths() {
    ClockState& c = state().clock;
    if (c.fixed) return c.fixed_start + c.advanced;
    auto now = std::chrono::system_clock::now();
    long long centis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() / 10;
    time_t secs = static_cast<time_t>(centis / 100);
    struct tm local {};
    ::localtime_r(&secs, &local);
    return (centis + static_cast<long long>(local.tm_gmtoff) * 100) + c.advanced;
}

// Hundredths before 1970 are negative: seconds and the hundredths within a
// second are taken rounding down, so the hundredths stay 0 to 99.
long long whole_seconds(long long hundredths) {
    return hundredths >= 0 ? hundredths / 100 : -((-hundredths + 99) / 100);
}

struct tm broken_down(long long hundredths) {
    time_t secs = static_cast<time_t>(whole_seconds(hundredths));
    struct tm t {};
    ::gmtime_r(&secs, &t);
    return t;
}

}  // namespace

std::string dos_program_path() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string dos_module_path() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&dos_module_path), &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : path.string();
}

std::string dos_resolve(std::string_view name) {
    std::string given(name);
    if (given.empty() || path_exists(given)) return given;
    // Resolve each component that does not exist as written.
    std::string result;
    size_t pos = 0;
    if (given[0] == '/') {
        result = "/";
        pos = 1;
    }
    while (pos <= given.size()) {
        size_t slash = given.find('/', pos);
        std::string part = given.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        std::string candidate = result + part;
        if (!part.empty() && !path_exists(candidate)) {
            std::string match = find_in_dir(result, part);
            if (match.empty()) return given;
            candidate = result + match;
        }
        result = candidate;
        if (slash == std::string::npos) break;
        result += '/';
        pos = slash + 1;
    }
    return result;
}

bool dos_exists(std::string_view name) { return path_exists(dos_resolve(name)); }

std::string dos_error_text(int error) {
    switch (error) {
        case ENOENT: return "no such file";
        case EISDIR: return "is a folder";
        case ENOTDIR: return "not a folder";
        default: break;
    }
    const char* described = ::strerrordesc_np(error);
    std::string text = described ? described : "error " + std::to_string(error);
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

FILE* dos_fopen(std::string_view name, const char* mode) {
    return std::fopen(dos_resolve(name).c_str(), mode);
}

FILE* dos_open_regular(std::string_view name, bool& not_regular) {
    not_regular = false;
    const int fd = ::open(dos_resolve(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        not_regular = errno == EISDIR;
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        not_regular = true;
        ::close(fd);
        return nullptr;
    }
    // Reads of a regular file never wait; blocking mode back for stdio.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

FILE* dos_open_text(const std::string& text) {
    // A stream of no bytes cannot be had from memory: an empty file can.
    if (text.empty()) return std::tmpfile();
    return ::fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
}

bool dos_is_regular_file(std::string_view name) {
    struct stat st;
    return ::stat(dos_resolve(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dos_read_only(std::string_view name) {
    const std::string path = dos_resolve(name);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

BesideFile& BesideFile::operator=(BesideFile&& other) noexcept {
    if (this != &other) {
        abandon();
        file_ = std::exchange(other.file_, nullptr);
        temp_ = std::move(other.temp_);
        target_ = std::move(other.target_);
        pending_ = std::exchange(other.pending_, -1);
    }
    return *this;
}

namespace {
thread_local std::string g_write_failure;

bool write_failed(std::string reason) {
    g_write_failure = std::move(reason);
    return false;
}
}  // namespace

const std::string& dos_write_failure() { return g_write_failure; }

bool BesideFile::open(std::string_view target_name) {
    abandon();
    g_write_failure.clear();
    target_ = dos_resolve(target_name);
    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) return write_failed(dos_error_text(EISDIR));
    if (replacing && !S_ISREG(old.st_mode)) return write_failed("not a regular file");
    if (replacing && dos_read_only(target_)) return write_failed(dos_error_text(EACCES));

    // A hidden name in the target's folder, so the rename stays on one file
    // system and directory listings never show it.
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    temp_ = folder + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp_.data());
    // The name is new, so a missing name is a missing folder.
    if (fd < 0) return write_failed(errno == ENOENT ? "no such folder" : dos_error_text(errno));
    pending_ = pending_add(temp_);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, replacing ? (old.st_mode & 07777) : (0666 & ~mask));
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp_.c_str());
        pending_remove(pending_);
        return write_failed(dos_error_text(error));
    }
    return true;
}

WriteResult BesideFile::finish(bool whole, bool replace) {
    if (!file_) return WriteResult::NotCreated;
    // The reason of the first step that failed: a write of the stream
    // (errno still holds it), the flush, the sync or the close.
    int error = std::ferror(file_) ? errno : 0;
    const auto step = [&error](bool ok) {
        if (!ok && error == 0) error = errno;
        return ok;
    };
    whole = step(std::fflush(file_) == 0) && std::ferror(file_) == 0 && whole;
    whole = step(::fsync(::fileno(file_)) == 0) && whole;
    whole = step(std::fclose(file_) == 0) && whole;
    file_ = nullptr;
    g_write_failure = error ? dos_error_text(error) : "";
    if (!whole) {
        ::unlink(temp_.c_str());
        pending_remove(pending_);
        return WriteResult::NotWritten;
    }
    const int moved = replace ? ::rename(temp_.c_str(), target_.c_str())
                              : ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(),
                                            RENAME_NOREPLACE);
    if (moved != 0) {
        g_write_failure = dos_error_text(errno);
        ::unlink(temp_.c_str());
    }
    pending_remove(pending_);
    return moved == 0 ? WriteResult::Written : WriteResult::NotReplaced;
}

void BesideFile::abandon() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    ::unlink(temp_.c_str());
    pending_remove(pending_);
}

void dos_remove_writes_in_progress() {
    for (PendingWrite& write : g_pending)
        if (write.state == 2) ::unlink(write.path);
}

WriteResult dos_write_beside(std::string_view target, const std::function<bool(FILE*)>& write) {
    BesideFile file;
    if (!file.open(target)) return WriteResult::NotCreated;
    return file.finish(write(file.file()));
}

int dos_findfirst(std::string_view pattern, DosFind& find) {
    find.matches.clear();
    find.next = 0;
    if (DIR* d = ::opendir(".")) {
        while (dirent* e = ::readdir(d)) {
            std::string_view n = e->d_name;
            if (n == "." || n == ".." || n.size() > 12) continue;
            if (wildcard_match(pattern, n)) find.matches.emplace_back(n);
        }
        ::closedir(d);
    }
    std::sort(find.matches.begin(), find.matches.end());
    return dos_findnext(find);
}

int dos_findnext(DosFind& find) {
    if (find.next >= find.matches.size()) return kDosNoMoreFiles;
    find.name = find.matches[find.next++];
    struct stat st;
    const bool found = ::stat(find.name.c_str(), &st) == 0;
    find.size = found ? static_cast<long>(st.st_size) : 0;
    find.regular = found && S_ISREG(st.st_mode);
    return 0;
}

void dos_clock_init() {
    ClockState& c = state().clock;
    c = ClockState{};
    if (const char* fixed = std::getenv("RAVO_TIME")) {
        bool ok = false;
        long long start = parse_fixed_time(fixed, ok);
        if (ok) {
            c.fixed = true;
            c.is_virtual = true;
            c.fixed_start = start;
        }
    }
}

void dos_set_virtual_clock(bool on) {
    ClockState& c = state().clock;
    if (c.fixed) return;  // a fixed clock is always virtual
    c.is_virtual = on;
}


DosDate dos_getdate() {
    struct tm t = broken_down(now_hundredths());
    return DosDate{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

DosTime dos_gettime() {
    long long h = now_hundredths();
    struct tm t = broken_down(h);
    return DosTime{t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(h - whole_seconds(h) * 100)};
}

long long dos_virtual_advance() { return state().clock.advanced; }
void dos_set_virtual_advance(long long hundredths) { state().clock.advanced = hundredths; }

void dos_idle_tick() {
    dos_check_break();
    if (state().clock.is_virtual)
        state().clock.advanced += 1;
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

long long dos_steady_ms() {
    const ClockState& c = state().clock;
    if (c.is_virtual && !c.fixed) return c.advanced * 10;
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool dos_skip_wait(long long hundredths) {
    ClockState& c = state().clock;
    if (!c.is_virtual) return false;
    dos_check_break();
    c.advanced += hundredths;
    return true;
}

void dos_pause(double seconds) {
    if (seconds <= 0) return;
    dos_before_wait();
    long long ticks = static_cast<long long>(seconds * 100.0 + 0.5);
    if (dos_skip_wait(ticks)) return;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ticks * 10);
    while (std::chrono::steady_clock::now() < until) {
        dos_check_break();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void dos_set_before_wait(std::function<void()> hook) { state().before_wait = std::move(hook); }

void dos_before_wait() {
    if (state().before_wait) state().before_wait();
}

void dos_ignore_file_size_limit() { ::signal(SIGXFSZ, SIG_IGN); }

void dos_guard_writes() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
        struct sigaction sa {};
        sa.sa_handler = on_ending_signal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
}

void dos_install_break() {
    struct sigaction sa {};
    sa.sa_handler = on_sigint;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
}

void dos_raise_break() { g_break_pending = 1; }
void dos_clear_break() { g_break_pending = 0; }

void dos_set_break_handler(std::function<void()> handler) { state().break_handler = std::move(handler); }

void dos_check_break() {
    if (g_break_pending && state().break_handler) {
        g_break_pending = 0;
        state().break_handler();
    }
}

int dos_exec_replace(const std::string& path, const std::string& program_name,
                     const std::string& argument) {
    std::string resolved = dos_resolve(path);
    char* argv[] = {const_cast<char*>(program_name.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    ::execv(resolved.c_str(), argv);
    return -1;
}

}  // namespace ravo
