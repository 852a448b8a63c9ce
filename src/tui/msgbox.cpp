#include "tui/msgbox.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/keys.h"

namespace ravo {

namespace {

void print_to_stderr(const Box& box) { std::fprintf(stderr, "%s\n", box_line(box).c_str()); }

struct BoxState {
    BoxPresenter presenter = print_to_stderr;
    BoxObserver observer;
};

BoxState& state() {
    static BoxState s;
    return s;
}

std::string format_message(const char* format, va_list args) {
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

const char* caption(BoxKind kind) {
    switch (kind) {
        case BoxKind::Error: return " Error ";
        case BoxKind::Warning: return " Warning ";
        case BoxKind::Note: return " Note ";
        case BoxKind::Internal: return " Internal Error ";
    }
    return "";
}

void show(Box box) {
    if (state().observer) state().observer(box);
    if (state().presenter) state().presenter(box);
}

}  // namespace

#define RAVO_BOX(kind)                                          \
    va_list args;                                               \
    va_start(args, format);                                     \
    std::string text = format_message(format, args);            \
    va_end(args);                                               \
    show(Box{kind, std::move(text), {}, 0})

void err_box(const char* format, ...) { RAVO_BOX(BoxKind::Error); }
void warn_box(const char* format, ...) { RAVO_BOX(BoxKind::Warning); }
void note_box(const char* format, ...) { RAVO_BOX(BoxKind::Note); }

#undef RAVO_BOX

void internal_error(const char* module, int number) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Code %s-%d, please notify us", module, number);
    show(Box{BoxKind::Internal, buffer, module, number});
}

void show_box(const Box& box) {
    if ((box.kind == BoxKind::Error || box.kind == BoxKind::Internal) && graphics_box(box)) return;
    if (wcount() == 0) scr_capture();
    int length = static_cast<int>(box.text.size());
    int h = std::clamp(length, 32, 72) / 2;
    int handle = wopen(10, 37 - h, 15, 43 + h, caption(box.kind));
    if (handle < 0) {
        msgline_box(box);
        return;
    }
    // The text runs over inner rows 1 and 2 and stops there, so that it never
    // covers the Escape prompt on row 3 nor wraps round to row 0.
    int inner = 5 + 2 * h;
    std::string text = box.text.substr(0, static_cast<size_t>(2 * inner - 2));
    atsay_attr(1, 2, text.c_str(), box.kind == BoxKind::Internal ? msg_attr() : writing_attr());
    int n = std::min(length, 72);
    atsay(3, n < 32 ? 12 : n - 20, " Hit ESC to continue ");
    while (getkey() != key::Escape) {
    }
    wclose(handle);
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
    return std::string("ravo: ") + label + ": " + box.text;
}

}  // namespace ravo
