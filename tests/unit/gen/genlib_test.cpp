// The component library generator: the layout of flexaris.lib as built from
// the project's tables, and the tables it refuses.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "values/bytes.h"
#include "db/libutil.h"
#include "scratch.h"

namespace ravo {
namespace {

using test::ScratchDir;

constexpr size_t kIndexSize = 4068;

std::vector<std::vector<std::string>> read_tsv(const std::string& name) {
    std::ifstream in(std::string(RAVO_SOURCE_DIR) + "/data/" + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        rows.push_back(fields);
    }
    return rows;
}

// A value field as the library stores it: blank-padded to 8, then NUL.
std::string padded(const std::string& text) { return text + std::string(8 - text.size(), ' '); }

class GeneratedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        lib = test::read_bytes(std::string(RAVO_DATA_DIR) + "/flexaris.lib");
        ASSERT_GE(lib.size(), kIndexSize);
    }
    const uint8_t* entry(size_t i) const { return lib.data() + 68 + 20 * (i - 1); }
    // The record of entry i, checked to lie inside the file.
    const uint8_t* record(size_t i, size_t length) const {
        size_t offset = get_u32(entry(i), 16);
        EXPECT_LE(offset + length, lib.size());
        return offset + length <= lib.size() ? lib.data() + offset : nullptr;
    }

    std::vector<uint8_t> lib;
};

TEST_F(GeneratedLibrary, HeaderCountsAndEntriesDescribeTheRecords) {
    size_t sizes = 30;  // every nominal size from 1/8 to 36 inch in the table
    size_t materials = read_tsv("materials.tsv").size();
    size_t n = get_u16(lib.data(), 2);
    EXPECT_EQ(n, sizes + materials);
    EXPECT_EQ(get_u16(lib.data(), 8), sizes);       // type 1
    EXPECT_EQ(get_u16(lib.data(), 10), materials);  // type 2
    for (size_t t = 3; t <= 8; ++t) EXPECT_EQ(get_u16(lib.data(), 6 + 2 * t), 0u);
    EXPECT_EQ(get_u32(lib.data(), 4), lib.size());
    EXPECT_EQ(lib.size(), kIndexSize + sizes * 269 + materials * 620);

    // Records follow each other without gaps; sequence numbers count per type.
    size_t offset = kIndexSize;
    unsigned sequence[3] = {};
    for (size_t i = 1; i <= n; ++i) {
        unsigned type = get_u16(entry(i), 0);
        ASSERT_TRUE(type == 1 || type == 2) << i;
        EXPECT_EQ(get_u16(entry(i), 2), ++sequence[type]) << i;
        EXPECT_EQ(get_u32(entry(i), 16), offset) << i;
        offset += type == 1 ? 269 : 620;
    }
}

TEST_F(GeneratedLibrary, PipeRecordsHoldEveryTableLine) {
    // Table lines of a size are consecutive; its record is the next type-1 entry.
    size_t i = 0;
    std::string size;
    int slot = 0;
    const uint8_t* rec = nullptr;
    for (const auto& row : read_tsv("pipe_dimensions.tsv")) {
        if (row[0] != size) {
            size = row[0];
            slot = 0;
            rec = record(++i, 269);
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(get_text(entry(i), 6, 10), size);
            EXPECT_EQ(get_text(rec, 0, 9), padded(row[1])) << size;
        }
        ASSERT_LT(slot, 20) << size;
        EXPECT_EQ(get_text(rec, 9 + 4 * slot, 4), row[2]) << size;
        EXPECT_EQ(get_text(rec, 89 + 9 * slot, 9), padded(row[3])) << size << " " << row[2];
        ++slot;
    }
    EXPECT_EQ(get_text(entry(1), 6, 10), "0.125");
    EXPECT_EQ(get_text(entry(i), 6, 10), "36");
}

TEST_F(GeneratedLibrary, MaterialRecordsHoldCodeNameAndDensity) {
    size_t i = get_u16(lib.data(), 8);  // materials follow the pipe sizes
    for (const auto& row : read_tsv("materials.tsv")) {
        const uint8_t* rec = record(++i, 620);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(get_u16(entry(i), 0), 2u);
        EXPECT_EQ(get_text(entry(i), 6, 10), row[0]);
        EXPECT_EQ(get_text(rec, kLibMaterialName, kLibMaterialNameWidth), row[1]);
        EXPECT_EQ(get_text(rec, kLibMaterialDensity, 9), padded(row[2])) << row[0];
    }
}

int run_genlib(const ScratchDir& dir, std::string& errors) {
    std::string command = std::string(RAVO_DATA_DIR) + "/genlib " + (dir / "out.lib").string() +
                          " " + (dir / "pipes.tsv").string() + " " +
                          (dir / "materials.tsv").string() + " 2>" + (dir / "stderr").string();
    int status = std::system(command.c_str());
    std::vector<uint8_t> err = test::read_bytes(dir / "stderr");
    errors.assign(err.begin(), err.end());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char kPipeHeader[] = "nominal_size\toutside_diameter_in\tschedule\twall_in\n";
const char kMaterialHeader[] = "code\tname\tdensity_lb_per_cuin\tsource\n";

TEST(Genlib, KeysAreSizesWithoutTrailingZeros) {
    ScratchDir dir;
    test::write_text(dir / "pipes.tsv", std::string(kPipeHeader) +
                                            "1.50\t1.900\t40\t0.145\n2.0\t2.375\t40\t0.154\n");
    test::write_text(dir / "materials.tsv", std::string(kMaterialHeader) + "CS\tSteel\t0.2836\tx\n");
    std::string errors;
    ASSERT_EQ(run_genlib(dir, errors), 0) << errors;
    std::vector<uint8_t> lib = test::read_bytes(dir / "out.lib");
    ASSERT_EQ(lib.size(), kIndexSize + 2 * 269 + 620);
    EXPECT_EQ(get_text(lib.data(), 68 + 6, 10), "1.5");
    EXPECT_EQ(get_text(lib.data(), 88 + 6, 10), "2");
    EXPECT_EQ(get_text(lib.data(), 108 + 6, 10), "CS");
}

struct RefusedTable {
    const char* what;
    std::string pipes;      // lines after the header
    std::string materials;  // lines after the header
    const char* error;
};

TEST(Genlib, RefusesMalformedTables) {
    std::string many;
    for (int i = 1; i <= 201; ++i) many += std::to_string(i) + "\t1.0\t40\t0.1\n";
    const RefusedTable cases[] = {
        {"more than 200 entries", many, "", "201 records, the index holds at most 200"},
        {"missing column", "1\t1.315\t40\n", "", "pipes.tsv:2: expected 4 tab-separated"},
        {"diameter not a number", "1\tabc\t40\t0.133\n", "",
         "pipes.tsv:2: outside diameter \"abc\" is not"},
        {"negative wall", "1\t1.315\t40\t-0.1\n", "", "pipes.tsv:2: wall thickness \"-0.1\""},
        {"schedule too long", "1\t1.315\tSTDX\t0.1\n", "", "pipes.tsv:2: schedule \"STDX\""},
        {"schedule twice", "1\t1.315\t40\t0.1\n1\t1.315\t40\t0.2\n", "",
         "pipes.tsv:3: schedule 40 given twice"},
        {"diameter changes", "1\t1.315\t40\t0.1\n1\t1.316\t80\t0.2\n", "",
         "pipes.tsv:3: outside diameter differs from"},
        {"21 schedules", [] {
             std::string s;
             for (int k = 1; k <= 21; ++k) s += "1\t1.315\t" + std::to_string(k) + "\t0.1\n";
             return s;
         }(),
         "", "pipes.tsv:22: more than 20 schedules"},
        {"material code too long", "", "CSTL\tSteel\t0.28\tx\n", "materials.tsv:2: material code"},
        {"material twice", "", "CS\tSteel\t0.28\tx\nCS\tIron\t0.26\tx\n",
         "materials.tsv:3: material code CS given twice"},
        {"density missing", "", "CS\tSteel\t\tx\n", "materials.tsv:2: density \"\""},
    };
    for (const RefusedTable& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        test::write_text(dir / "pipes.tsv", kPipeHeader + c.pipes);
        test::write_text(dir / "materials.tsv", kMaterialHeader + c.materials);
        std::string errors;
        EXPECT_EQ(run_genlib(dir, errors), 1);
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.lib"));
    }
}

TEST(Genlib, RefusesTableWithoutHeader) {
    ScratchDir dir;
    test::write_text(dir / "pipes.tsv", "1\t1.315\t40\t0.133\n");
    test::write_text(dir / "materials.tsv", kMaterialHeader);
    std::string errors;
    EXPECT_EQ(run_genlib(dir, errors), 1);
    EXPECT_NE(errors.find("pipes.tsv:1: expected header"), std::string::npos) << errors;
}

}  // namespace
}  // namespace ravo
