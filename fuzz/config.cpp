// The configuration reader: read_config on a flexaris.cnf of the fuzzer's
// bytes, every line a switch (or the company name).
#include <cstdint>

#include "fuzz_support.h"
#include "tools/switches.h"

using namespace ravo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Switches name files (trace, log, replay).
    fuzz::enter_folder_below_scratch("config");
    return 0;
}

// The files the switches opened are closed as the case ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Case run;
    fuzz::open_messages();
    fuzz::quiet_boxes();
    fuzz::write_bytes("flexaris.cnf", data, size);
    read_config();
    return 0;
}
