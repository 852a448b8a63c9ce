// The message file reader: msg_open on a file of the fuzzer's bytes, then
// the texts of a few numbers.
#include <cstdint>

#include "fuzz_support.h"
#include "core/message.h"

using namespace ravo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("message");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Case run;
    fuzz::quiet_boxes();
    fuzz::write_bytes("fz.msg", data, size);
    if (msg_open("fz.msg") == 0) return 0;
    static constexpr uint16_t kNumbers[] = {0, 1, 2, 100, 1050, 12301, 32767, 65535};
    for (uint16_t number : kNumbers) msg_text(number);
    // The numbers the file's own first entries name.
    for (size_t i = 2; i + 1 < size && i < 42; i += 4)
        msg_text(static_cast<uint16_t>(data[i] | data[i + 1] << 8));
    return 0;
}
