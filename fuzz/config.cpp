// The configuration reader: read_config on a flexaris.cnf of the fuzzer's
// bytes, every line a switch (or the company name).
#include <cstdint>

#include "db/dbio.h"
#include "shell/program_state.h"
#include "fuzz_support.h"
#include "core/settings.h"
#include "shell/switches.h"
#include "core/debug.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "core/message.h"
#include "core/encode.h"

using namespace ravo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    msg_open(RAVO_DATA_DIR "/ravo.msg");
    // Switches name files (trace, log, replay).
    fuzz::enter_folder_below_scratch("config");
    fuzz::quiet_boxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_program_state();
    fuzz::write_bytes("flexaris.cnf", data, size);
    read_config();
    key_reset();
    reset_debug();
    return 0;
}
