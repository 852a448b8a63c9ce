#include "db/libutil.h"
#include "platform/context.h"

#include <cstdio>
#include <string>

#include "values/bytes.h"
#include "db/model.h"
#include "platform/dos.h"
#include "core/debug.h"
#include "core/pathname.h"
#include "core/message.h"
#include "core/report.h"
#include "core/compare.h"
#include "core/encode.h"

namespace ravo {
namespace {

constexpr char kLibraryName[] = "flexaris.lib";
constexpr uint16_t kMsgCannotOpen = 1120;
constexpr uint16_t kMsgBadIndex = 1121;

// Index layout: header, then 20-byte entries from offset 68.
constexpr int kIndexSize = 4068;
constexpr int kIndexOpenFlag = 0;
constexpr int kIndexCount = 2;
constexpr int kIndexEntries = 68;
constexpr int kEntrySize = 20;
constexpr int kMaxEntries = (kIndexSize - kIndexEntries) / kEntrySize;  // 200
constexpr int kEntryType = 0;
constexpr int kEntryKey = 6;
constexpr int kEntryKeyWidth = 10;
constexpr int kEntryOffset = 16;

// Record length of each type 1 ... 8.
constexpr int kRecordLength[kLibRecordTypes] = {269, 620, 320, 320, 426, 426, 135, 404};

constexpr int kSectionLengthUnit = 1;  // unit table entry of diameters and walls

struct LibraryState {
    FILE* file = nullptr;
    bool open = false;
    uint8_t index[kIndexSize] = {};

    ~LibraryState() {
        if (file) std::fclose(file);
    }
};

LibraryState& state() {
    return context_state<LibraryState>();
}

const uint8_t* entry(int i) { return state().index + kIndexEntries + kEntrySize * (i - 1); }

int entry_count() { return get_u16(state().index, kIndexCount); }

// Reads the whole index; false when the file is short or claims more entries
// than the index holds (reading them would run past it).
bool read_index(FILE* f) {
    LibraryState& s = state();
    if (std::fread(s.index, 1, kIndexSize, f) != kIndexSize) return false;
    return entry_count() <= kMaxEntries;
}

bool is_blank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// A length from the library (inches) as the model stores it: the text as it
// stands in English units, converted to the section length unit otherwise.
std::string model_length(const std::string& inches, bool english) {
    if (english) return inches;
    uint16_t error = 0;
    double value = chtoinch(inches.c_str(), error) * unit_factor(kSectionLengthUnit);
    char text[kValueWidth];
    format_real(text, value, kValueWidth - 1, 3);
    return text;
}

}  // namespace

int lib_open() {
    lib_close();
    FILE* f = dos_fopen(product_file(kLibraryName), "rb");
    if (!f) {
        err_box("%s", msg_text(kMsgCannotOpen));
        return 0;
    }
    if (!read_index(f)) {
        err_box("%s", msg_text(kMsgBadIndex));
        std::fclose(f);
        lib_reset();
        return 0;
    }
    LibraryState& s = state();
    s.file = f;
    s.open = true;
    put_u16(s.index, kIndexOpenFlag, 1);
    return 1;
}

void lib_close() {
    LibraryState& s = state();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.open = false;
}

bool lib_is_open() { return state().open; }

int lib_find(int type, const char* key) {
    if (!state().open) return 0;
    int count = entry_count();
    for (int i = 1; i <= count; ++i) {
        if (get_u16(entry(i), kEntryType) != type) continue;
        if (same_text(get_text(entry(i), kEntryKey, kEntryKeyWidth).c_str(), key)) return i;
    }
    return 0;
}

int lib_getr(int type, const char* key, uint8_t* buffer) {
    LibraryState& s = state();
    if (!s.open) return 0;
    if (type < 1 || type > kLibRecordTypes) {
        internal_error("libutil", 229);
        return 0;
    }
    int length = kRecordLength[type - 1];
    if (debug_on("lib_getr")) note_box("lib_getr type %d key %s<<", type, key);
    int i = lib_find(type, key);
    if (i == 0) return 0;
    long offset = static_cast<long>(get_u32(entry(i), kEntryOffset));
    if (debug_on("lib_getr"))
        note_box("lib_getr no %d seek %ld length %d", i, offset, length);
    if (std::fseek(s.file, offset, SEEK_SET) != 0 ||
        std::fread(buffer, 1, static_cast<size_t>(length), s.file) !=
            static_cast<size_t>(length)) {
        internal_error("libutil", 237);
        return 0;
    }
    return 1;
}

void lib_pipe_section(PipeSection section) {
    std::string schedule = section.schedule();
    if (is_blank(schedule)) {
        section.set_flags(section.flags() & ~kPipeSectionFromLibrary);
        return;
    }
    bool english = get_u16(model().global, gcr::kUnits) == kUnitsEnglish;
    uint8_t record[kLibPipeLength];
    if (!lib_getr(kLibPipeType, section.nominal_size().c_str(), record)) {
        section.set_outside_diameter(model_length(english ? "" : "0", english));
        return;
    }
    section.set_outside_diameter(
        model_length(get_text(record, kLibPipeDiameter, kLibTextWidth), english));
    for (int k = 0; k < kLibPipeSlots; ++k) {
        std::string name =
            get_text(record, kLibPipeSchedules + kLibScheduleWidth * k, kLibScheduleWidth);
        if (!same_text(name.c_str(), schedule.c_str())) continue;
        section.set_wall_thickness(model_length(
            get_text(record, kLibPipeWalls + kLibTextWidth * k, kLibTextWidth), english));
        return;
    }
}

void lib_reset() {
    lib_close();
    state() = LibraryState{};
}

}  // namespace ravo
