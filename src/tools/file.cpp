#include "tools/file.h"
#include "platform/context.h"

#include <cctype>
#include <cstring>
#include <string>

#include "values/bytes.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/model.h"
#include "graphics/plot.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "core/program.h"
#include "tui/forms.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/get_fnam.h"
#include "tui/keys.h"
#include "core/message.h"
#include "core/report.h"
#include "tui/paint.h"
#include "tui/valids.h"
#include "core/encode.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgSaveName = 11212;
constexpr uint16_t kMsgOverwrite = 11213;
constexpr uint16_t kMsgNameTooLong = 1262;

using NameBuffer = char[kModelNameLength + 1];

std::string trim_right(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The one-key answer after the question on the menu row: true for yes.
// A typed Y or N answers; Enter, Backspace and the cursor keys take the
// shown Y; Escape is no; any other key asks again.
bool ask_overwrite() {
    const char* question = msg_text(kMsgOverwrite);
    scr_clearrow(kMenuRow);
    atsay(kMenuRow, 0, question);
    for (;;) {
        std::string answer = "Y";
        wgotoxy(kMenuRow, static_cast<int>(std::strlen(question)));
        const int key = prompt_get(answer, 1, "@");
        switch (key) {
            case key::Escape: return false;
            case key::Enter:
            case key::Backspace:
            case key::Home:
            case key::Up:
            case key::PgUp:
            case key::Left:
            case key::Right:
            case key::End:
            case key::Down:
            case key::PgDn: return true;
            case key::Typed: {
                const int c = std::toupper(static_cast<unsigned char>(answer[0]));
                if (c == 'Y') return true;
                if (c == 'N') return false;
                break;
            }
            default: break;
        }
    }
}

void save_model() {
    // The field shows the name in the code page; a name the user left as it
    // was is kept as it is (with the characters the code page lacks).
    const std::string proposed = cp437_from_text(model_name());
    std::string name = proposed;
    scr_clearrow(kMenuRow);
    // A name with long folders gets the rest of the row.
    const char* prompt = msg_text(kMsgSaveName);
    const int width = name.size() > kModelNameLength ? kScreenCols - 1 - static_cast<int>(std::strlen(prompt))
                                                     : static_cast<int>(kModelNameLength);
    prompt_field(kMenuRow, 0, prompt, name, width);
    if (form_read(check_model_name) == key::Escape) return;

    const std::string base = name == proposed ? model_name_trimmed() : trim_right(utf8_from_cp437(name));
    if (dos_exists(base + ".dbs") && !ask_overwrite()) return;
    wait_on();
    set_model_name(base);
    db_save(base, true);
}

// Ends the program the way Ctrl-Break does: nothing saved, nothing chained.
void end_program() {
    dos_raise_break();
    dos_check_break();
}

int retrieve_model() {
    std::string name;
    if (get_fnam(name, picker_path_width(), filter_dbs) == key::Escape) return 0;
    const std::string base = typed_model_name(name);
    if (base.empty()) return 0;
    if (!model_name_fits(base)) {
        err_box("%s: %s", msg_text(kMsgNameTooLong), base.c_str());
        return 0;
    }

    wait_on();
    std::string folder_and_base = base;
    const std::string file_base = getnam(folder_and_base);
    const RetrieveResult retrieved = db_retrieve(folder_and_base + ".dbs", base, file_base, true);
    if (retrieved != RetrieveResult::NotOpened) free_drawing_tables();
    switch (retrieved) {
        case RetrieveResult::NotOpened: return 0;  // the error has been shown
        case RetrieveResult::TooManyLines: end_program(); return 1;
        case RetrieveResult::Opened: break;
    }
    repaint_listing(1, 0);
    return 1;
}

}  // namespace

int file_menu(MenuEntry* pulldown) {
    switch (std::toupper(static_cast<unsigned char>(menu_letter(pulldown)))) {
        case 'S': save_model(); return 0;
        case 'R': return retrieve_model();
        default: internal_error("file", 190); return 0;
    }
}

}  // namespace ravo
