// The Sketchmod file import: ekm_import of a file of the fuzzer's bytes
// into a fresh small model, with the message file of the build.
#include <cstdint>
#include <string>

#include "core/pathname.h"
#include "fuzz_support.h"
#include "interchange/ekmin.h"

using namespace ravo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("ekmin");
    fuzz::fix_clock_time();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Case run;
    fuzz::open_messages();
    fuzz::quiet_boxes();
    fuzz::virtual_clock();
    set_program_directory(std::string(RAVO_DATA_DIR) + "/");
    fuzz::fresh_model();
    fuzz::write_bytes("fz.ekm", data, size);
    ekm_import("fz");
    return 0;
}
