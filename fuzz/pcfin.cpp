// The piping component file import: pcf_import of a file of the fuzzer's
// bytes into a fresh small model, through the neutral file it builds, with
// the message file and the component library of the build.
#include <cstdint>

#include "fuzz_support.h"
#include "interchange/pcfin.h"

using namespace ravo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("pcfin");
    fuzz::fix_clock_time();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::import_bytes(data, size, ".pcf", true, [](const char* name) { pcf_import(name); });
    return 0;
}
