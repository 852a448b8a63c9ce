#include "shell/program_state.h"

#include "core/debug.h"
#include "core/encode.h"
#include "core/message.h"
#include "core/pathname.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/libutil.h"
#include "engine/lines.h"
#include "graphics/graphic.h"
#include "interchange/convert.h"
#include "interchange/interchange.h"
#include "platform/kit.h"
#include "platform/printer.h"
#include "platform/video.h"
#include "tools/config.h"
#include "tools/file.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/forms.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mainmenu.h"
#include "tui/mouse.h"
#include "tui/paint.h"
#include "tui/tutor.h"

namespace ravo {

void reset_program_state() {
    // The graphics screen is left first, while the text screen it returns
    // to still stands; then the kit is back at its start.
    graphics_reset();
    kit_reset();

    video_reset();
    printer_reset();

    reset_debug();
    reset_units();
    msg_reset();
    program_reset();
    clear_program_directory();
    settings_reset();

    model_reset();
    reset_templates();
    lib_reset();

    lines_reset();

    console_reset();
    fkey_reset();
    key_reset();
    mouse_reset();
    forms_reset();
    help_reset();
    menus_reset();
    paint_reset();
    tutor_reset();

    interchange_reset();
    convert_reset();
    config_reset();
    file_reset();
}

}  // namespace ravo
