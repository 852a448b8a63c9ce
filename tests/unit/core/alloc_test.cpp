#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fresh_context.h"
#include "core/alloc.h"
#include "core/debug.h"

namespace ravo {
namespace {

namespace fs = std::filesystem;

long address(const void* p) { return static_cast<long>(reinterpret_cast<uintptr_t>(p)); }

// The trace line with its addresses (the numbers after "addr": two for an
// allocation, one for a release) shown as "@" and read into `addresses`.
std::string addresses_masked(const std::string& line, int count, std::vector<long>& addresses) {
    const std::string marker = " addr";
    size_t at = line.find(marker);
    if (at == std::string::npos) return line;
    std::string masked = line.substr(0, at + marker.size());
    at += marker.size();
    for (int i = 0; i < count; ++i) {
        const size_t start = line.find_first_not_of(' ', at);
        const size_t end = line.find_first_not_of("0123456789", start);
        if (start == std::string::npos || end == start) return line;
        addresses.push_back(std::stol(line.substr(start, end - start)));
        masked += " @";
        at = end;
    }
    return masked + line.substr(at);
}

std::string addresses_masked(const std::string& line, int count) {
    std::vector<long> ignored;
    return addresses_masked(line, count, ignored);
}

// The allocation trace written to a trace file of its own.
class AllocTrace : public ::testing::Test {
    FreshContext fresh_context_;

protected:
    void SetUp() override {
        path_ = fs::temp_directory_path() /
                ("ravo-alloc-" + std::to_string(std::random_device{}()) + ".trc");
        ASSERT_TRUE(open_trace_stream(path_.c_str()));
    }
    void TearDown() override {
        close_trace_stream();
        fs::remove(path_);
    }

    std::vector<std::string> trace_lines() {
        std::fflush(trace_stream());
        std::ifstream in(path_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path path_;
};

TEST_F(AllocTrace, MakingAndReleasingWriteOneLineEachNamingModuleAndLine) {
    setdebug("alloc");
    long block_address = 0;
    {
        TracedArray<uint8_t> block = traced_malloc<uint8_t>(10, {"tnfin", 7}, {"tnfin", 1234});
        ASSERT_NE(block, nullptr);
        std::memset(block.get(), 0xAB, 10);
        block_address = address(block.get());
        EXPECT_EQ(trace_lines().size(), 1u);  // the release waits for the owner
    }

    std::vector<std::string> lines = trace_lines();
    ASSERT_EQ(lines.size(), 2u);
    std::vector<long> allocated;
    EXPECT_EQ(addresses_masked(lines[0], 2, allocated),
              "file tnfin         line   7 malloc addr @ @ size    10    10");
    ASSERT_EQ(allocated.size(), 2u);
    EXPECT_LT(allocated[0], block_address);  // the header lies in front of the block
    EXPECT_EQ(allocated[1], block_address + 10);

    std::vector<long> released;
    EXPECT_EQ(addresses_masked(lines[1], 1, released), "file tnfin         line 1234   free addr @    10");
    EXPECT_EQ(released, std::vector<long>{allocated[0]});  // the release names the block it got
}

TEST_F(AllocTrace, ZeroFilledBlocksAreTracedAsCalloc) {
    setdebug("ALLOC");
    TracedArray<uint64_t> block = traced_calloc<uint64_t>(25, {"wh_save", 88}, {"wh_save", 90});
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 25; ++i) ASSERT_EQ(block[i], 0u) << i;
    block.reset();

    std::vector<std::string> lines = trace_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(addresses_masked(lines[0], 2), "file wh_save       line  88 calloc addr @ @ size   200   200");
    EXPECT_EQ(addresses_masked(lines[1], 1), "file wh_save       line  90   free addr @   200");
}

// Without a site the lines name the line that made the block, in its source
// file's stem, or under the module given.
TEST_F(AllocTrace, TheMakingLineIsNamedByDefault) {
    setdebug("alloc");
    const int made_here = __LINE__ + 1;
    TracedArray<char> plain = traced_malloc<char>(3);
    const int named_here = __LINE__ + 1;
    TracedArray<char> named = traced_calloc<char>(5, call_site("wh_check"));
    named.reset();
    plain.reset();

    char line[4][80];
    std::snprintf(line[0], sizeof line[0], "file alloc_test    line %3d malloc addr @ @ size     3     3", made_here);
    std::snprintf(line[1], sizeof line[1], "file wh_check      line %3d calloc addr @ @ size     5     5", named_here);
    std::snprintf(line[2], sizeof line[2], "file wh_check      line %3d   free addr @     5", named_here);
    std::snprintf(line[3], sizeof line[3], "file alloc_test    line %3d   free addr @     3", made_here);
    const std::vector<std::string> lines = trace_lines();
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(addresses_masked(lines[i], i < 2 ? 2 : 1), line[i]) << i;
}

// A table of owned blocks gives its blocks back first, in order, then itself.
TEST_F(AllocTrace, ATableOfBlocksReleasesThemInOrderBeforeItself) {
    setdebug("alloc");
    {
        TracedArray<TracedArray<uint8_t>> table = traced_calloc<TracedArray<uint8_t>>(3, {"ekmin", 1});
        ASSERT_NE(table, nullptr);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(table[i], nullptr) << i;
        table[0] = traced_malloc<uint8_t>(10, {"ekmin", 2});
        table[1] = traced_malloc<uint8_t>(20, {"ekmin", 3});  // table[2] stays empty
    }
    std::vector<std::string> lines = trace_lines();
    ASSERT_EQ(lines.size(), 6u);
    std::vector<long> made, released;
    for (size_t i = 0; i < 3; ++i) addresses_masked(lines[i], 2, made);
    for (size_t i = 3; i < 6; ++i) addresses_masked(lines[i], 1, released);
    EXPECT_EQ(addresses_masked(lines[0], 2),
              "file ekmin         line   1 calloc addr @ @ size    " + std::to_string(3 * sizeof(TracedArray<uint8_t>)) +
                  "    " + std::to_string(3 * sizeof(TracedArray<uint8_t>)));
    EXPECT_EQ(addresses_masked(lines[3], 1), "file ekmin         line   2   free addr @    10");
    EXPECT_EQ(addresses_masked(lines[4], 1), "file ekmin         line   3   free addr @    20");
    EXPECT_EQ(released, (std::vector<long>{made[2], made[4], made[0]}));
}

TEST_F(AllocTrace, AnImpossibleRequestFailsAndIsTraced) {
    setdebug("alloc");
    EXPECT_EQ(traced_calloc<uint32_t>(SIZE_MAX / 2, {"tnfin", 3}), nullptr);  // count x size overflows
    EXPECT_EQ(traced_malloc<uint8_t>(SIZE_MAX, {"tnfin", 4}), nullptr);       // no room for the header
    EXPECT_EQ(trace_lines(), (std::vector<std::string>{
                                 "file tnfin         line   3 calloc addr      0      0 size     0     0",
                                 "file tnfin         line   4 malloc addr      0      0 size " +
                                     std::to_string(SIZE_MAX) + "     0"}));
}

TEST_F(AllocTrace, NothingIsWrittenWithoutTheSwitch) {
    setdebug("allocs");
    TracedArray<uint8_t> block = traced_malloc<uint8_t>(16, {"graphic", 1});
    ASSERT_NE(block, nullptr);
    block.reset();
    EXPECT_TRUE(trace_lines().empty());
}

TEST(AllocNoTraceFile, TheSwitchAloneWritesNowhere) {
    FreshContext context;
    setdebug("alloc");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    TracedArray<uint8_t> block = traced_malloc<uint8_t>(4, {"grafsub", 9});
    const bool made = block != nullptr;
    block.reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(made);
}

}  // namespace
}  // namespace ravo
