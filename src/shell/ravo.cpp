#include "shell/ravo.h"

#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "shell/pathname.h"

namespace ravo {
namespace {

void print_usage() {
    std::printf(
        "usage: ravo [--help] [--version] [model] [-switch ...]\n"
        "  model     the model database to load, without its .dbs extension\n"
        "  -switch   a configuration switch, exactly as a line of flexaris.cnf\n");
}

}  // namespace

int ravo_main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            print_usage();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("ravo (Flexaris) 4.40\n");
            return 0;
        }
    }
    set_program_directory(dos_program_path());
    return 0;
}

}  // namespace ravo
