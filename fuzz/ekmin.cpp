// The Sketchmod file import: ekm_import of a file of the fuzzer's bytes
// into a fresh small model, with the message file of the build.
#include <cstdint>
#include <string>

#include "core/debug.h"
#include "core/encode.h"
#include "core/message.h"
#include "core/pathname.h"
#include "core/settings.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/model.h"
#include "fuzz_support.h"
#include "interchange/ekmin.h"
#include "interchange/interchange.h"

using namespace ravo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    msg_open(RAVO_DATA_DIR "/ravo.msg");
    set_program_directory(std::string(RAVO_DATA_DIR) + "/");
    fuzz::enter_scratch_folder("ekmin");
    fuzz::quiet_boxes();
    fuzz::virtual_clock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    interchange_reset();
    fuzz::fresh_model();
    fuzz::write_bytes("fz.ekm", data, size);
    ekm_import("fz");
    return 0;
}
