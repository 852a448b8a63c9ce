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

TEST_F(AllocTrace, EachCallWritesOneLineNamingModuleAndLine) {
    setdebug("alloc");
    auto* block = static_cast<uint8_t*>(traced_malloc(10, "tnfin", 7));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 10);
    traced_free(block, "tnfin", 1234);

    std::vector<std::string> lines = trace_lines();
    ASSERT_EQ(lines.size(), 2u);
    std::vector<long> allocated;
    EXPECT_EQ(addresses_masked(lines[0], 2, allocated),
              "file tnfin         line   7 malloc addr @ @ size    10    10");
    ASSERT_EQ(allocated.size(), 2u);
    EXPECT_LT(allocated[0], address(block));  // the header lies in front of the block
    EXPECT_EQ(allocated[1], address(block) + 10);

    std::vector<long> released;
    EXPECT_EQ(addresses_masked(lines[1], 1, released), "file tnfin         line 1234   free addr @    10");
    EXPECT_EQ(released, std::vector<long>{allocated[0]});  // the release names the block it got
}

TEST_F(AllocTrace, ZeroFilledBlocksAreTracedAsCalloc) {
    setdebug("ALLOC");
    auto* block = static_cast<uint8_t*>(traced_calloc(25, 8, "wh_save", 88));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(block[i], 0) << i;
    traced_free(block, "wh_save", 90);

    std::vector<std::string> lines = trace_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(addresses_masked(lines[0], 2), "file wh_save       line  88 calloc addr @ @ size   200   200");
    EXPECT_EQ(addresses_masked(lines[1], 1), "file wh_save       line  90   free addr @   200");
}

TEST_F(AllocTrace, AnImpossibleRequestFailsAndIsTraced) {
    setdebug("alloc");
    EXPECT_EQ(traced_calloc(SIZE_MAX / 2, 4, "tnfin", 3), nullptr);  // count x size overflows
    traced_free(nullptr, "tnfin", 5);  // nothing to release, nothing traced
    EXPECT_EQ(trace_lines(),
              (std::vector<std::string>{
                  "file tnfin         line   3 calloc addr      0      0 size     0     0"}));
}

TEST_F(AllocTrace, NothingIsWrittenWithoutTheSwitch) {
    setdebug("allocs");
    void* block = traced_malloc(16, "graphic", 1);
    ASSERT_NE(block, nullptr);
    traced_free(block, "graphic", 2);
    EXPECT_TRUE(trace_lines().empty());
}

TEST(AllocNoTraceFile, TheSwitchAloneWritesNowhere) {
    FreshContext context;
    setdebug("alloc");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    void* block = traced_malloc(4, "grafsub", 9);
    traced_free(block, "grafsub", 10);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(block, nullptr);
}

}  // namespace
}  // namespace ravo
