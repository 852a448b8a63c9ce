#include "core/message.h"
#include "platform/context.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "values/bytes.h"
#include "platform/dos.h"
#include "core/pathname.h"
#include "core/report.h"

namespace ravo {
namespace {

constexpr char kFallbackText[] = "Null message 00000";
constexpr size_t kFallbackDigits = 5;  // the number goes over the last five characters
constexpr size_t kEntrySize = 4;       // message number, text offset

// Failure codes of loading, shown in the error box. 2 and 5 are memory
// failures; 7 and 8 catch a damaged file whose sizes read correctly.
enum LoadError {
    kReadIndexSize = 1,
    kAllocIndex = 2,
    kReadIndex = 3,
    kReadTextSize = 4,
    kAllocText = 5,
    kReadText = 6,
    kBadTextOffset = 7,  // a text starts outside the text area or runs past its end
    kUnsortedIndex = 8,  // numbers not ascending: the binary search would miss texts
};

struct MessageState {
    unsigned count = 0;          // N, 0 while no file is loaded
    std::vector<uint8_t> index;  // N entries of number and offset
    std::vector<char> text;      // the text area
    char fallback[sizeof kFallbackText] = {};

    MessageState() { std::memcpy(fallback, kFallbackText, sizeof fallback); }
};

MessageState& state() {
    return context_state<MessageState>();
}

uint16_t entry_number(const MessageState& s, unsigned i) { return get_u16(s.index.data(), i * kEntrySize); }
uint16_t entry_offset(const MessageState& s, unsigned i) { return get_u16(s.index.data(), i * kEntrySize + 2); }

bool read_u16(FILE* f, uint16_t& value) {
    uint8_t bytes[2];
    if (std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes) return false;
    value = get_u16(bytes, 0);
    return true;
}

// Reads `size` bytes into a fresh block; false with the code of the failure.
template <typename Byte>
bool read_block(FILE* f, uint16_t size, std::vector<Byte>& block, int alloc_code,
                int read_code, int& code) {
    try {
        block.assign(size, Byte{});
    } catch (const std::bad_alloc&) {
        code = alloc_code;
        return false;
    }
    if (std::fread(block.data(), 1, size, f) != size) {
        code = read_code;
        return false;
    }
    return true;
}

// Every entry must point at a text inside the area, which must end with the
// NUL of its last text, and the numbers must ascend strictly. 0 when sound.
int check_loaded() {
    const MessageState& s = state();
    if (s.count > 0 && (s.text.empty() || s.text.back() != '\0')) return kBadTextOffset;
    for (unsigned i = 0; i < s.count; ++i) {
        if (entry_offset(s, i) >= s.text.size()) return kBadTextOffset;
        if (i > 0 && entry_number(s, i) <= entry_number(s, i - 1)) return kUnsortedIndex;
    }
    return 0;
}

// Reads the index and the texts of an opened message file; 0 or the
// failure code.
int load(FILE* f) {
    MessageState& s = state();
    int code = 0;
    uint16_t index_size = 0;
    if (!read_u16(f, index_size)) return kReadIndexSize;
    if (!read_block(f, index_size, s.index, kAllocIndex, kReadIndex, code)) return code;
    s.count = index_size / kEntrySize;  // whole entries only
    uint16_t text_size = 0;
    if (!read_u16(f, text_size)) return kReadTextSize;
    if (!read_block(f, text_size, s.text, kAllocText, kReadText, code)) return code;
    return check_loaded();
}

void show_load_error(int code) {
    if (code == kAllocIndex || code == kAllocText)
        err_box("Not enough memory, routine message, code %d", code);
    else
        err_box("Error reading message file, code %d", code);
}

}  // namespace

unsigned msg_open(std::string_view name) {
    msg_reset();
    FILE* f = dos_fopen(product_file(name), "rb");
    if (!f) {
        err_box("Can't open message file %s", std::string(name).c_str());
        return 0;
    }
    int code = load(f);
    std::fclose(f);
    if (code != 0) {
        show_load_error(code);
        msg_reset();
    }
    return state().count;
}

const char* msg_text(uint16_t number) {
    MessageState& s = state();
    if (number == 0) return "";
    if (s.count == 0) {
        std::memcpy(s.fallback, kFallbackText, sizeof s.fallback);
        return s.fallback;
    }
    int low = 0;
    int high = static_cast<int>(s.count) - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        uint16_t found = entry_number(s, static_cast<unsigned>(middle));
        if (found < number)
            low = middle + 1;
        else if (found > number)
            high = middle - 1;
        else
            return s.text.data() + entry_offset(s, static_cast<unsigned>(middle));
    }
    note_box("Message not found - %u", static_cast<unsigned>(number));
    char digits[kFallbackDigits + 1];
    std::snprintf(digits, sizeof digits, "%5u", static_cast<unsigned>(number));
    std::memcpy(s.fallback + sizeof s.fallback - 1 - kFallbackDigits, digits, kFallbackDigits);
    return s.fallback;
}

void msg_reset() { state() = MessageState{}; }

}  // namespace ravo
