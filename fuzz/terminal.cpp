// The terminal input decoder: the fuzzer's bytes decoded event by event as
// they would arrive, then with the escape timeout passed, and every mouse
// report applied to the pointer.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/term_keys.h"

using namespace ravo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    PointerState pointer;
    bool complete = false;
    while (!bytes.empty()) {
        TermEvent event;
        const size_t used = term_decode(bytes, complete, event);
        if (used > bytes.size()) std::abort();  // read past the bytes it was given
        if (used == 0) {
            if (complete) std::abort();  // with the timeout passed every byte must go
            complete = true;
            continue;
        }
        if (event.kind == TermEvent::Kind::Mouse) term_pointer_apply(pointer, event);
        bytes.remove_prefix(used);
    }
    return 0;
}
