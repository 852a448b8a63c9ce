// The component library reader: look-ups in the generated flexaris.lib,
// damaged libraries, and completing a pipe section from the pipe table.

#include "fresh_context.h"
#include "db/libutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "box_capture.h"
#include "values/bytes.h"
#include "db/model.h"
#include "scratch.h"
#include "core/debug.h"
#include "core/pathname.h"
#include "core/message.h"
#include "core/encode.h"

namespace ravo {
namespace {

using test::BoxCapture;
using test::ScratchDir;

class Library : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    void SetUp() override {
        ASSERT_GT(msg_open(std::string(RAVO_DATA_DIR) + "/ravo.msg"), 0u);
        boxes.clear();
    }
    void use_generated() { set_program_directory(std::string(RAVO_DATA_DIR) + "/"); }
    void use_scratch(const std::vector<uint8_t>& library) {
        test::write_bytes(dir / "flexaris.lib", library);
        set_program_directory((dir / "ravo").string());
    }

    ScratchDir dir;
    BoxCapture boxes;
};

TEST_F(Library, GeneratedLibraryFindsSizesAndMaterials) {
    use_generated();
    ASSERT_EQ(lib_open(), 1);
    EXPECT_TRUE(lib_is_open());
    EXPECT_EQ(lib_find(kLibPipeType, "0.125"), 1);
    EXPECT_GT(lib_find(kLibPipeType, "6"), 1);
    EXPECT_EQ(lib_find(kLibPipeType, "6  "), lib_find(kLibPipeType, "6"));
    EXPECT_EQ(lib_find(kLibPipeType, "7"), 0);
    EXPECT_EQ(lib_find(kLibMaterialType, "6"), 0);  // the type counts
    EXPECT_EQ(lib_find(kLibPipeType, "CS"), 0);
    EXPECT_EQ(lib_find(kLibMaterialType, "cs"), lib_find(kLibMaterialType, "CS"));

    uint8_t pipe[kLibPipeLength];
    ASSERT_EQ(lib_getr(kLibPipeType, "36", pipe), 1);
    EXPECT_EQ(get_text(pipe, kLibPipeDiameter, kLibTextWidth), "36.000  ");
    ASSERT_EQ(lib_getr(kLibPipeType, "0.125", pipe), 1);
    EXPECT_EQ(get_text(pipe, kLibPipeDiameter, kLibTextWidth), "0.405   ");

    struct Density {
        const char* code;
        double value;
    };
    for (Density d : {Density{"CS", 0.2836}, Density{"ss", 0.2890}, Density{"PVC", 0.0506}}) {
        uint8_t material[kLibMaterialLength];
        ASSERT_EQ(lib_getr(kLibMaterialType, d.code, material), 1) << d.code;
        uint16_t error = 1;
        std::string text = get_text(material, kLibMaterialDensity, kLibTextWidth);
        EXPECT_DOUBLE_EQ(chtore(text.c_str(), error), d.value) << d.code;
        EXPECT_EQ(error, 0u);
    }
    EXPECT_TRUE(boxes.empty());

    lib_close();
    EXPECT_FALSE(lib_is_open());
    EXPECT_EQ(lib_getr(kLibPipeType, "6", pipe), 0);
    EXPECT_EQ(lib_find(kLibPipeType, "6"), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Library, DebugSwitchTracesLookups) {
    use_generated();
    ASSERT_EQ(lib_open(), 1);
    setdebug("lib_getr");
    uint8_t pipe[kLibPipeLength];
    ASSERT_EQ(lib_getr(kLibPipeType, "0.25", pipe), 1);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"lib_getr type 1 key 0.25<<",
                                                       "lib_getr no 2 seek 4337 length 269"}));
    boxes.clear();
    EXPECT_EQ(lib_getr(kLibPipeType, "99", pipe), 0);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"lib_getr type 1 key 99<<"});
}

TEST_F(Library, TypeOutsideOneToEightIsInternalError) {
    use_generated();
    ASSERT_EQ(lib_open(), 1);
    uint8_t buffer[kLibMaterialLength];
    for (int type : {0, 9}) {
        boxes.clear();
        EXPECT_EQ(lib_getr(type, "6", buffer), 0);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Code libutil-229, please notify us"});
    }
}

// A library image: the index with the given entries, then `records`.
struct Entry {
    int type;
    std::string key;
    uint32_t offset;
};

std::vector<uint8_t> library(const std::vector<Entry>& entries, unsigned count,
                             const std::vector<uint8_t>& records = {}) {
    std::vector<uint8_t> image(4068);
    put_u16(image.data(), 2, count);
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* e = image.data() + 68 + 20 * i;
        put_u16(e, 0, static_cast<unsigned>(entries[i].type));
        put_text(e, 6, 10, entries[i].key);
        put_u32(e, 16, entries[i].offset);
    }
    image.insert(image.end(), records.begin(), records.end());
    return image;
}

TEST_F(Library, MissingOrDamagedIndexIsRefused) {
    set_program_directory((dir / "ravo").string());
    EXPECT_EQ(lib_open(), 0);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{msg_text(1120)});

    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<uint8_t> short_index = library({}, 0);
    short_index.resize(4067);
    const Case cases[] = {
        {"empty file", {}},
        {"index one byte short", short_index},
        {"201 entries", library({}, 201)},
        {"entry count 65535", library({}, 65535)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        use_scratch(c.image);
        EXPECT_EQ(lib_open(), 0);
        EXPECT_FALSE(lib_is_open());
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{msg_text(1121)});
        uint8_t buffer[kLibPipeLength];
        EXPECT_EQ(lib_getr(kLibPipeType, "1", buffer), 0);
    }
}

TEST_F(Library, RecordsOutsideTheFileAreInternalErrors) {
    // "1" is complete, "2" is cut short by the end of the file, "3" lies past
    // it, "4" at an offset no file reaches.
    std::vector<uint8_t> records(kLibPipeLength + 100, 'x');
    use_scratch(library({{1, "1", 4068},
                         {1, "2", 4068 + kLibPipeLength},
                         {1, "3", 4068 + 2 * kLibPipeLength + 500},
                         {1, "4", 0xFFFFFFFFu}},
                        4, records));
    ASSERT_EQ(lib_open(), 1);
    EXPECT_TRUE(boxes.empty());
    uint8_t buffer[kLibPipeLength];
    EXPECT_EQ(lib_getr(kLibPipeType, "1", buffer), 1);
    EXPECT_EQ(buffer[kLibPipeLength - 1], 'x');
    for (const char* key : {"2", "3", "4"}) {
        SCOPED_TRACE(key);
        boxes.clear();
        EXPECT_EQ(lib_getr(kLibPipeType, key, buffer), 0);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Code libutil-237, please notify us"});
    }
}

TEST_F(Library, FirstEntryOfTypeAndKeyWins) {
    std::vector<uint8_t> records(kLibPipeLength, 'a');
    records.resize(2 * kLibPipeLength, 'b');
    // Entries beyond the count are not part of the index.
    use_scratch(library({{2, "6", 4068 + kLibPipeLength},
                         {1, "6", 4068},
                         {1, "6", 4068 + kLibPipeLength},
                         {1, "8", 4068}},
                        3, records));
    ASSERT_EQ(lib_open(), 1);
    EXPECT_EQ(lib_find(kLibPipeType, "6"), 2);
    EXPECT_EQ(lib_find(kLibPipeType, "8"), 0);
    uint8_t buffer[kLibPipeLength];
    ASSERT_EQ(lib_getr(kLibPipeType, "6", buffer), 1);
    EXPECT_EQ(buffer[0], 'a');
}

// A pipe section row as the TNF importer leaves it before completion.
std::vector<uint8_t> pipe_row(const char* size, const char* schedule) {
    std::vector<uint8_t> row(kRowSize);
    row[0] = 43;
    row[2] = 0x02;  // from the library
    put_text(row.data(), 8, 4, "P1");
    put_text_padded(row.data(), 12, 9, size);
    put_text_padded(row.data(), 21, 4, schedule);
    put_text_padded(row.data(), 25, 9, "old od");
    put_text_padded(row.data(), 34, 9, "old wall");
    return row;
}

struct CompletionCase {
    const char* what;
    uint16_t units;
    const char* size;
    const char* schedule;
    const char* diameter;  // texts at 25 and 34 afterwards
    const char* wall;
    bool from_library;
};

TEST_F(Library, CompletesPipeSectionsFromPipeTable) {
    use_generated();
    ASSERT_EQ(lib_open(), 1);
    const CompletionCase cases[] = {
        {"English", kUnitsEnglish, "6", "40", "6.625   ", "0.280   ", true},
        {"schedule in other case", kUnitsEnglish, "6", "xxs", "6.625   ", "0.864   ", true},
        {"smallest size", kUnitsEnglish, "0.125", "80", "0.405   ", "0.095   ", true},
        {"schedule not in record", kUnitsEnglish, "36", "160", "36.000  ", "old wall", true},
        {"size not in library", kUnitsEnglish, "7", "40", "        ", "old wall", true},
        {"SI converts to mm", kUnitsSI, "6", "40", "168.275 ", "7.112   ", true},
        {"SI size not in library", kUnitsSI, "7", "40", "0.000   ", "old wall", true},
        {"blank schedule", kUnitsEnglish, "6", "", "old od  ", "old wall", false},
    };
    for (const CompletionCase& c : cases) {
        SCOPED_TRACE(c.what);
        put_u16(model().global, 310, c.units);
        select_units(c.units, c.units);
        std::vector<uint8_t> row = pipe_row(c.size, c.schedule);
        std::vector<uint8_t> before = row;
        lib_pipe_section(PipeSection(row.data()));
        EXPECT_EQ(get_text(row.data(), 25, 9), c.diameter);
        EXPECT_EQ(get_text(row.data(), 34, 9), c.wall);
        EXPECT_EQ((row[2] & 0x02) != 0, c.from_library);
        // Nothing but the two values and the flag changes.
        for (size_t k = 0; k < row.size(); ++k) {
            if (k == 2 || (k >= 25 && k < 43)) continue;
            EXPECT_EQ(row[k], before[k]) << k;
        }
    }
    put_u16(model().global, 310, 0);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace ravo
