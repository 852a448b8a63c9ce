// The Sketchmod file import: ekm_import of a file of the fuzzer's bytes
// into a fresh small model, with the message file of the build.
#include <cstdint>

#include "fuzz_support.h"
#include "interchange/ekmin.h"

using namespace ravo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("ekmin");
    fuzz::fix_clock_time();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::import_bytes(data, size, ".ekm", false, [](const char* name) { ekm_import(name); });
    return 0;
}
