// The help file reader. The fuzzer's bytes are a two-byte length n (low byte
// first), a topic index of n bytes and then the help text; each of the first
// names in the index is looked up and its help window shown.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tui/console.h"
#include "tui/help.h"
#include "tui/keys.h"

using namespace ravo;

namespace {
constexpr size_t kTopicsTried = 8;

// The names of the index's first records: the bytes before each NUL, from
// the previous line end on.
std::vector<std::string> index_names(const std::string& index) {
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t i = 0; i < index.size() && names.size() < kTopicsTried; ++i) {
        if (index[i] == '\n') start = i + 1;
        if (index[i] == '\0') {
            names.push_back(index.substr(start, i - start));
            start = i + 1;
        }
    }
    return names;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("help");
    fuzz::fix_clock_time();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Case run;
    if (size < 2) return 0;
    size_t n = static_cast<size_t>(data[0] | data[1] << 8);
    if (n > size - 2) n = size - 2;
    const std::string index(reinterpret_cast<const char*>(data) + 2, n);
    fuzz::write_bytes("fz.ndx", data + 2, n);
    fuzz::write_bytes("fz.hlp", data + 2 + n, size - 2 - n);

    fuzz::open_messages();
    fuzz::virtual_clock();
    vid_init(0);
    fuzz::open_repeating_keyboard(key::Escape);
    fuzz::quiet_boxes();
    if (help_open("fz.hlp", "fz.ndx") == 0) {
        for (const std::string& name : index_names(index)) {
            help_find(name.c_str());
            help_topic(name.c_str());
            help_show();
        }
        help_topic(nullptr);
    }
    display_close();
    return 0;
}
