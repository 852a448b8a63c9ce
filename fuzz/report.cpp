// The report viewer's reader: Utility, Edit on a report file of the
// fuzzer's bytes, picked from the list and paged to its end and sideways
// before Escape leaves the viewer. The viewer may neither crash nor show
// anything but its own rows.
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "tools/utility.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "tui/mainmenu.h"

using namespace ravo;

namespace {

// The Utility pulldown with its Edit item current.
MenuEntry* edit_entry() {
    MenuEntry* bar = main_menu_table();
    for (int i = 1; i <= bar[0].width; ++i) {
        if (bar[i].hot != 'U') continue;
        MenuEntry* pulldown = bar[i].submenu;
        for (int j = 1; j <= pulldown[0].width; ++j)
            if (pulldown[j].hot == 'E') pulldown[0].position = static_cast<int16_t>(j);
        return pulldown;
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("report");
    fuzz::fix_clock_time();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Case run;
    fuzz::open_messages();
    fuzz::virtual_clock();
    fuzz::write_bytes("fz.rpt", data, size);
    vid_init(0);
    fuzz::open_repeating_keyboard(key::Escape);
    fuzz::quiet_boxes();
    // Enter picks the one report; the viewer then goes to the last page,
    // sideways, back up and down; the keyboard's Escape leaves.
    for (int code : {key::Enter, key::End, key::Right, key::Right, key::Right, key::PgUp, key::Down})
        key_push(code);
    utility_menu(edit_entry());
    display_close();
    return 0;
}
