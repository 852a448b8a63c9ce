#include "tui/fkey.h"
#include "platform/context.h"

#include <array>
#include <cstdarg>
#include <optional>
#include <string>

#include "platform/text_format.h"
#include "platform/video.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "core/message.h"

namespace ravo {
namespace {

constexpr int kKeyCount = key::F10 - key::F1 + 1;
constexpr size_t kBarLimit = 120;  // the bar holds at most 119 characters
constexpr uint16_t kMsgEscText = 1110;
constexpr int kCornerColumn = 70;  // the Wait indicator's corner of row 0
constexpr int kCornerWidth = 10;

struct FunctionKey {
    bool enabled = false;
    std::string label;  // marked up: a back-quote before each character of the name
    std::string description;
};

// "`F`1-" for F1 ... "`F`1`0-" for F10.
std::string key_label(int index) {
    std::string name = "F";
    name += std::to_string(index + 1);
    std::string label;
    for (char c : name) {
        label += '`';
        label += c;
    }
    return label + "-";
}

// The constructor builds the key labels once. The two saved areas have room for one message at a
// time.
struct FkeyState {
    std::array<FunctionKey, kKeyCount> keys;
    uint8_t msg_attr = 0x0E;
    std::optional<GraphicsText> graphics;
    // The message line and the corner of row 0 while a message covers them.
    std::array<Cell, kScreenCols> saved_line{};
    std::array<Cell, kCornerWidth> saved_corner{};

    FkeyState() {
        for (int i = 0; i < kKeyCount; ++i) keys[i].label = key_label(i);
    }
};

FkeyState& fk() {
    return context_state<FkeyState>();
}

bool valid_key(int key) { return key >= key::F1 && key <= key::F10; }

// Blocks until Escape; other keys are read and dropped.
void wait_for_escape() {
    while (getkey() != key::Escape) {
    }
}

// The text blank-padded or cut to exactly width characters.
std::string fit(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

struct LineLabel {
    const char* text;
    bool blink;
};

// The blanks belong to the label, so they are shown in reverse too. A kind not listed gets an
// empty label of width 0, and its text starts in column 1.
LineLabel line_label(BoxKind kind) {
    switch (kind) {
        case BoxKind::Error: return {" ERROR ", true};
        case BoxKind::Warning: return {" WARNING ", true};
        case BoxKind::Note: return {" NOTE ", false};
        case BoxKind::Internal: return {" Internal Error ", false};
    }
    return {"", false};
}

}  // namespace

uint8_t msg_attr() { return fk().msg_attr; }
void set_msg_attr(uint8_t attribute) { fk().msg_attr = attribute; }

// ---- Wait indicator and status line --------------------------------------------

void wait_on() {
    if (graphics_screen_active()) return;
    // Six characters from column 74 fill columns 74 to 79, inside the ten cells that wait_off
    // blanks. 0x80 is the blink bit.
    scr_puts(0, 74, " Wait ", static_cast<uint8_t>(attr_reverse(msg_attr()) | 0x80));
}

void wait_off() {
    if (graphics_screen_active()) return;
    scr_fill(0, kCornerColumn, ' ', kCornerWidth);
}

void status_line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat_text(format, args);
    va_end(args);
    if (text.size() > size_t{kScreenCols}) text.resize(kScreenCols);  // the line ends at the screen's edge
    scr_clearrow(kStatusRow);
    scr_puts(kStatusRow, 0, text.c_str(), writing_attr());
}

// ---- function-key bar --------------------------------------------------------------

void fkey_set(int key, const char* description) {
    // The key is used as an array index below, so a code outside F1 to F10 is reported and changes
    // nothing.
    if (!valid_key(key)) {
        internal_error("fkey", 37);
        return;
    }
    FunctionKey& k = fk().keys[key - key::F1];
    k.enabled = true;
    // A std::string must not be built from a null pointer; a null description leaves just the
    // key's label on the bar.
    k.description = description ? description : "";
    fkey_draw();
}

void fkey_clear(int key) {
    if (!valid_key(key)) {
        internal_error("fkey", 49);
        return;
    }
    // The old description stays in the table but is not drawn, and the next fkey_set replaces it.
    fk().keys[key - key::F1].enabled = false;
    fkey_draw();
}

bool fkey_isset(int key) {
    if (!valid_key(key)) {
        internal_error("fkey", 60);
        return false;
    }
    return fk().keys[key - key::F1].enabled;
}

void fkey_draw() {
    std::string line = "`E`s`c-";
    line += msg_text(kMsgEscText);
    line += "  ";
    for (const FunctionKey& k : fk().keys)
        if (k.enabled) line += k.label + k.description + "  ";
    // The size counts the back-quotes too: the label of F10 takes 7 of the 119 characters.
    if (line.size() >= kBarLimit) {
        internal_error("fkey", 77);
        line.resize(kBarLimit - 1);
    }
    scr_clearrow(kKeyBarRow);
    scr_putmarked(kKeyBarRow, 0, line.c_str(), kKeyBarAttr);
}

// ---- the graphics screen -------------------------------------------------------------

void graphics_screen_on(GraphicsText text) { fk().graphics = std::move(text); }
void graphics_screen_off() { fk().graphics.reset(); }
bool graphics_screen_active() { return fk().graphics.has_value(); }

// Without hooks this refers to a static object whose functions are empty, so test a function
// before calling it. A reference to installed hooks ends with graphics_screen_off.
const GraphicsText& graphics_text() {
    static const GraphicsText none;
    return fk().graphics ? *fk().graphics : none;
}

bool graphics_box(const Box& box) {
    if (!graphics_screen_active()) return false;
    std::string line;
    if (box.kind == BoxKind::Internal) {
        line = fit(format_text("INTERNAL ERROR: Code %s-%d, please notify us.   Hit ESC to continue",
                               box.module.c_str(), box.number),
                   80);
    } else {
        line = fit("Error: " + box.text + ".", 61) + "Hit ESC to continue";
    }
    if (graphics_text().write) graphics_text().write(2, 0, line.c_str());
    wait_for_escape();
    return true;
}

// ---- the message line ------------------------------------------------------------------

void msgline_box(const Box& box) {
    FkeyState& s = fk();
    set_windowing_suspended(true);
    scr_save(kMessageRow, 0, kScreenCols, s.saved_line.data());
    scr_clearrow(kMessageRow);
    // The key reader calls wait_off, which blanks this corner, so its cells are saved before the
    // wait and restored after it.
    scr_save(0, kCornerColumn, kCornerWidth, s.saved_corner.data());
    scr_fill(0, kCornerColumn, ' ', kCornerWidth);

    LineLabel label = line_label(box.kind);
    uint8_t reverse = attr_reverse(msg_attr());
    int width = static_cast<int>(std::string(label.text).size());
    scr_puts(kMessageRow, 0, label.text, label.blink ? reverse | 0x80 : reverse);
    // One column stays blank after the label. A note's label is 6 wide, so its text starts in
    // column 7.
    std::string text = box.text.substr(0, static_cast<size_t>(kScreenCols - width - 1));
    scr_puts(kMessageRow, width + 1, text.c_str(), msg_attr());

    // The hint is drawn after the text, so it stays visible even when a long text reaches the last
    // columns.
    size_t n = width + box.text.size();
    if (n <= 71)
        scr_puts(kMessageRow, 71, " hit ESC ", reverse);
    else
        scr_puts(kMessageRow, 77, "ESC", reverse);
    cur_set(kMessageRow, 79);
    wait_for_escape();

    scr_restore(kMessageRow, 0, kScreenCols, s.saved_line.data());
    scr_restore(0, kCornerColumn, kCornerWidth, s.saved_corner.data());
    set_windowing_suspended(false);
}

}  // namespace ravo
