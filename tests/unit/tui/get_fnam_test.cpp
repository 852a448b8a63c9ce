// The file-name picker over a scratch folder, driven by pushed keys.

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "listing_fixture.h"
#include "tui/get_fnam.h"
#include "tui/valids.h"

namespace ravo::test {
namespace {

class PickerTest : public ListingTest {
protected:
    std::string name = std::string(20, ' ');

    static std::string padded(const std::string& text) { return text + std::string(20 - text.size(), ' '); }
};

TEST_F(PickerTest, OffersTheAcceptedNamesAndReturnsTheChosenOne) {
    for (const char* file : {"b1.dbs", "a2.dbs", "a1.dbs", "notes.txt"}) touch(file);
    push_keys({key::Right, key::Enter});
    EXPECT_EQ(get_fnam(name, 20, filter_dbs), 0);
    EXPECT_EQ(name, padded("a2.dbs"));
    EXPECT_EQ(row_text(kMenuTitleRow), msg_text(11600));
    EXPECT_EQ(row_text(kMenuRow), std::string("a1.dbs  a2.dbs  b1.dbs  ") + msg_text(11601));
    EXPECT_EQ(attr_at(kMenuRow, 8), screen_layout().menu_highlight);  // a2.dbs
    EXPECT_TRUE(boxes.empty());
}

// Folders, devices and pipes with an accepted name are not offered.
TEST_F(PickerTest, OnlyRegularFilesAreOffered) {
    touch("b.tnf");
    std::filesystem::create_directory("a.tnf");
    std::filesystem::create_symlink("/dev/zero", "c.tnf");
    ASSERT_EQ(::mkfifo("d.tnf", 0600), 0);
    push_keys({key::Escape});
    EXPECT_EQ(get_fnam(name, 20, filter_tnf), key::Escape);
    EXPECT_EQ(row_text(kMenuRow), std::string("b.tnf  ") + msg_text(11601));
}

TEST_F(PickerTest, AFileItemHasAnEmptyHelpTopic) {
    touch("a1.dbs");
    std::vector<std::string> topics;
    key_set_help_hook([&topics] {
        const char* topic = key_help_topic();
        topics.push_back(topic ? topic : "(none)");
    });
    replay_keys({key::F1, key::Escape});
    EXPECT_EQ(get_fnam(name, 20, filter_dbs), key::Escape);
    key_set_help_hook(nullptr);
    EXPECT_EQ(topics, std::vector<std::string>{""});
}

TEST_F(PickerTest, EscapeLeavesTheBufferAlone) {
    touch("a1.dbs");
    name = "keep me             ";
    push_keys({key::Escape});
    EXPECT_EQ(get_fnam(name, 20, filter_dbs), key::Escape);
    EXPECT_EQ(name, "keep me             ");
}

TEST_F(PickerTest, TheLastItemLetsTheUserTypeAName) {
    touch("a1.dbs");
    push_keys({'o'});
    push_text("other.dbs");
    push_keys({key::Enter});
    EXPECT_EQ(get_fnam(name, 20, filter_dbs), key::Enter);
    EXPECT_EQ(name, padded("other.dbs"));
    EXPECT_EQ(row_text(kMenuRow), msg_text(11606) + std::string("other.dbs"));
    EXPECT_EQ(row_text(kMenuTitleRow), "");
}

TEST_F(PickerTest, AnEmptyFolderIsReportedAndEndsWithEscape) {
    EXPECT_EQ(get_fnam(name, 20, filter_dbs), key::Escape);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::Note);
    EXPECT_EQ(boxes.boxes[0].text, msg_text(11604));
}

TEST_F(PickerTest, NoAcceptedNameGoesStraightToTypedEntry) {
    touch("notes.txt");
    push_text("typed");
    push_keys({key::Enter});
    EXPECT_EQ(get_fnam(name, 20, filter_dbs), key::Enter);
    EXPECT_EQ(name, padded("typed"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PickerTest, OnlyTheFirst98NamesFoundAreOffered) {
    for (int i = 0; i < 100; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "f%03d.dbs", i);
        touch(file);
    }
    // From the first item, Left wraps to the typed-entry item and Left again
    // reaches the last name offered.
    push_keys({key::Left, key::Left, key::Enter});
    EXPECT_EQ(get_fnam(name, 20, filter_dbs), 0);
    EXPECT_EQ(name, padded("f097.dbs"));
}

TEST_F(PickerTest, AChosenNameIsCutToTheFieldWidth) {
    touch("abcdefgh.dbs");
    std::string small;
    push_keys({key::Enter});
    EXPECT_EQ(get_fnam(small, 6, filter_dbs), 0);
    EXPECT_EQ(small, "abcdef");
}

}  // namespace
}  // namespace ravo::test
