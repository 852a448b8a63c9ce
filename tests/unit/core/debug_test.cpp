#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fresh_context.h"
#include "box_capture.h"
#include "core/debug.h"

namespace ravo {
namespace {

class DebugSwitches : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    test::BoxCapture boxes_;
};

TEST_F(DebugSwitches, NamesMatchIgnoringCaseButOtherwiseExactly) {
    setdebug("TnfPass2");
    struct Case {
        const char* asked;
        bool on;
    };
    const Case cases[] = {
        {"tnfpass2", true}, {"TNFPASS2", true}, {"TnfPass2", true}, {"tnfpass", false},
        {"tnfpass22", false}, {"tnfpass2 ", false}, {"tnfpass1", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(debug_on(c.asked), c.on) << '"' << c.asked << '"';
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(DebugSwitches, TwentyFourNamesAreKeptAndTheTwentyFifthIsIgnored) {
    for (int i = 0; i < kMaxDebugSwitches; ++i) setdebug("name" + std::to_string(i));
    setdebug("alloc");
    for (int i = 0; i < kMaxDebugSwitches; ++i)
        EXPECT_TRUE(debug_on("NAME" + std::to_string(i))) << i;
    EXPECT_FALSE(debug_on("alloc"));
}

TEST_F(DebugSwitches, SetdebugListsTheWholeTableOnEveryCallOnceItIsSet) {
    setdebug("path");
    EXPECT_TRUE(boxes_.empty());
    setdebug("SetDebug");
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{" no_debug = 2", " debug 0 = path",
                                                        " debug 1 = SetDebug"}));
    for (const Box& b : boxes_.boxes) EXPECT_EQ(b.kind, BoxKind::Note);
    boxes_.clear();
    setdebug("%s%n");  // a name is shown as a value, never as a format
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{" no_debug = 3", " debug 0 = path",
                                                        " debug 1 = SetDebug",
                                                        " debug 2 = %s%n"}));
}

TEST_F(DebugSwitches, AFullTableIsStillListed) {
    setdebug("setdebug");
    for (int i = 1; i < kMaxDebugSwitches; ++i) setdebug(std::string("n").append(std::to_string(i)));
    boxes_.clear();
    setdebug("ignored");
    ASSERT_EQ(boxes_.boxes.size(), 1u + kMaxDebugSwitches);
    EXPECT_EQ(boxes_.texts().front(), " no_debug = 24");
    EXPECT_EQ(boxes_.texts().back(), " debug 23 = n23");
}

TEST_F(DebugSwitches, ALongNameKeepsItsFirstElevenCharacters) {
    setdebug("setdebug");
    boxes_.clear();
    setdebug("accessdate_and_more");
    EXPECT_EQ(boxes_.texts().back(), " debug 1 = accessdate_");
    EXPECT_TRUE(debug_on("ACCESSDATE_"));
    EXPECT_FALSE(debug_on("accessdate_and_more"));
    EXPECT_FALSE(debug_on("accessdate"));
}

TEST_F(DebugSwitches, EachContextHasATableOfItsOwn) {
    setdebug("alloc");
    {
        FreshContext another;
        EXPECT_FALSE(debug_on("alloc"));
        EXPECT_EQ(trace_stream(), nullptr);
        setdebug("tnfpass2");
    }
    EXPECT_TRUE(debug_on("alloc"));
    EXPECT_FALSE(debug_on("tnfpass2"));
}

}  // namespace
}  // namespace ravo
