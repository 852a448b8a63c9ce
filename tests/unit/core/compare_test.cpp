/*
 * Pins down how four text comparisons differ in their treatment of case, blanks and length. Most
 * cases sit in tables of TwoTexts that are run through one function, with both texts printed on a
 * failure. The keyword error of abbrev_match is seen through a BoxCapture, which collects the
 * message boxes.
 */
#include "core/compare.h"

#include <gtest/gtest.h>

#include <string>

#include "box_capture.h"

namespace ravo {
namespace {

// The order of a and b matters: abbrev_match takes the keyword first, prefix_match takes it
// second.
struct TwoTexts {
    const char* a;
    const char* b;
    bool expected;
};

TEST(AbbrevMatch, AcceptsNonEmptyAbbreviationsOnly) {
    // Blanks around either text are ignored but inner ones count, so "lo" fits "long" and "lo x"
    // does not. An abbreviation may be the whole keyword, never longer.
    const TwoTexts cases[] = {
        {"long", "lo", true},      {"long", "LONG", true},    {"long", "l", true},
        {"long", " lo  ", true},   {"  long", "LoN", true},   {"long", "longer", false},
        {"long", "lx", false},     {"long", "lo x", false},   {"long", "", false},
        {"long", "   ", false},    {"X", "x", true},          {"1", "12", false},
    };
    for (const TwoTexts& c : cases)
        EXPECT_EQ(abbrev_match(c.a, c.b), c.expected) << c.a << " / '" << c.b << "'";
}

TEST(AbbrevMatch, EmptyKeywordIsAnInternalError) {
    test::BoxCapture boxes;
    EXPECT_FALSE(abbrev_match("  ", "x"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Code compare-29, please notify us");
    // Emptied so that the check below sees just the boxes of the second call.
    boxes.clear();
    EXPECT_FALSE(abbrev_match("", ""));  // an empty typed word fails first, quietly
    EXPECT_TRUE(boxes.empty());
}

TEST(PrefixMatch, ComparesTheKeywordUpToItsFirstBlank) {
    // The keyword "e_factor x" counts as "e_factor", and an empty keyword fits any text, unlike in
    // abbrev_match.
    const TwoTexts cases[] = {
        {"CCSF12.5", "CCSF", true}, {"ccsf", "CCSF", true},        {"CCS", "CCSF", false},
        {"e_factor", "e_factor x", true}, {"xCCSF", "CCSF", false}, {"anything", "", true},
    };
    for (const TwoTexts& c : cases)
        EXPECT_EQ(prefix_match(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(SameText, IgnoresCaseAndTrailingBlanksOfShortTexts) {
    // At 33 characters these are just over the limit for ignoring trailing blanks; case is still
    // ignored at that length.
    const std::string long_a(33, 'a');
    const std::string long_A(33, 'A');
    const std::string long_a_blank = long_a + " ";
    const TwoTexts cases[] = {
        {"abc  ", "ABC", true},
        {"abc", "abd", false},
        {" abc", "abc", false},
        {long_a.c_str(), long_A.c_str(), true},
        // Beyond 32 characters every blank counts.
        {long_a_blank.c_str(), long_a.c_str(), false},
    };
    for (const TwoTexts& c : cases)
        EXPECT_EQ(same_text(c.a, c.b), c.expected) << "'" << c.a << "' / '" << c.b << "'";
}

TEST(EqualNocase, CountsEveryCharacter) {
    EXPECT_TRUE(equal_nocase("Tx", "tX"));
    EXPECT_FALSE(equal_nocase("TX ", "TX"));
    EXPECT_FALSE(equal_nocase("T", "TX"));
}

}  // namespace
}  // namespace ravo
