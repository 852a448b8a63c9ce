// The help viewer on help files made by genhelp or written byte by byte,
// and genhelp's own output.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "keyboard_fixture.h"
#include "tui/mainmenu.h"

namespace ravo::test {
namespace {

namespace fs = std::filesystem;

// Help window: inner area from row 6, column 6; text at column 1 of it.
constexpr int kFirstTextRow = 6;
constexpr int kTextColumn = 7;
constexpr int kHintRow = 20;

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class HelpTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        dir_ = fs::temp_directory_path() /
               ("ravo_help_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        FormsTest::TearDown();
        fs::remove_all(dir_);
    }

    fs::path file(const char* name) const { return dir_ / name; }

    // Runs genhelp on a source text; its exit status (0 = success).
    int genhelp(const std::string& source) {
        write_all(file("help.txt"), source);
        std::string command = std::string("\"") + RAVO_DATA_DIR "/genhelp\" \"" +
                              file("out.hlp").string() + "\" \"" + file("out.ndx").string() + "\" \"" +
                              file("help.txt").string() + "\" 2>/dev/null";
        return std::system(command.c_str());
    }
    int open_generated() { return help_open(file("out.hlp").c_str(), file("out.ndx").c_str()); }

    // A one-field form whose field has the topic; keys as typed.
    void read_form_with_topic(const char* topic, std::initializer_list<int> keys) {
        help_hook(help_show);
        std::string value = "abc";
        getsay(3, 0, value, 3, nullptr, nullptr, topic);
        typed(keys);
        form_read(nullptr);
    }

    fs::path dir_;
};

std::string numbered_page(const char* name, int lines) {
    std::string s = std::string("@@ ") + name + "\n";
    for (int i = 1; i <= lines; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

const std::string kSource = "The preface is skipped.\n" + numbered_page("Long", 14) +
                            "@@ Short\nonly line\nsecond line\n";

TEST_F(HelpTest, HelpKeyOnAFieldShowsItsTopicInTheHelpWindow) {
    ASSERT_EQ(genhelp(kSource), 0);
    ASSERT_EQ(open_generated(), 0);
    read_form_with_topic("long", {key::F1, key::Escape, key::Escape});
    ASSERT_EQ(kb.snaps.size(), 3u);
    const Snapshot& help = kb.snaps[1];
    EXPECT_EQ(help.windows, 1);
    EXPECT_NE(help.row(5).find(" HELP "), std::string::npos);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(help.text(kFirstTextRow + i, kTextColumn, 8), "line " + std::to_string(i + 1) + std::string(i < 9 ? 2 : 1, ' ')) << i;
    EXPECT_EQ(help.text(kHintRow, 55, 11), "hit ESC ...");
    EXPECT_EQ(kb.snaps[2].page, kb.snaps[0].page);  // the screen under the window is back
    EXPECT_EQ(kb.snaps[2].windows, 0);
}

TEST_F(HelpTest, ALongTopicShowsItsFirst14Lines) {
    // genhelp refuses pages this long, so the files are written here.
    std::string text = "@@ LONG\n";
    for (int i = 1; i <= 16; ++i) text += "line " + std::to_string(i) + "\n";
    write_all(file("long.hlp"), text + "@\n");
    write_all(file("long.ndx"), std::string("I\0 1\nLONG\0 8\n", 13));
    ASSERT_EQ(help_open(file("long.hlp").c_str(), file("long.ndx").c_str()), 0);
    read_form_with_topic("Long", {key::F1, key::Escape, key::Escape});
    const Snapshot& help = kb.snaps.at(1);
    EXPECT_EQ(help.text(kFirstTextRow + 13, kTextColumn, 7), "line 14");
    EXPECT_EQ(help.text(kHintRow, kTextColumn, 7), "       ");  // line 15 is not shown
}

TEST_F(HelpTest, APageEndsAtTheNextTopic) {
    ASSERT_EQ(genhelp(numbered_page("Short", 2) + numbered_page("Next", 3)), 0);
    ASSERT_EQ(open_generated(), 0);
    read_form_with_topic("SHORT", {key::F1, key::Escape, key::Escape});
    const Snapshot& help = kb.snaps.at(1);
    EXPECT_EQ(help.text(kFirstTextRow + 1, kTextColumn, 6), "line 2");
    EXPECT_EQ(help.text(kFirstTextRow + 2, kTextColumn, 12), std::string(12, ' '));
}

TEST_F(HelpTest, OverlongLinesAreCutAtTheWindowEdge) {
    std::string wide(75, 'w');
    write_all(file("w.hlp"), "@@ W\n" + wide + "\nnext\n@\n");
    write_all(file("w.ndx"), std::string("I\0 1\nW\0 5\n", 10));
    ASSERT_EQ(help_open(file("w.hlp").c_str(), file("w.ndx").c_str()), 0);
    read_form_with_topic("W", {key::F1, key::Escape, key::Escape});
    const Snapshot& help = kb.snaps.at(1);
    EXPECT_EQ(help.text(kFirstTextRow, kTextColumn, 61), std::string(61, 'w'));
    EXPECT_EQ(help.text(kFirstTextRow + 1, kTextColumn, 5), "next ");  // not wrapped onto it
}

TEST_F(HelpTest, HelpKeyInsideHelpDoesNotNest) {
    ASSERT_EQ(genhelp(kSource), 0);
    ASSERT_EQ(open_generated(), 0);
    read_form_with_topic("Short", {key::F1, key::F1, key::Escape, key::Escape});
    ASSERT_EQ(kb.snaps.size(), 4u);
    EXPECT_EQ(kb.snaps[2].windows, 1);
    EXPECT_EQ(kb.snaps[2].page, kb.snaps[1].page);
    EXPECT_EQ(kb.snaps[3].windows, 0);
}

TEST_F(HelpTest, UnknownTopicOrMissingFilesSayThereIsNoHelp) {
    ASSERT_EQ(genhelp(kSource), 0);
    struct Case {
        const char* name;
        const char* text_file;
        const char* index_file;
        int opened;
        const char* topic;
    } cases[] = {
        {"unknown topic", "out.hlp", "out.ndx", 0, "Missing"},
        {"text file missing", "none.hlp", "out.ndx", -1, "Long"},
        {"index missing", "out.hlp", "none.ndx", -2, "Long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kb.snaps.clear();
        EXPECT_EQ(help_open(file(c.text_file).c_str(), file(c.index_file).c_str()), c.opened);
        read_form_with_topic(c.topic, {key::F1, key::Escape, key::Escape});
        EXPECT_EQ(kb.snaps.at(1).text(kFirstTextRow, kTextColumn, 25), "Sorry, no help available.");
    }
}

TEST_F(HelpTest, TopicsAreFoundWhateverTheirCase) {
    ASSERT_EQ(genhelp(kSource), 0);
    ASSERT_EQ(open_generated(), 0);
    const char* topic = "sHoRt";  // a constant: must not be changed
    EXPECT_EQ(help_find(topic), 1);
    EXPECT_STREQ(topic, "sHoRt");
    EXPECT_EQ(help_find("LONG"), 1);
    EXPECT_EQ(help_find("LON"), 0);
    EXPECT_EQ(help_find(nullptr), 0);
    EXPECT_EQ(help_find(std::string(60, 'L').c_str()), 0);
}

TEST_F(HelpTest, TopicAndHookSettersReturnThePreviousOnes) {
    EXPECT_EQ(help_topic("One"), nullptr);
    EXPECT_STREQ(help_topic("Two"), "One");
    EXPECT_FALSE(help_hook(help_show));
    EXPECT_TRUE(help_hook(nullptr));
}

TEST_F(HelpTest, DamagedIndexesNeverBreakHelp) {
    // Text: A's page at offset 5, B's at 16; 23 bytes in all.
    write_all(file("t.hlp"), "@@ A\nalpha\n@@ B\nbeta\n@\n");
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string index;
        int found_a, found_b;
        bool warned;
    } cases[] = {
        {"sound", "X\0 2\nA\0 5\nB\0 16\n"s, 1, 1, false},
        {"line ends of two characters", "X\0 2\r\nA\0 5\r\nB\0 16\r\n"s, 1, 1, false},
        {"empty", ""s, 0, 0, false},
        {"name too long", "X\0 2\n"s + std::string(40, 'A') + "\0 5\nB\0 16\n"s, 0, 1, true},
        {"offset past the text", "X\0 2\nA\0 500\nB\0 16\n"s, 0, 1, true},
        {"offset at the end of the text", "X\0 2\nA\0 23\nB\0 16\n"s, 0, 1, true},
        {"offset beyond 32 bits", "X\0 2\nA\0 99999999999999999999\nB\0 16\n"s, 0, 1, true},
        {"record without a number", "X\0 2\nA\0\nB\0 16\n"s, 0, 0, true},
        {"name with a line end", "X\0 2\nA\n\0 5\nB\0 16\n"s, 0, 1, true},
        {"fewer records than the header says", "X\0 5\nA\0 5\nB\0 16\n"s, 1, 1, true},
        {"header count beyond the table", "X\0 4000000000\nA\0 5\nB\0 16\n"s, 0, 0, true},
        {"huge header count", "X\0 99999\nA\0 5\nB\0 16\n"s, 1, 1, true},
        {"header without a number", "X\0"s, 0, 0, true},
        {"junk", "\xff\xfe\x01zz\0\x02\x03 7 \0\0\0q"s, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        write_all(file("t.ndx"), c.index);
        EXPECT_EQ(help_open(file("t.hlp").c_str(), file("t.ndx").c_str()), 0);
        EXPECT_EQ(help_find("A"), c.found_a);
        EXPECT_EQ(help_find("B"), c.found_b);
        EXPECT_EQ(help_find(std::string(39, 'A').c_str()), 0);
        ASSERT_EQ(boxes->boxes.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(boxes->boxes[0].kind, BoxKind::Warning);
            EXPECT_NE(boxes->boxes[0].text.find(msg_text(1270)), std::string::npos);
        }
    }
}

// ---- genhelp -------------------------------------------------------------------------

TEST_F(HelpTest, GenhelpWritesTextAndIndex) {
    ASSERT_EQ(genhelp("preface\n@@ First\nLine one\n@@ b\n@@ c\n\nshared\n \n"), 0);
    EXPECT_EQ(read_all(file("out.hlp")), "@@ FIRST\nLine one\n@@ B\n@@ C\n\nshared\n@\n");
    EXPECT_EQ(read_all(file("out.ndx")), std::string("INDEX\0 3\nFIRST\0 9\nB\0 28\nC\0 28\n", 30));
}

TEST_F(HelpTest, GenhelpRefusesPagesThatDoNotFit) {
    struct Case {
        const char* name;
        std::string source;
    } cases[] = {
        {"15 lines", numbered_page("P", 15)},
        {"62 characters", "@@ P\n" + std::string(62, 'x') + "\n"},
        {"name of 40 characters", "@@ " + std::string(40, 'N') + "\ntext\n"},
        {"name given twice", "@@ P\na\n@@ p\nb\n"},
        {"text line beginning with @", "@@ P\n@oops\n"},
        {"empty page", "@@ P\n\n@@ Q\ntext\n"},
        {"no pages", "only a preface\n"},
    };
    for (const Case& c : cases) EXPECT_NE(genhelp(c.source), 0) << c.name;
    EXPECT_EQ(genhelp(numbered_page("P", 14) + "@@ Q\n" + std::string(61, 'x') + "\n"), 0);
}

// ---- the product's help files -----------------------------------------------------------

TEST_F(HelpTest, EveryTopicTheProgramNamesHasAPage) {
    ASSERT_EQ(help_open(RAVO_DATA_DIR "/flexaris.hlp", RAVO_DATA_DIR "/flexaris.ndx"), 0);
    EXPECT_TRUE(boxes->empty());
    std::vector<std::string> topics = {"Plot", "View", "Axis", "HELP", "Ppsz", "Size", "Dssz",
                                       "Ossz", "Name", "Dimn", "Adapter", "Color", "editor"};
    MenuEntry* bar = main_menu_table();
    for (int i = 1; i <= bar[0].width; ++i) {
        ASSERT_NE(bar[i].topic, nullptr);
        topics.push_back(bar[i].topic);
        MenuEntry* pulldown = bar[i].submenu;
        for (int j = 1; pulldown && j <= pulldown[0].width; ++j) {
            ASSERT_NE(pulldown[j].topic, nullptr);
            topics.push_back(pulldown[j].topic);
        }
    }
    for (const std::string& topic : topics) EXPECT_EQ(help_find(topic.c_str()), 1) << topic;
}

}  // namespace
}  // namespace ravo::test
