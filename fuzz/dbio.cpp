// The model database reader: db_open on a file of the fuzzer's bytes. A file
// that is refused must leave the model as it was; one that is taken must
// save (its stamps brought up to date) and open again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/dbio.h"
#include "db/dbm.h"
#include "db/model.h"
#include "fuzz_support.h"
#include "core/settings.h"
#include "core/debug.h"
#include "core/message.h"
#include "core/encode.h"

using namespace ravo;

namespace {

std::vector<uint8_t> model_bytes() {
    const Model& m = model();
    std::vector<uint8_t> bytes(m.global, m.global + kGlobalRecordSize);
    bytes.insert(bytes.end(), m.screen, m.screen + kScreenRecordSize);
    bytes.insert(bytes.end(), m.graphic, m.graphic + kGraphicSettingsSize);
    for (const auto& block : m.blocks) bytes.insert(bytes.end(), block.get(), block.get() + kBlockSize);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    msg_open(RAVO_DATA_DIR "/ravo.msg");
    fuzz::enter_scratch_folder("dbio");
    fuzz::quiet_boxes();
    fuzz::virtual_clock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fresh_model();
    fuzz::write_bytes("fz.dbs", data, size);
    const std::vector<uint8_t> before = model_bytes();
    if (db_open("fz") != 0) {
        if (model_bytes() != before) std::abort();  // a refused file changed the model
        return 0;
    }
    db_save("copy", true);
    if (db_open("copy") != 0) std::abort();  // a model taken from a file saved unreadable
    return 0;
}
