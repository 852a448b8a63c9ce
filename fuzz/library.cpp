// The component library reader: lib_open on a flexaris.lib of the fuzzer's
// bytes, then lookups of every type by the keys its index names and by a few
// keys of the real library, and pipe sections completed from its records in
// both unit systems.
#include <cstdint>
#include <string>

#include "values/bytes.h"
#include "db/dbm.h"
#include "db/libutil.h"
#include "db/model.h"
#include "fuzz_support.h"
#include "core/encode.h"

using namespace ravo;

namespace {
constexpr size_t kEntries = 68;
constexpr size_t kEntrySize = 20;
constexpr size_t kKeyAt = 6;
constexpr size_t kKeyWidth = 10;
constexpr int kRecordMax = 620;

// A pipe section of this nominal size and schedule completed in English and
// in SI units.
void complete_section(const std::string& size, const std::string& schedule) {
    for (int units : {kUnitsEnglish, kUnitsSI}) {
        put_u16(model().global, gcr::kUnits, static_cast<uint16_t>(units));
        select_units(units, units);
        uint8_t row[kRowSize] = {};
        PipeSection section(row);
        section.set_nominal_size(size);
        section.set_schedule(schedule);
        lib_pipe_section(section);
    }
}
}  // namespace

// With no program folder known, lib_open reads the flexaris.lib of the
// current one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("library");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Case run;
    fuzz::open_messages();
    fuzz::quiet_boxes();
    fuzz::write_bytes("flexaris.lib", data, size);
    if (lib_open() != 1) return 0;
    uint8_t record[kRecordMax];
    static const char* const kKeys[] = {"4", "1/2", "A106B", "", " "};
    for (int type = 0; type <= kLibRecordTypes + 1; ++type) {
        for (const char* key : kKeys) {
            lib_find(type, key);
            if (type >= 1 && type <= kLibRecordTypes) lib_getr(type, key, record);
        }
        for (size_t e = kEntries; e + kEntrySize <= size && e < kEntries + 8 * kEntrySize;
             e += kEntrySize) {
            const std::string key(reinterpret_cast<const char*>(data) + e + kKeyAt, kKeyWidth);
            lib_find(type, key.c_str());
            if (type >= 1 && type <= kLibRecordTypes) lib_getr(type, key.c_str(), record);
            if (type == kLibPipeType && lib_getr(type, key.c_str(), record)) {
                complete_section(key, "40");
                complete_section(key, std::string(reinterpret_cast<const char*>(record) +
                                                      kLibPipeSchedules, kLibScheduleWidth));
            }
        }
    }
    return 0;
}
