// The piping component file import: pcf_import of a file of the fuzzer's
// bytes into a fresh small model, through the neutral file it builds, with
// the message file and the component library of the build.
#include <cstdint>
#include <string>

#include "core/pathname.h"
#include "db/libutil.h"
#include "fuzz_support.h"
#include "interchange/pcfin.h"

using namespace ravo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("pcfin");
    fuzz::fix_clock_time();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Case run;
    fuzz::open_messages();
    fuzz::quiet_boxes();
    fuzz::virtual_clock();
    set_program_directory(std::string(RAVO_DATA_DIR) + "/");
    if (!lib_open()) std::abort();
    fuzz::fresh_model();
    fuzz::write_bytes("fz.pcf", data, size);
    pcf_import("fz");
    return 0;
}
