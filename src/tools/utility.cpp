#include "tools/utility.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/printer.h"
#include "platform/shell_exec.h"
#include "platform/video.h"
#include "core/settings.h"
#include "tui/forms.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/get_fnam.h"
#include "tui/keys.h"
#include "core/message.h"
#include "tui/mouse.h"
#include "core/report.h"
#include "tui/valids.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgPrinting = 1200;
constexpr uint16_t kMsgNotReady = 1201;
constexpr uint16_t kMsgWriteFailed = 1202;
constexpr uint16_t kMsgNoPrinter = 1203;
constexpr uint16_t kMsgPrintOpen = 1204;
constexpr uint16_t kMsgPrinterFailed = 1205;
constexpr uint16_t kMsgSystem = 16500;
constexpr uint16_t kMsgNoInterpreter = 16501;
constexpr uint16_t kMsgViewOpen = 16502;
constexpr uint16_t kMsgNoTable = 16506;
constexpr uint16_t kMsgHeading = 16507;
constexpr uint16_t kMsgTooLong = 16508;
constexpr uint16_t kMsgNoLine = 16509;
constexpr uint16_t kMsgEndMarker = 16510;
constexpr uint16_t kMsgViewerKeys = 16511;

constexpr int kNameWidth = 40;
// Lines of a report file the viewer holds: the heading, at most
// kViewerFileLines of the file and the end marker, in a table of this size.
constexpr int kViewerTableSize = 2560;
constexpr int kViewerFileLines = 2556;
constexpr size_t kViewerLineMax = 253;
constexpr size_t kPrintLineMax = 254;
constexpr double kPrinterPause = 1.0;  // seconds between readiness checks

// ---- reading a report file -------------------------------------------------------

// Hands each line of the file to `take` without its line end (a CR before
// the LF included); a line longer than `max` comes in pieces of `max`
// characters. Stops when `take` returns false.
void read_lines(FILE* file, size_t max, const std::function<bool(std::string&)>& take) {
    std::string line;
    bool piece_sent = false;  // the line so far went out in full pieces
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c == EOF || c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const bool empty_rest = line.empty() && (piece_sent || c == EOF);
            if (!empty_rest && !take(line)) return;
            if (c == EOF) return;
            line.clear();
            piece_sent = false;
            continue;
        }
        line += static_cast<char>(c);
        if (line.size() == max) {
            if (!take(line)) return;
            line.clear();
            piece_sent = true;
        }
    }
}

// A report is a regular file: a pipe would block the open, a device could
// never end.
FILE* open_report(const std::string& name) {
    bool not_regular = false;
    return dos_open_regular(name, not_regular);
}

// The name chosen with the picker among the report files, "" when the user
// left it with Escape or typed no name.
std::string pick_report() {
    std::string name;
    if (get_fnam(name, kNameWidth, filter_report) == key::Escape) return "";
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// ---- System ------------------------------------------------------------------------

void system_command() {
    scr_push();
    scr_clear();
    scr_puts(1, 0, msg_text(kMsgSystem));
    if (int error = shell_run(comspec()); error != 0)
        err_box("%s, error=%d", msg_text(kMsgNoInterpreter), error);
    scr_pop();
}

// ---- Edit: the report viewer ------------------------------------------------------------

constexpr int kViewTop = 1;      // first text row
constexpr int kViewRows = 22;    // rows 1 to 22
constexpr int kPageStep = 20;
constexpr int kShiftStep = 8;
constexpr int kNumberColumn = 3;

struct ViewerText {
    std::vector<std::string> lines;  // heading, the file's lines, end marker
    size_t longest = 0;              // of the file's lines
};

// Reads the file into the viewer's table; what was read is kept when the
// file is too long or memory runs out. False when no table could be made.
bool load_report(FILE* file, ViewerText& text) {
    try {
        text.lines.reserve(kViewerTableSize);
    } catch (const std::bad_alloc&) {
        note_box("%s", msg_text(kMsgNoTable));
        return false;
    }
    text.lines.emplace_back(msg_text(kMsgHeading));
    int count = 0;
    read_lines(file, kViewerLineMax, [&](std::string& line) {
        if (!line.empty() && line[0] == '\f') return true;  // a page break
        if (count == kViewerFileLines) {
            note_box("%s %d", msg_text(kMsgTooLong), count);
            return false;
        }
        std::replace(line.begin(), line.end(), '\0', ' ');  // text ends at a NUL on screen
        line = cp437_from_text(line);
        try {
            text.lines.push_back(line);
        } catch (const std::bad_alloc&) {
            note_box("%s %d", msg_text(kMsgNoLine), count);
            return false;
        }
        ++count;
        text.longest = std::max(text.longest, line.size());
        return true;
    });
    text.lines.emplace_back(msg_text(kMsgEndMarker));
    return true;
}

struct ViewerPosition {
    int top = -1;  // nothing shown yet
    int offset = 0;
};

void draw_view(const ViewerText& text, const ViewerPosition& at) {
    const int last = static_cast<int>(text.lines.size()) - 1;
    scr_clearrow(0);  // the picker's title has no place over the file
    for (int r = 0; r < kViewRows; ++r) {
        const int row = kViewTop + r;
        const int index = at.top + r;
        scr_clearrow(row);
        if (index > last) continue;
        const std::string& line = text.lines[static_cast<size_t>(index)];
        // The heading and the end marker stay where they are.
        const size_t start = (index == 0 || index == last) ? 0 : static_cast<size_t>(at.offset);
        if (start < line.size()) scr_puts(row, 0, line.substr(start, kScreenCols).c_str());
    }
    scr_clearrow(23);
    scr_clearrow(kKeyBarRow);
    scr_putmarked(kKeyBarRow, 0, msg_text(kMsgViewerKeys), kKeyBarAttr);
    char number[16];
    std::snprintf(number, sizeof number, "%-4d", at.top + 1);
    scr_puts(kKeyBarRow, kNumberColumn, number, kKeyBarAttr);
}

// Where a key moves the view; Escape is handled by the caller.
ViewerPosition move_view(const ViewerText& text, ViewerPosition at, int code, int steps) {
    const int last_top = std::max(0, static_cast<int>(text.lines.size()) - 1 - (kViewRows - 1));
    const int last_offset = std::max(0, static_cast<int>(text.longest) - kScreenCols);
    switch (code) {
        case key::Home: at = {0, 0}; break;
        case key::End: at = {last_top, 0}; break;
        case key::Up: at.top -= steps; break;
        case key::Down: at.top += steps; break;
        case key::PgUp: at.top -= kPageStep; break;
        case key::PgDn: at.top += kPageStep; break;
        case key::Left: at.offset -= kShiftStep; break;
        case key::Right: at.offset += kShiftStep; break;
        default: break;
    }
    at.top = std::clamp(at.top, 0, last_top);
    at.offset = std::clamp(at.offset, 0, last_offset);
    return at;
}

void view_report(const ViewerText& text) {
    const char* previous_topic = key_set_help_topic("editor");
    key_push(key::Home);  // the first display starts at the top
    ViewerPosition at;
    for (;;) {
        const int code = getkey();
        if (code == key::Escape) break;
        const bool from_mouse = mouse_key() != 0;
        const ViewerPosition next = move_view(text, at, code, from_mouse ? mouse_steps() : 1);
        if (next.top != at.top || next.offset != at.offset) {
            at = next;
            draw_view(text, at);
        } else if (!from_mouse) {
            beep();
        }
    }
    key_set_help_topic(previous_topic);
}

void edit_command() {
    const std::string name = pick_report();
    if (name.empty()) return;
    FILE* file = open_report(name);
    if (!file) {
        err_box("%s : %s", msg_text(kMsgViewOpen), name.c_str());
        return;
    }
    cur_show(0);
    wait_on();
    scr_push();
    ViewerText text;
    if (load_report(file, text)) view_report(text);
    std::fclose(file);
    scr_pop();
    cur_show(1);
}

// ---- Print ------------------------------------------------------------------------

constexpr int kPrintRow = 4;
constexpr int kNotReadyRow = 6;
constexpr int kAnswerColumn = 32;

// Waits while the printer is not ready, asking the user each time: false
// when the user answered N or Escape.
bool printer_waits() {
    while (!printer_ready()) {
        scr_puts(kNotReadyRow, 0, msg_text(kMsgNotReady));
        std::string answer = "Y";
        wgotoxy(kNotReadyRow, kAnswerColumn);
        const int code = prompt_get(answer, 1, "@");
        const char reply = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
        if (code == key::Escape || reply == 'N') return false;
        if (reply == 'Y') {
            wait_on();
            dos_pause(kPrinterPause);
        }
        scr_clearrow(kNotReadyRow);
    }
    return true;
}

// Copies the file to the open printer line by line. A key typed meanwhile
// is read before each line: Escape stops, any other key is kept for later.
// False when a write failed.
bool copy_to_printer(FILE* file) {
    bool written = true;
    read_lines(file, kPrintLineMax, [&](std::string& line) {
        if (key_typed_waiting()) {
            const int code = key_read_keyboard();
            if (code == key::Escape) return false;
            key_push(code);
        }
        if (!printer_waits()) return false;
        line += '\n';
        written = printer_write(line.data(), line.size()) == 0;
        return written;
    });
    return written;
}

// A printer message with what the port goes to and, when the system gave
// one, why it failed: "Cannot open the printer lp (RAVO_LPT1 not set): not
// found".
std::string printer_failure_text(uint16_t message) {
    std::string text = std::string(msg_text(message)) + " " + printer_target(settings().printer);
    if (!printer_failure().empty()) text += ": " + printer_failure();
    return text;
}

void print_command() {
    const std::string name = pick_report();
    if (name.empty()) return;
    scr_push();
    for (int row = 3; row <= 24; ++row) scr_clearrow(row);
    wgotoxy(kPrintRow, 0);
    FILE* file = open_report(name);
    if (!file) {
        err_box("%s %s", msg_text(kMsgPrintOpen), name.c_str());
    } else if (printer_open(settings().printer) != 0) {
        err_box("%s", printer_failure_text(kMsgNoPrinter).c_str());
        std::fclose(file);
    } else {
        scr_puts(kPrintRow, 0, msg_text(kMsgPrinting));
        const bool written = copy_to_printer(file);
        // A print command that failed says more than the broken pipe it
        // may have left behind.
        const int ended = printer_close();
        if (ended > 0)
            err_box("%s %d", msg_text(kMsgPrinterFailed), ended);
        else if (!written || ended < 0)
            err_box("%s", printer_failure_text(kMsgWriteFailed).c_str());
        std::fclose(file);
    }
    scr_pop();
}

}  // namespace

int utility_menu(MenuEntry* pulldown) {
    switch (std::toupper(static_cast<unsigned char>(menu_letter(pulldown)))) {
        case 'S': system_command(); break;
        case 'E': edit_command(); break;
        case 'P': print_command(); break;
        default: internal_error("utility", 112); break;
    }
    return 0;
}

}  // namespace ravo
