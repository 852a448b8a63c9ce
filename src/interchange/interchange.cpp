#include "interchange/interchange.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "db/dbm.h"
#include "interchange/tnfin.h"
#include "interchange/tnfout.h"
#include "core/program.h"
#include "tui/get_fnam.h"
#include "tui/keys.h"
#include "core/message.h"
#include "core/report.h"
#include "tui/valids.h"

namespace ravo {

namespace {

constexpr uint16_t kMsgEmptyModel = 14147;
constexpr uint16_t kMsgNotYet = 12305;  // a command still to come

struct InterchangeState {
    std::function<void()> release_drawing;
};

InterchangeState& state() {
    static InterchangeState s;
    return s;
}

bool has_point_line() {
    const int count = line_count();
    for (int line = 1; line <= count; ++line)
        if (is_point_line(line)) return true;
    return false;
}

void not_available_yet() { note_box("%s", msg_text(kMsgNotYet)); }

// The picked name cut at its first "." and without trailing blanks; empty
// when the user left the picker or nothing remains.
std::string pick_name() {
    char name[kModelNameLength + 1];
    std::memset(name, ' ', kModelNameLength);
    name[kModelNameLength] = '\0';
    if (get_fnam(name, filter_tnf) == key::Escape) return {};
    if (char* point = std::strchr(name, '.')) *point = '\0';
    std::string base(name);
    size_t end = base.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : base.substr(0, end + 1);
}

}  // namespace

void export_command(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (letter != 'A' && letter != 'S' && letter != 'N') {
        internal_error("interchange", 40);
        return;
    }
    if (!has_point_line()) {
        note_box("%s", msg_text(kMsgEmptyModel));
        return;
    }
    if (letter == 'N') {
        tnf_export();
        return;
    }
    not_available_yet();
}

void import_command(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (letter == 'S') {
        not_available_yet();
        return;
    }
    if (letter != 'N') {
        internal_error("interchange", 90);
        return;
    }
    const std::string name = pick_name();
    if (name.empty()) return;
    tnf_import(name);
}

void set_drawing_release(std::function<void()> release) {
    state().release_drawing = std::move(release);
}

void release_drawing() {
    if (state().release_drawing) state().release_drawing();
}

void interchange_reset() { state() = InterchangeState{}; }

}  // namespace ravo
