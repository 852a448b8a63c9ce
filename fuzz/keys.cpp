// The key reader's replay lines: the fuzzer's bytes as a replay file, read
// key by key with the tutorial commands installed, on a keyboard that
// answers every wait with Enter.
#include <cstdint>
#include <cstdio>

#include "fuzz_support.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "tui/tutor.h"

using namespace ravo;

namespace {
constexpr int kKeysRead = 4096;  // more than the replay lines a test input holds
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("keys");
    fuzz::fix_clock_time();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Case run;
    if (size == 0) return 0;
    fuzz::open_messages();
    fuzz::virtual_clock();
    vid_init(0);
    fuzz::open_repeating_keyboard(key::Enter);
    fuzz::quiet_boxes();
    tutor_install();
    FILE* replay = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!replay) return 0;
    key_set_replay_file(replay);
    for (int i = 0; i < kKeysRead && key_replaying(); ++i) getkey();
    display_close();
    return 0;
}
