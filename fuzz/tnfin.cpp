// The neutral transfer file import: tnf_import of a file of the fuzzer's
// bytes into a fresh small model, with the message file and the component
// library of the build.
#include <cstdint>
#include <string>

#include "db/dbio.h"
#include "db/dbm.h"
#include "db/libutil.h"
#include "db/model.h"
#include "fuzz_support.h"
#include "interchange/interchange.h"
#include "interchange/tnfin.h"
#include "core/settings.h"
#include "core/debug.h"
#include "core/pathname.h"
#include "core/message.h"
#include "core/encode.h"

using namespace ravo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    msg_open(RAVO_DATA_DIR "/ravo.msg");
    set_program_directory(std::string(RAVO_DATA_DIR) + "/");
    fuzz::enter_scratch_folder("tnfin");
    fuzz::quiet_boxes();
    fuzz::virtual_clock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    interchange_reset();
    lib_reset();
    lib_open();
    fuzz::fresh_model();
    fuzz::write_bytes("fz.tnf", data, size);
    tnf_import("fz");
    return 0;
}
