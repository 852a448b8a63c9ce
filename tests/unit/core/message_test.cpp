// The message file reader: lookups, the fallback text, the product file
// lookup, and files that are damaged in every way the layout allows.

#include "fresh_context.h"
#include "core/message.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "box_capture.h"
#include "scratch.h"
#include "core/pathname.h"

namespace ravo {
namespace {

using test::BoxCapture;
using test::ScratchDir;

// A message file image: index size, index, text size, texts.
struct Image {
    std::vector<uint8_t> bytes;

    Image& u16(unsigned v) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Image& text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

// Messages 10 "ten", 20 "twenty", 30 "thirty".
Image three_messages() {
    return Image().u16(12).u16(10).u16(0).u16(20).u16(4).u16(30).u16(11).u16(18).text(
        std::string("ten\0twenty\0thirty\0", 18));
}

class MessageFile : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:

    unsigned open_image(const Image& image) {
        test::write_bytes(dir / "test.msg", image.bytes);
        return msg_open((dir / "test.msg").string());
    }

    ScratchDir dir;
    BoxCapture boxes;
};

TEST_F(MessageFile, FindsFirstMiddleAndLastEntries) {
    ASSERT_EQ(open_image(three_messages()), 3u);
    EXPECT_STREQ(msg_text(10), "ten");
    EXPECT_STREQ(msg_text(20), "twenty");
    EXPECT_STREQ(msg_text(30), "thirty");
    EXPECT_STREQ(msg_text(0), "");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MessageFile, MissShowsNoteAndNumberInFallback) {
    ASSERT_EQ(open_image(three_messages()), 3u);
    for (uint16_t number : {9, 15, 31, 65535}) {
        boxes.clear();
        msg_text(number);
        ASSERT_EQ(boxes.boxes.size(), 1u) << number;
        EXPECT_EQ(boxes.boxes[0].kind, BoxKind::Note);
        EXPECT_EQ(boxes.boxes[0].text, "Message not found - " + std::to_string(number));
    }
    const char* first = msg_text(42);
    EXPECT_STREQ(first, "Null message    42");
    // The buffer is shared: the second miss changes the text of the first.
    msg_text(12345);
    EXPECT_STREQ(first, "Null message 12345");
}

TEST_F(MessageFile, WithoutFileEveryNumberIsTheFallback) {
    EXPECT_STREQ(msg_text(0), "");
    EXPECT_STREQ(msg_text(1120), "Null message 00000");
    EXPECT_TRUE(boxes.empty());

    std::string missing = (dir / "absent.msg").string();
    EXPECT_EQ(msg_open(missing), 0u);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Can't open message file " + missing});
    EXPECT_STREQ(msg_text(10), "Null message 00000");
}

// The whole file is checked before it is trusted; a damaged one is refused
// with its code and leaves every lookup on the fallback text.
struct DamagedCase {
    const char* what;
    Image image;
    const char* box;
};

TEST_F(MessageFile, RefusesDamagedFiles) {
    const std::string ten("ten\0", 4);
    const DamagedCase cases[] = {
        {"empty file", Image(), "Error reading message file, code 1"},
        {"half an index size", Image().text("\x08"), "Error reading message file, code 1"},
        {"index cut short", Image().u16(8).u16(10).u16(0), "Error reading message file, code 3"},
        {"no text size", Image().u16(4).u16(10).u16(0), "Error reading message file, code 4"},
        {"text area cut short", Image().u16(4).u16(10).u16(0).u16(10).text(ten),
         "Error reading message file, code 6"},
        {"offset past the text area", Image().u16(4).u16(10).u16(4).u16(4).text(ten),
         "Error reading message file, code 7"},
        {"entries but no texts", Image().u16(4).u16(10).u16(0).u16(0),
         "Error reading message file, code 7"},
        {"last text without NUL", Image().u16(4).u16(10).u16(0).u16(3).text("ten"),
         "Error reading message file, code 7"},
        {"numbers descending",
         Image().u16(8).u16(20).u16(0).u16(10).u16(0).u16(4).text(ten),
         "Error reading message file, code 8"},
        {"number twice", Image().u16(8).u16(10).u16(0).u16(10).u16(0).u16(4).text(ten),
         "Error reading message file, code 8"},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        msg_reset();
        boxes.clear();
        EXPECT_EQ(open_image(c.image), 0u);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, BoxKind::Error);
        EXPECT_EQ(boxes.boxes[0].text, c.box);
        boxes.clear();
        EXPECT_STREQ(msg_text(10), "Null message 00000");
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(MessageFile, IndexSizeNotMultipleOfFourUsesWholeEntries) {
    // Six index bytes: one entry and two stray bytes that name message 20.
    Image image = Image().u16(6).u16(10).u16(0).u16(20).u16(4).text(std::string("ten\0", 4));
    ASSERT_EQ(open_image(image), 1u);
    EXPECT_STREQ(msg_text(10), "ten");
    EXPECT_STREQ(msg_text(20), "Null message    20");
}

TEST_F(MessageFile, EmptyIndexIsNoMessages) {
    EXPECT_EQ(open_image(Image().u16(0).u16(0)), 0u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MessageFile, BareNameIsFoundInProgramDirectory) {
    test::write_bytes(dir / "ravo.msg", three_messages().bytes);
    set_program_directory((dir / "ravo").string());
    EXPECT_EQ(msg_open("ravo.msg"), 3u);
    EXPECT_STREQ(msg_text(20), "twenty");
}

// Every "number<TAB>text" line of the sources, as genmsg reads them.
std::map<unsigned, std::string> source_messages() {
    std::map<unsigned, std::string> messages;
    for (const auto& file :
         std::filesystem::directory_iterator(std::filesystem::path(RAVO_SOURCE_DIR) / "data/msg")) {
        if (file.path().extension() != ".txt") continue;
        std::ifstream in(file.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            size_t tab = line.find('\t');
            messages[std::stoul(line.substr(0, tab))] = line.substr(tab + 1);
        }
    }
    return messages;
}

TEST_F(MessageFile, GeneratedFileHoldsEverySourceText) {
    std::map<unsigned, std::string> expected = source_messages();
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(msg_open(std::string(RAVO_DATA_DIR) + "/ravo.msg"), expected.size());
    for (const auto& [number, text] : expected)
        EXPECT_EQ(msg_text(static_cast<uint16_t>(number)), text) << number;
    EXPECT_TRUE(boxes.empty());
}

// The texts the user reads spell "colour" one way. The menu item and help
// topic "Color" keep the name they are known by.
TEST_F(MessageFile, TextsSpellColourOneWay) {
    std::vector<std::string> texts;
    for (const auto& [number, text] : source_messages())
        if (text != "Color") texts.push_back(std::to_string(number) + ": " + text);
    std::ifstream help(std::filesystem::path(RAVO_SOURCE_DIR) / "data/help/flexaris.txt");
    for (std::string line; std::getline(help, line);) {
        if (line.rfind("@@", 0) == 0) continue;  // topic names
        // The Config page lists its items by name, the Color page says its own.
        if (line.rfind("Color ", 0) == 0) line = line.substr(6);
        if (line.rfind("COLOR - ", 0) == 0) line = line.substr(8);
        texts.push_back("help: " + line);
    }
    for (const std::string& text : texts) {
        std::string lower = text;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower.find("color"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace ravo
