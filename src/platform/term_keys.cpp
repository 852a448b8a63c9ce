#include "platform/term_keys.h"

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/keycodes.h"
#include "platform/video.h"

namespace ravo {

namespace {

struct KeySequence {
    const char* sequence;  // after the ESC, modifiers removed
    int code;
};

// xterm, VT220, rxvt and Linux console sequences of the PC's extended keys.
constexpr KeySequence kKeySequences[] = {
    {"OP", key::F1},
    {"OQ", key::F2},
    {"OR", key::F3},
    {"OS", key::F4},
    {"[11~", key::F1},
    {"[12~", key::F2},
    {"[13~", key::F3},
    {"[14~", key::F4},
    {"[15~", key::F5},
    {"[17~", key::F6},
    {"[18~", key::F7},
    {"[19~", key::F8},
    {"[20~", key::F9},
    {"[21~", key::F10},
    {"[[A", key::F1},  // Linux console
    {"[[B", key::F2},  // Linux console
    {"[[C", key::F3},  // Linux console
    {"[[D", key::F4},  // Linux console
    {"[[E", key::F5},  // Linux console
    {"[A", key::Up},
    {"[B", key::Down},
    {"[C", key::Right},
    {"[D", key::Left},
    {"OA", key::Up},  // application cursor keys
    {"OB", key::Down},  // application cursor keys
    {"OC", key::Right},  // application cursor keys
    {"OD", key::Left},  // application cursor keys
    {"[H", key::Home},
    {"[F", key::End},
    {"OH", key::Home},  // application mode
    {"OF", key::End},  // application mode
    {"[1~", key::Home},
    {"[7~", key::Home},  // rxvt
    {"[4~", key::End},
    {"[8~", key::End},  // rxvt
    {"[5~", key::PgUp},
    {"[6~", key::PgDn},
    {"[2~", key::Ins},
    {"[3~", key::Del},
};

int lookup_sequence(std::string_view sequence) {
    for (const KeySequence& k : kKeySequences)
        if (sequence == k.sequence) return k.code;
    return 0;
}

constexpr size_t kMaxSequence = 32;

bool is_csi_parameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool is_csi_intermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool is_csi_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// Pre: bytes start with ESC [ < and end at the report's final M or m.
void decode_mouse(std::string_view report, TermEvent& event) {
    int values[3] = {0, 0, 0};
    int count = 0;
    bool digits = false;  // the current field has some
    for (size_t i = 3; i + 1 < report.size(); ++i) {
        char c = report[i];
        if (c >= '0' && c <= '9') {
            if (values[count] < 100000) values[count] = values[count] * 10 + (c - '0');
            digits = true;
        } else if (c == ';' && digits && count < 2) {
            ++count;
            digits = false;
        } else {
            return;  // not a mouse report: ignored
        }
    }
    if (count != 2 || !digits) return;
    event.kind = TermEvent::Kind::Mouse;
    event.button = values[0];
    event.column = values[1];
    event.row = values[2];
    event.press = report.back() == 'M';
}

// Pre: bytes start with ESC [. The key of a CSI sequence, its modifier
// parameter dropped so that Ctrl- and Shift- forms act as the plain key.
int csi_key(std::string_view params, char final_byte) {
    std::string_view first = params.substr(0, params.find(';'));
    bool has_modifier = first.size() != params.size();
    if (has_modifier && first == "1" && final_byte != '~') first = {};
    std::string sequence = "[";
    sequence += first;
    sequence += final_byte;
    return lookup_sequence(sequence);
}

size_t decode_csi(std::string_view bytes, bool complete, TermEvent& event) {
    if (bytes.size() >= 3 && bytes[2] == '[') {  // Linux console F1-F5
        if (bytes.size() < 4) return complete ? bytes.size() : 0;
        if (int code = lookup_sequence(bytes.substr(1, 3))) {
            event.kind = TermEvent::Kind::Key;
            event.key = code;
        }
        return 4;
    }
    size_t i = 2;
    while (i < bytes.size() && is_csi_parameter(static_cast<unsigned char>(bytes[i]))) ++i;
    size_t params_end = i;
    while (i < bytes.size() && is_csi_intermediate(static_cast<unsigned char>(bytes[i]))) ++i;
    if (i == bytes.size()) {
        // No final byte yet: wait for more unless nothing more is coming or
        // the sequence is longer than any we know.
        return complete || bytes.size() > kMaxSequence ? bytes.size() : 0;
    }
    if (!is_csi_final(static_cast<unsigned char>(bytes[i]))) return i;  // broken: dropped
    std::string_view sequence = bytes.substr(0, i + 1);
    if (sequence.size() > 2 && sequence[2] == '<') {
        if (sequence.back() == 'M' || sequence.back() == 'm') decode_mouse(sequence, event);
        return i + 1;
    }
    if (params_end == i) {
        if (int code = csi_key(bytes.substr(2, params_end - 2), bytes[i])) {
            event.kind = TermEvent::Kind::Key;
            event.key = code;
        }
    }
    return i + 1;
}

size_t decode_escape(std::string_view bytes, bool complete, TermEvent& event) {
    if (bytes.size() == 1) {
        if (!complete) return 0;
        event.kind = TermEvent::Kind::Key;
        event.key = key::Escape;
        return 1;
    }
    if (bytes[1] == '[') return decode_csi(bytes, complete, event);
    if (bytes[1] == 'O') {
        if (bytes.size() < 3) return complete ? 2 : 0;
        if (int code = lookup_sequence(bytes.substr(1, 2))) {
            event.kind = TermEvent::Kind::Key;
            event.key = code;
        }
        return 3;
    }
    // ESC before anything else is a lone Escape; what follows is read next.
    event.kind = TermEvent::Kind::Key;
    event.key = key::Escape;
    return 1;
}

size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 0;
    if (lead >= 0xC2) return 2;
    return 0;
}

size_t decode_utf8(std::string_view bytes, bool complete, TermEvent& event) {
    size_t length = utf8_length(static_cast<unsigned char>(bytes[0]));
    if (length == 0) return 1;
    if (bytes.size() < length) return complete ? bytes.size() : 0;
    char32_t c = static_cast<unsigned char>(bytes[0]) & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) != 0x80) return i;
        c = (c << 6) | (b & 0x3F);
    }
    int code = cp437_from_unicode(c);
    if (code > 0) {
        event.kind = TermEvent::Kind::Key;
        event.key = code;
    }
    return length;
}

}  // namespace

size_t term_decode(std::string_view bytes, bool complete, TermEvent& event) {
    event = TermEvent{};
    if (bytes.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(bytes[0]);
    if (c == 0x1B) return decode_escape(bytes, complete, event);
    if (c >= 0x80) return decode_utf8(bytes, complete, event);
    if (c == 0x03) {
        event.kind = TermEvent::Kind::Break;
        return 1;
    }
    if (c == 0) return 1;  // a 0 would read as the start of an extended key
    event.kind = TermEvent::Kind::Key;
    event.key = c == 0x7F ? 8 : c;  // the Backspace key sends DEL
    return 1;
}

void term_pointer_apply(PointerState& pointer, const TermEvent& report) {
    int column = std::clamp(report.column - 1, 0, kScreenCols - 1);
    int row = std::clamp(report.row - 1, 0, kScreenRows - 1);
    pointer.x = column * kPointerUnitsPerColumn;
    pointer.y = (kScreenRows - 1 - row) * kPointerUnitsPerRow;
    pointer.row = row;
    pointer.column = column;
    pointer.known = true;
    const bool motion = report.button & 32;
    const bool wheel = report.button & 64;
    if (motion || wheel) return;
    static constexpr int kButtonBit[4] = {4, 2, 1, 0};  // left, middle, right, none
    int bit = kButtonBit[report.button & 3];
    if (report.press)
        pointer.buttons |= bit;
    else
        pointer.buttons &= ~bit;
}

}  // namespace ravo
