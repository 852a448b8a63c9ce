#include "interchange/interchange.h"
#include "platform/context.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>

#include "core/message.h"
#include "core/program.h"
#include "core/report.h"
#include "db/dbm.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "db/graphic_template.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "graphics/plot.h"
#include "graphics/view.h"
#include "interchange/cadscript.h"
#include "interchange/dxf.h"
#include "interchange/ekmin.h"
#include "interchange/ekmout.h"
#include "interchange/gltf.h"
#include "interchange/pcfin.h"
#include "interchange/pcfout.h"
#include "interchange/tnfin.h"
#include "interchange/tnfout.h"
#include "tui/get_fnam.h"
#include "tui/keys.h"
#include "tui/valids.h"
#include "values/bytes.h"

namespace ravo {

namespace {

constexpr uint16_t kMsgEmptyModel = 14147;

// Internal errors of this module.
constexpr int kErrExportLetter = 40;
constexpr int kErrWorkingTables = 60;
constexpr int kErrImportLetter = 90;

constexpr double kStatusPause = 2.0;

bool has_point_line() {
    const int count = line_count();
    for (int line = 1; line <= count; ++line)
        if (is_point_line(line)) return true;
    return false;
}

std::string base_name() {
    std::string name = get_text(model().global, gcr::kBaseName, 9);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

// The picked name as a model name (cut at the first "." of its file name);
// empty when the user left the picker or nothing remains.
std::string pick_name(const FileFilter& filter) {
    std::string name;
    if (get_fnam(name, picker_path_width(), filter) == key::Escape) return {};
    return typed_model_name(name);
}

}  // namespace

bool ExportFile::open(std::string_view model_name) {
    const size_t end = model_name.find_last_not_of(' ');
    return open_file(std::string(model_name.substr(0, end == std::string_view::npos ? 0 : end + 1)) +
                     std::string(file_extension()));
}

void export_drawing(ExportFile& file, const std::string& path) {
    recount();
    free_drawing_tables();
    if (build_tables() != 0) {
        internal_error("interchange", kErrWorkingTables);
        return;
    }
    const std::string name = base_name();
    // The file is named in UTF-8, as Linux names files; the screen shows
    // the code page's name.
    const bool writing = path.empty() ? file.open(utf8_from_cp437(name)) : file.open_file(path);
    if (enter_graphics() == 0) {
        if (writing) {
            std::string status = std::string(msg_text(file.status_message())) + name;
            status += file.status_extension();
            write_message(1, 0, status);
        }
        // The whole model, whatever zoom the graphic command left.
        graphic_settings().set_zoom_flag(0);
        fit_to_drawn_range();
        draw_pass();
    }
    if (writing) file.close();
    wait_seconds(kStatusPause);
    leave_graphics();
    free_drawing_tables();
}

void export_command(char letter) { export_to(letter, {}); }

void export_to(char letter, const std::string& path) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (letter != 'A' && letter != 'S' && letter != 'N' && letter != 'D' && letter != 'L' && letter != 'P') {
        internal_error("interchange", kErrExportLetter);
        return;
    }
    detect_adapter();
    if (!has_point_line()) {
        note_box("%s", msg_text(kMsgEmptyModel));
        return;
    }
    if (letter == 'N') {
        if (path.empty())
            tnf_export();
        else
            tnf_export_file(path);
    } else if (letter == 'D') {
        path.empty() ? dxf_export() : static_cast<void>(dxf_write(path));
    } else if (letter == 'L') {
        path.empty() ? gltf_export() : static_cast<void>(gltf_write(path));
    } else if (letter == 'P') {
        path.empty() ? pcf_export() : static_cast<void>(pcf_write(path));
    } else {
        export_drawing(letter == 'S' ? static_cast<ExportFile&>(ekm_output()) : cad_script(), path);
    }
}

FILE* open_import_input(const std::string& path, uint16_t cant_open) {
    bool not_regular = false;
    FILE* file = dos_open_regular(path, not_regular);
    if (!file) report_unopened_input(path, cant_open, not_regular);
    return file;
}

void report_unopened_input(const std::string& path, uint16_t cant_open, bool not_regular) {
    if (not_regular)
        err_box("%s %s: %s", msg_text(cant_open), path.c_str(), msg_text(kMsgNotRegularFile));
    else
        err_box("%s %s", msg_text(cant_open), path.c_str());
}

bool import_command(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (letter != 'S' && letter != 'N' && letter != 'P') {
        internal_error("interchange", kErrImportLetter);
        return false;
    }
    const std::string name = pick_name(letter == 'S' ? filter_ekm : letter == 'N' ? filter_tnf : filter_pcf);
    if (name.empty()) return false;
    if (letter == 'S') return ekm_import(name);
    if (letter == 'N') return tnf_import(name);
    return pcf_import(name);
}

}  // namespace ravo
