#include "core/report.h"
#include "platform/context.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "core/message.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/display.h"
#include "platform/text_format.h"

namespace ravo {

namespace {
// The cause a failed write is given when the system named none.
constexpr uint16_t kMsgDiskFull = 1114;
}  // namespace

std::string controls_escaped(const std::string& utf8) {
    std::string out;
    for (const char ch : utf8) {
        const auto code = static_cast<uint8_t>(ch);
        if (code < 0x20 || code == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string terminal_safe(const std::string& text) { return controls_escaped(utf8_from_cp437(text)); }

namespace {

void print_to_stderr(const Box& box) { std::fprintf(stderr, "%s\n", box_line(box).c_str()); }

struct BoxState {
    BoxPresenter presenter = print_to_stderr;
    BoxObserver observer;
    std::string file;
    std::vector<ProblemLog*> logs;  // the innermost last
};

BoxState& state() {
    return context_state<BoxState>();
}

void show(Box box) {
    box.file = state().file;
    if (!state().logs.empty()) state().logs.back()->add(box);
    // A headless run has no screen to look at: its boxes go to standard
    // error as well, unless an observer takes them.
    if (state().observer)
        state().observer(box);
    else if (display_is_headless())
        print_to_stderr(box);
    if (state().presenter) state().presenter(box);
}

}  // namespace

#define RAVO_BOX(kind)                                          \
    va_list args;                                               \
    va_start(args, format);                                     \
    std::string text = vformat_text(format, args);              \
    va_end(args);                                               \
    show(Box{kind, std::move(text), {}, 0, {}})

void err_box(const char* format, ...) { RAVO_BOX(BoxKind::Error); }
void warn_box(const char* format, ...) { RAVO_BOX(BoxKind::Warning); }
void note_box(const char* format, ...) { RAVO_BOX(BoxKind::Note); }

#undef RAVO_BOX

void internal_error(const char* module, int number) {
    show(Box{BoxKind::Internal, format_text("Code %s-%d, please notify us", module, number), module, number, {}});
}

void set_box_file(std::string file) { state().file = std::move(file); }

ProblemLog::ProblemLog() { state().logs.push_back(this); }

ProblemLog::~ProblemLog() {
    std::vector<ProblemLog*>& logs = state().logs;
    logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
}

bool ProblemLog::failed() const {
    return std::any_of(boxes_.begin(), boxes_.end(), [](const Box& box) { return box.kind != BoxKind::Warning; });
}

void set_box_presenter(BoxPresenter presenter) { state().presenter = std::move(presenter); }
void reset_box_presenter() { state().presenter = print_to_stderr; }
void set_box_observer(BoxObserver observer) { state().observer = std::move(observer); }

std::string box_line(const Box& box) {
    const char* label = "error";
    switch (box.kind) {
        case BoxKind::Error: label = "error"; break;
        case BoxKind::Warning: label = "warning"; break;
        case BoxKind::Note: label = "note"; break;
        case BoxKind::Internal: label = "internal error"; break;
    }
    return std::string("ravo: ") + label + ": " + terminal_safe(box.text);
}

std::string write_failure_text(uint16_t message, const std::string& path) {
    const std::string& reason = dos_write_failure();
    return format_text("%s %s (%s)", msg_text(message), path.c_str(),
                       reason.empty() ? msg_text(kMsgDiskFull) : reason.c_str());
}

}  // namespace ravo
