#include "tui/msgbox.h"

#include <algorithm>

#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/keys.h"

namespace ravo {

namespace {

const char* caption(BoxKind kind) {
    switch (kind) {
        case BoxKind::Error: return " Error ";
        case BoxKind::Warning: return " Warning ";
        case BoxKind::Note: return " Note ";
        case BoxKind::Internal: return " Internal Error ";
    }
    return "";
}

}  // namespace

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

}  // namespace ravo
