#include "api/session.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "core/encode.h"
#include "core/message.h"
#include "core/pathname.h"
#include "core/program.h"
#include "db/dbm.h"
#include "db/libutil.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "platform/dos.h"
#include "tools/switches.h"
#include "tui/console.h"

namespace ravo {
namespace {

bool holds_product_files(const std::filesystem::path& folder) {
    std::error_code ec;
    return std::filesystem::is_regular_file(folder / "ravo.msg", ec);
}

std::vector<uint8_t> bytes_of(const uint8_t* from, size_t size) { return std::vector<uint8_t>(from, from + size); }

}  // namespace

std::string library_data_folder() {
    const std::filesystem::path module = dos_module_path();
    if (module.empty()) return {};
    const std::filesystem::path own = module.parent_path();
    const std::filesystem::path beside_library = own / "ravo";
    const std::filesystem::path beside_python_module = own / "../../.." / RAVO_INSTALL_DIR;
    for (const std::filesystem::path& folder : {own, beside_library, beside_python_module})
        if (holds_product_files(folder)) return folder.lexically_normal().string() + "/";
    return own.string() + "/";
}

Session::Session() : scope_(context_) {
    program().number = kProgramNumber;
    set_program_directory(library_data_folder());
    dos_clock_init();
    dos_set_virtual_clock(true);
    vid_init(0);
    set_box_presenter([](const Box&) {});  // collected by the logs instead
    set_box_file("ravo.msg");
    if (msg_open("ravo.msg") == 0) return;
    set_box_file("flexaris.cnf");
    read_config();
    apply_configured_adapter();
    set_box_file("flexaris.lib");
    lib_open();
    set_box_file("");
}

ModelState Session::capture() const {
    const ModelImage& m = model();
    ModelState state;
    state.global = bytes_of(m.global, sizeof m.global);
    state.screen = bytes_of(m.screen, sizeof m.screen);
    state.graphic = bytes_of(m.graphic, sizeof m.graphic);
    state.blocks.reserve(m.blocks.size() * kBlockSize);
    for (const auto& block : m.blocks) state.blocks.insert(state.blocks.end(), block.get(), block.get() + kBlockSize);
    state.model_name = model_name();
    state.units[0] = selected_units(0);
    state.units[1] = selected_units(1);
    state.clock = dos_virtual_advance();
    return state;
}

void Session::install(const ModelState& state) {
    ModelImage& m = model();
    std::memcpy(m.global, state.global.data(), sizeof m.global);
    std::memcpy(m.screen, state.screen.data(), sizeof m.screen);
    std::memcpy(m.graphic, state.graphic.data(), sizeof m.graphic);
    m.blocks.clear();
    for (size_t at = 0; at < state.blocks.size(); at += kBlockSize) {
        m.blocks.push_back(new_block());
        if (!m.blocks.back()) throw std::bad_alloc();
        std::memcpy(m.blocks.back().get(), state.blocks.data() + at, kBlockSize);
    }
    set_model_name(state.model_name);
    select_units(state.units[0], state.units[1]);
    dos_set_virtual_advance(state.clock);
}

}  // namespace ravo
