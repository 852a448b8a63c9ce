// The message file generator: its exact output and the sources it refuses.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch.h"

namespace ravo {
namespace {

using test::ScratchDir;

// Runs genmsg with the output and sources in `dir`; its exit status, and its
// standard error in `errors`.
int run_genmsg(const ScratchDir& dir, const std::vector<std::string>& sources,
               std::string& errors) {
    std::string command = std::string(RAVO_DATA_DIR) + "/genmsg " + (dir / "out.msg").string();
    for (const std::string& s : sources) command.append(" ").append((dir / s).string());
    command += " 2>" + (dir / "stderr").string();
    int status = std::system(command.c_str());
    std::vector<uint8_t> err = test::read_bytes(dir / "stderr");
    errors.assign(err.begin(), err.end());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Genmsg, WritesSortedIndexAndTexts) {
    ScratchDir dir;
    // Out of order, with a comment, a blank line, a CR line end and an empty text.
    test::write_text(dir / "a.txt", "# caption texts\n\n300\tSecond text \r\n");
    test::write_text(dir / "b.txt", "7\tA\n8\t\n");
    std::string errors;
    ASSERT_EQ(run_genmsg(dir, {"a.txt", "b.txt"}, errors), 0) << errors;
    const std::vector<uint8_t> expected = {
        12, 0,                                      // index size: three entries
        7, 0, 0, 0,                                 // 7 at offset 0
        8, 0, 2, 0,                                 // 8 at offset 2 (empty text)
        0x2C, 0x01, 3, 0,                           // 300 at offset 3
        16, 0,                                      // text area size
        'A', 0, 0, 'S', 'e', 'c', 'o', 'n', 'd', ' ', 't', 'e', 'x', 't', ' ', 0,
    };
    EXPECT_EQ(test::read_bytes(dir / "out.msg"), expected);
}

struct RefusedCase {
    const char* what;
    const char* first;
    const char* second;
    const char* error;  // part of the message, after the file name
};

TEST(Genmsg, RefusesFaultySourcesNamingFileAndLine) {
    const RefusedCase cases[] = {
        {"number twice across files", "1\tone\n5\tfive\n", "5\tagain\n",
         "second.txt:1: message 5 is already defined at "},
        {"number 0", "0\tzero\n", "", "first.txt:1: message number 0 is outside 1..65535"},
        {"number above 65535", "#\n65536\tbig\n", "",
         "first.txt:2: message number 65536 is outside 1..65535"},
        {"no tab", "1\tone\n2 two\n", "", "first.txt:2: expected \"number<TAB>text\""},
        {"not a number", "x1\ttext\n", "", "first.txt:1: message number \"x1\" is not"},
        {"blank before number", " 1\ttext\n", "", "first.txt:1: message number \" 1\" is not"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        test::write_text(dir / "first.txt", c.first);
        test::write_text(dir / "second.txt", c.second);
        std::string errors;
        EXPECT_EQ(run_genmsg(dir, {"first.txt", "second.txt"}, errors), 1);
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.msg"));
    }
}

}  // namespace
}  // namespace ravo
