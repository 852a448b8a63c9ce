#include "core/pathname.h"
#include "platform/context.h"

#include <cstdio>

#include "platform/dos.h"
#include "core/debug.h"
#include "core/report.h"

namespace ravo {
namespace {

constexpr size_t kMaxProgramPath = 100;

struct ProgramDirectory {
    std::string path;
    bool known = false;
};

ProgramDirectory& directory() {
    return context_state<ProgramDirectory>();
}

}  // namespace

void set_program_directory(std::string_view program_path) {
    if (program_path.size() > kMaxProgramPath) internal_error("pathname", 37);
    size_t cut = program_path.find_last_of("/\\");
    directory().path = cut == std::string_view::npos
                           ? std::string()
                           : std::string(program_path.substr(0, cut + 1));
    directory().known = true;
}

bool program_directory_known() { return directory().known; }

const std::string& program_directory() { return directory().path; }

std::string product_file(std::string_view name) {
    std::string result(name);
    if (directory().known && !dos_exists(name)) result = directory().path + result;
    if (debug_on("path"))
        note_box("path=>%s<>%s<>%s<", directory().path.c_str(), std::string(name).c_str(),
                 result.c_str());
    return result;
}

}  // namespace ravo
