// Neutral file records: the written layout, the splitting of a read line,
// keywords, free texts and the reading of lines from a file.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "interchange/tnf.h"

namespace ravo {
namespace {

TEST(TnfFormat, WritesKeywordColumnFieldsAndDropsBlankFieldsAtTheEnd) {
    struct Case {
        const char* keyword;
        std::vector<std::string> fields;
        const char* expected;
    };
    const Case cases[] = {
        // The TO record of the layout's example: blanks between fields become
        // "*", blank fields at the end are not written.
        {"TO", {"20   ", "10.0    ", "        ", "", "", "P1 ", "   ", ""},
         "TO        20  10.0  *  *  *  P1"},
        {"FROM", {"10", "0", "0", "0"}, "FROM      10  0  0  0"},
        {"TITLE", {""}, "TITLE"},
        {"HANGER", {"30   ", "    "}, "HANGER    30"},
        {"ALLOWABLE", {}, "ALLOWABLE"},
        // Leading blanks of a text stay; a keyword of ten or more characters
        // fills the column and the first field follows it directly.
        {"COMMENT", {"   indented"}, "COMMENT      indented"},
        {"007COMMENT", {"15", "", "2"}, "007COMMENT15  *  2"},
        {"KEYWORDTOOLONG", {"x"}, "KEYWORDTOOx"},
        {"LIMITSTOP", {"40", "", "1.0", "", "", "", "0 1 0"},
         "LIMITSTOP 40  *  1.0  *  *  *  0 1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(tnf_format(c.keyword, c.fields), c.expected);
    }
}

TEST(TnfFormat, WritesAtMostThirtyFields) {
    std::vector<std::string> fields(31, "v");
    std::string line = tnf_format("ANCHOR", fields);
    std::string expected = "ANCHOR    ";
    for (int i = 0; i < 30; ++i) expected += i == 29 ? "v" : "v  ";
    EXPECT_EQ(line, expected);
}

struct SplitCase {
    const char* line;
    std::vector<TnfField> defaults;
    std::vector<std::string> expected;
};

TEST(TnfSplit, FillsFieldsFromTokensAndKeepsDefaultsWithoutOne) {
    const SplitCase cases[] = {
        // A missing trailing field keeps its default, "*" blanks it.
        {"SIF 10", {tnf_field(5), tnf_field(8, "1.00"), tnf_field(8, "1.00")},
         {"10   ", "1.00    ", "1.00    "}},
        {"SIF 10 * 2.5", {tnf_field(5), tnf_field(8, "1.00"), tnf_field(8, "1.00")},
         {"10   ", "        ", "2.5     "}},
        // Tokens longer than their field are cut; the rest is not a token.
        {"TO 123456789 1234567890 7", {tnf_field(5), tnf_field(8), tnf_field(8)},
         {"12345", "12345678", "7       "}},
        // Only the asterisk is consumed: what follows it is the next token.
        {"X *abc", {tnf_field(8), tnf_field(8)}, {"        ", "abc     "}},
        {"X **", {tnf_field(3, "aaa"), tnf_field(3, "bbb")}, {"   ", "   "}},
        // Fields start after the whole first word, ";" included; runs of
        // blanks separate tokens; surplus tokens are ignored.
        {"  FROM;x   10    20  30 40", {tnf_field(5), tnf_field(8)}, {"10   ", "20      "}},
        {"LOAD", {tnf_field(3, "L1")}, {"L1 "}},
        {"", {tnf_field(3)}, {"   "}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<TnfField> fields = c.defaults;
        tnf_split(c.line, fields);
        ASSERT_EQ(fields.size(), c.expected.size());
        for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].text, c.expected[i]) << i;
    }
}

TEST(TnfSplit, ReadsBackWhatFormattingWrote) {
    const std::vector<std::string> texts = {"20", "", "-3.5", "", "Long", "P1"};
    const std::string line = tnf_format("TO", texts);
    std::vector<TnfField> fields;
    for (size_t i = 0; i < texts.size(); ++i) fields.push_back(tnf_field(8, "default"));
    tnf_split(line, fields);
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(fields[i].text, tnf_field(8, texts[i]).text);
}

TEST(TnfKeyword, FirstWordInUpperCaseEndingAtBlankOrSemicolon) {
    struct Case {
        const char* line;
        const char* keyword;
    };
    const Case cases[] = {
        {"from 10 0 0 0", "FROM"}, {"  Tee 10 Other", "TEE"}, {"TO;remark 20", "TO"},
        {"007FROM   10", "007FROM"}, {"", ""}, {"     ", ""}, {"TITLE", "TITLE"},
    };
    for (const Case& c : cases) EXPECT_EQ(tnf_keyword(c.line), c.keyword) << c.line;
}

TEST(TnfFreeText, TitleSkipsAllBlanksCommentStopsAtColumnEleven) {
    EXPECT_EQ(tnf_title_text("TITLE     Pump discharge"), "Pump discharge");
    EXPECT_EQ(tnf_title_text("TITLE              far out"), "far out");
    EXPECT_EQ(tnf_title_text("TITLE"), "");
    EXPECT_EQ(tnf_comment_text("COMMENT   text"), "text");
    EXPECT_EQ(tnf_comment_text("COMMENT      indented"), "   indented");
    EXPECT_EQ(tnf_comment_text("COMMENT text"), "text");
    EXPECT_EQ(tnf_comment_text("COMMENT"), "");
    // A commented-out point keeps everything after the keyword column.
    EXPECT_EQ(tnf_comment_text("COMMENT   15  *  2.0  P1"), "15  *  2.0  P1");
}

class TnfReadLine : public ::testing::Test {
protected:
    // The lines read, a line that was cut marked by a trailing "|".
    std::vector<std::string> lines_of(const std::string& bytes, size_t buffer_size = kTnfLineMax + 1) {
        FILE* f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        std::vector<std::string> lines;
        std::vector<char> buffer(buffer_size);
        bool cut = false;
        while (tnf_read_line(f, buffer, &cut)) lines.emplace_back(std::string(buffer.data()) + (cut ? "|" : ""));
        std::fclose(f);
        return lines;
    }
};

TEST_F(TnfReadLine, SplitsLinesAtLfOrCrLfAndCutsLongLinesAfter253Characters) {
    const std::string full(253, 'a');
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"A\r\nB\nC", {"A", "B", "C"}},
        {"\r\n\r\n", {"", ""}},
        {"", {}},
        {"lone\rCR\n", {"lone\rCR"}},
        // Exactly 253 characters: the line break still ends that line.
        {full + "\r\nnext\r\n", {full, "next"}},
        {full + "\nnext", {full, "next"}},
        // Longer: the line is cut and the rest passed over, so the next
        // line read is the file's next line.
        {full + "bcd\r\nnext\n", {full + "|", "next"}},
        {full + "\rX\n", {full + "|"}},
        {std::string(600, 'z') + "\nTO\n", {std::string(253, 'z') + "|", "TO"}},
        {std::string(600, 'z'), {std::string(253, 'z') + "|"}},
        // A NUL byte ends the text of its line.
        {std::string("AB\0CD\nE\n", 8), {"AB", "E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        EXPECT_EQ(lines_of(c.bytes), c.lines);
    }
}

// A smaller buffer cuts the lines at its size, leaving room for the NUL;
// one without room for a character reads nothing.
TEST_F(TnfReadLine, ABufferSmallerThanALineCutsItAtItsSize) {
    EXPECT_EQ(lines_of("abcdefgh\nij\n", 5), (std::vector<std::string>{"abcd|", "ij"}));
    EXPECT_EQ(lines_of("abc\n", 1), (std::vector<std::string>{}));
    EXPECT_EQ(lines_of("abc\n", 0), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace ravo
