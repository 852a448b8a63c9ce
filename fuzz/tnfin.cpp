// The neutral transfer file import: tnf_import of a file of the fuzzer's
// bytes into a fresh small model, with the message file and the component
// library of the build.
#include <cstdint>

#include "fuzz_support.h"
#include "interchange/tnfin.h"

using namespace ravo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("tnfin");
    fuzz::fix_clock_time();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::import_bytes(data, size, ".tnf", true, [](const char* name) { tnf_import(name); });
    return 0;
}
