// The File menu: Save under a plain name with the overwrite question, and
// Retrieve through the picker or a typed name.

#include <filesystem>
#include <string>

#include "graphics/plot.h"
#include "listing_fixture.h"

namespace ravo::test {
namespace {

constexpr int kFileItem = 4;  // File on the main bar
constexpr int kSaveItem = 1;
constexpr int kRetrieveItem = 2;

class FileMenuTest : public ListingTest {
protected:
    static int run(int item) {
        MenuEntry* bar = main_menu_table();
        bar[0].position = kFileItem;
        MenuEntry* pulldown = menu_pulldown(bar);
        pulldown[0].position = static_cast<int16_t>(item);
        return file_menu(pulldown);
    }
    static std::string padded(const std::string& text) { return text + std::string(20 - text.size(), ' '); }
    static void write_text(const std::string& file, const std::string& text) { std::ofstream(file) << text; }
    static std::string read_text(const std::string& file) {
        const std::vector<uint8_t> b = file_bytes(file);
        return {b.begin(), b.end()};
    }
};

// ---- Save -------------------------------------------------------------------------

TEST_F(FileMenuTest, SaveWritesTheModelUnderATypedName) {
    db_new("abc");
    add_point(kPointLine, 'F', "A1");
    push_text("newmod");
    push_keys({key::Enter});
    EXPECT_EQ(run(kSaveItem), 0);

    EXPECT_EQ(row_text(kMenuRow), msg_text(11212) + std::string("newmod"));
    EXPECT_EQ(model_name(), padded("newmod"));
    ASSERT_TRUE(std::filesystem::exists("newmod.dbs"));
    EXPECT_FALSE(std::filesystem::exists("abc.dbs"));
    model_reset();
    ASSERT_EQ(db_open("newmod"), 0);
    EXPECT_EQ(line_count(), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileMenuTest, SaveRefusesANameWithAPointAndReturnsToTheField) {
    db_new("abc");
    push_text("a.b");
    push_keys({key::Enter});
    // Back in the field on its first position: a name without the point.
    push_text("a_b");
    push_keys({key::Enter});
    EXPECT_EQ(run(kSaveItem), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::Error);
    EXPECT_NE(boxes.boxes[0].text.find(msg_text(1260)), std::string::npos) << boxes.boxes[0].text;
    EXPECT_TRUE(std::filesystem::exists("a_b.dbs"));
    EXPECT_FALSE(std::filesystem::exists("a.b.dbs"));
}

TEST_F(FileMenuTest, SaveEscapeWritesNothing) {
    db_new("abc");
    push_keys({key::Escape});
    EXPECT_EQ(run(kSaveItem), 0);
    EXPECT_TRUE(std::filesystem::is_empty("."));
    EXPECT_EQ(model_name(), padded("abc"));
}

TEST_F(FileMenuTest, SaveOntoAnExistingNameAsksFirst) {
    struct Case {
        std::vector<int> answer;
        bool replaced;
    };
    const Case cases[] = {
        {{'n'}, false},          {{'N'}, false},         {{key::Escape}, false},
        {{'y'}, true},           {{'Y'}, true},          {{key::Enter}, true},
        {{key::Backspace}, true}, {{key::Left}, true},   {{'x', 'n'}, false},
        {{'x', key::F5, 'y'}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first answer key " << c.answer[0] << ", " << c.answer.size() << " keys");
        write_text("old.dbs", "the old file");
        db_new("old");
        push_keys({key::Enter});  // keeps the name shown
        push_keys(c.answer);
        EXPECT_EQ(run(kSaveItem), 0);
        EXPECT_EQ(row_text(kMenuRow).substr(0, std::strlen(msg_text(11213))), msg_text(11213));
        if (c.replaced)
            EXPECT_EQ(file_bytes("old.dbs").size(), size_t{kFileGraphic + kGraphicRecordSize});  // an empty model
        else
            EXPECT_EQ(read_text("old.dbs"), "the old file");
    }
    EXPECT_TRUE(boxes.empty());
}

// ---- Retrieve ---------------------------------------------------------------------

TEST_F(FileMenuTest, RetrieveThroughThePickerLoadsAndListsTheModel) {
    write_model("alpha", 3);
    write_model("beta", 5);
    touch("notes.txt");
    db_new("current");
    push_keys({key::Right, key::Enter});
    EXPECT_EQ(run(kRetrieveItem), 1);

    EXPECT_EQ(model_name(), padded("beta"));
    EXPECT_EQ(line_count(), 5);
    EXPECT_EQ(text_at(3, 0, 4), "No |");
    EXPECT_EQ(text_at(settings().l_beg, 0, 8), "1  |F|P ");
    EXPECT_EQ(text_at(settings().l_beg + 5, 0, 6), "6  | |");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileMenuTest, RetrieveByATypedNameCutsItsExtension) {
    write_model("alpha", 3);
    write_model("beta", 5);
    push_keys({'o'});
    push_text("alpha.dbs");
    push_keys({key::Enter});
    EXPECT_EQ(run(kRetrieveItem), 1);
    EXPECT_EQ(model_name(), padded("alpha"));
    EXPECT_EQ(line_count(), 3);
}

TEST_F(FileMenuTest, RetrieveReleasesTheGraphicsAndSelectsTheUnits) {
    write_model("si", 2, 3);
    db_new("drawn");
    add_point(kPointLine, 'F', "P");
    ASSERT_EQ(build_tables(), 0);
    ASSERT_TRUE(tables_built());
    push_keys({key::Enter});
    EXPECT_EQ(run(kRetrieveItem), 1);
    EXPECT_FALSE(tables_built());
    EXPECT_EQ(selected_units(0), 3);
    EXPECT_EQ(selected_units(1), 3);
}

TEST_F(FileMenuTest, RetrieveReportsUnitCodesThatAreNeitherEnglishNorSi) {
    write_model("odd", 2, 2);
    push_keys({key::Enter});
    EXPECT_EQ(run(kRetrieveItem), 1);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].number, 113);
    EXPECT_EQ(boxes.boxes[1].number, 126);
    EXPECT_EQ(boxes.boxes[1].module, "file");
    EXPECT_EQ(selected_units(0), 1);
    EXPECT_EQ(selected_units(1), 1);
}

TEST_F(FileMenuTest, RetrieveOfAMissingModelLeavesTheModelInMemory) {
    db_new("current");
    add_point(kPointLine, 'F', "A1");
    push_keys({'o'});
    push_text("ghost");
    push_keys({key::Enter});
    // the picker's folder is empty: the note comes first
    touch("alpha.dbs");
    EXPECT_EQ(run(kRetrieveItem), 0);
    EXPECT_EQ(model_name(), padded("current"));
    EXPECT_EQ(line_count(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("ghost.dbs"), std::string::npos) << boxes.boxes[0].text;
}

TEST_F(FileMenuTest, RetrieveOfANameThatVanishedAfterListingIsReported) {
    write_model("beta", 5);
    db_new("current");
    // The file goes away while the picker waits for the choice.
    key_set_tutor_hook([](std::string_view) {
        std::filesystem::remove("beta.dbs");
        return true;
    });
    FILE* script = std::tmpfile();
    std::fprintf(script, "Remove\n%d\n", key::Enter);
    std::rewind(script);
    key_set_replay_file(script);
    EXPECT_EQ(run(kRetrieveItem), 0);
    EXPECT_EQ(model_name(), padded("current"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("beta.dbs"), std::string::npos) << boxes.boxes[0].text;
}

TEST_F(FileMenuTest, RetrieveOfABlankOrEscapedNameDoesNothing) {
    touch("alpha.dbs");
    db_new("current");
    for (const std::vector<int>& keys : {std::vector<int>{key::Escape}, std::vector<int>{'o', key::Enter},
                                         std::vector<int>{'o', '.', 'x', key::Enter}}) {
        push_keys(keys);
        EXPECT_EQ(run(kRetrieveItem), 0);
        EXPECT_EQ(model_name(), padded("current"));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileMenuTest, RetrieveOfAModelOverTheLineLimitEndsTheProgram) {
    write_model("huge", kLineLimit + 1);
    push_keys({key::Enter});
    EXPECT_THROW(run(kRetrieveItem), ProgramEnded);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::Note);
    EXPECT_EQ(boxes.boxes[0].text, msg_text(11214) + std::string(" 999"));
}

TEST_F(FileMenuTest, RetrieveAtTheLineLimitIsAccepted) {
    write_model("full", kLineLimit);
    push_keys({key::Enter});
    EXPECT_EQ(run(kRetrieveItem), 1);
    EXPECT_EQ(line_count(), kLineLimit);
}

TEST_F(FileMenuTest, ALetterOutsideThePulldownIsAnInternalError) {
    MenuEntry menu[2];
    menu[0].width = 1;
    menu[0].position = 1;
    menu[1].hot = 'X';
    EXPECT_EQ(file_menu(menu), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].module, "file");
    EXPECT_EQ(boxes.boxes[0].number, 190);
}

}  // namespace
}  // namespace ravo::test
