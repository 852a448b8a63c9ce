// The model database reader: db_open on a file of the fuzzer's bytes. A file
// that is refused must leave the model as it was; one that is taken is then
// used as a model is: listed on the screen, every row labelled, exported as
// a neutral file, saved (its stamps brought up to date) and opened again.
// Nothing of that may report an internal error: a fault in the file must be
// found when it is opened.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/dbio.h"
#include "db/dbm.h"
#include "db/model.h"
#include "fuzz_support.h"
#include "interchange/tnfout.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "tui/paint.h"

using namespace ravo;

namespace {

std::vector<uint8_t> model_bytes() {
    const ModelImage& m = model();
    std::vector<uint8_t> bytes(m.global, m.global + kGlobalRecordSize);
    bytes.insert(bytes.end(), m.screen, m.screen + kScreenRecordSize);
    bytes.insert(bytes.end(), m.graphic, m.graphic + kGraphicSettingsSize);
    for (const auto& block : m.blocks) bytes.insert(bytes.end(), block.get(), block.get() + kBlockSize);
    return bytes;
}

bool internal_error_seen = false;

// Boxes are noted, never waited on.
void watch_boxes() {
    set_box_presenter([](const Box& box) {
        if (box.kind == BoxKind::Internal) internal_error_seen = true;
    });
}

// The ways a model taken from a file is used.
void use_model() {
    vid_init(0);  // which installs the screen's box presenter
    watch_boxes();
    fuzz::open_repeating_keyboard(key::Escape);
    repaint_listing(1, 0);
    std::string label;
    for (int n = 1; n <= rows_allocated(); ++n) row_label(n, label);
    tnf_export();
    display_close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("dbio");
    fuzz::fix_clock_time();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Case run;
    fuzz::open_messages();
    watch_boxes();
    fuzz::virtual_clock();
    fuzz::fresh_model();
    fuzz::write_bytes("fz.dbs", data, size);
    const std::vector<uint8_t> before = model_bytes();
    if (db_open("fz") != 0) {
        if (model_bytes() != before) std::abort();  // a refused file changed the model
        return 0;
    }
    internal_error_seen = false;
    use_model();
    if (internal_error_seen) std::abort();  // the file's fault went unnoticed at opening
    db_save("copy", true);
    if (db_open("copy") != 0) std::abort();  // a model taken from a file saved unreadable
    return 0;
}
