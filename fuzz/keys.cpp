// The key reader's replay lines: the fuzzer's bytes as a replay file, read
// key by key with the tutorial commands installed, on a keyboard that
// answers every wait with Enter.
#include <cstdint>
#include <cstdio>

#include "fuzz_support.h"
#include "platform/video.h"
#include "shell/program_state.h"
#include "core/settings.h"
#include "core/debug.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "core/message.h"
#include "tui/tutor.h"

using namespace ravo;

namespace {
constexpr int kKeysRead = 4096;  // more than the replay lines a test input holds
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    msg_open(RAVO_DATA_DIR "/ravo.msg");
    fuzz::enter_scratch_folder("keys");
    fuzz::virtual_clock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    reset_program_state();
    vid_init(0);
    fuzz::open_repeating_keyboard(key::Enter);
    fuzz::quiet_boxes();
    tutor_install();
    FILE* replay = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!replay) return 0;
    key_set_replay_file(replay);
    for (int i = 0; i < kKeysRead && key_replaying(); ++i) getkey();
    key_reset();
    tutor_reset();
    display_close();
    return 0;
}
