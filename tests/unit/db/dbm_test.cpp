// Rows, the free list, kind lists, named rows, line walking and base names.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/program.h"
#include "db/dbm.h"
#include "db_fixture.h"

namespace ravo::test {
namespace {

using Rows = DbTest;

std::vector<int> free_list() {
    std::vector<int> rows;
    for (int n = get_i16(model().global, gcr::kFreeHead); n != 0 && rows.size() <= kMaxRows;
         n = get_i16(db_ptr(n), kFreeLink))
        rows.push_back(n);
    return rows;
}

TEST_F(Rows, FirstBlockIsHandedOutInOrderThenASecondBlockIsAdded) {
    EXPECT_EQ(db_next(), 1);
    EXPECT_EQ(free_list(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    for (int expected = 2; expected <= 16; ++expected) EXPECT_EQ(db_next(), expected);
    EXPECT_EQ(block_count(), 1);
    EXPECT_EQ(db_next(), 17);
    EXPECT_EQ(block_count(), 2);
    EXPECT_EQ(rows_allocated(), 32);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Rows, FreedRowIsReusedClearedFirst) {
    for (int i = 0; i < 8; ++i) db_next();
    std::memset(db_ptr(5), 0x5A, kRowSize);
    db_free(5);
    EXPECT_EQ(db_ptr(5)[0], kFreeRow);
    EXPECT_EQ(free_list().front(), 5);
    EXPECT_EQ(db_next(), 5);
    const uint8_t* row = db_ptr(5);
    EXPECT_TRUE(std::all_of(row, row + kRowSize, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(db_next(), 9);
}

// A row number read from a file or a stored field is looked up without a
// box: a bad one is nothing, as a row of another kind is to the kind asked.
TEST_F(Rows, StoredRowNumbersAreLookedUpWithoutABox) {
    for (int i = 0; i < 3; ++i) db_next();
    db_ptr(2)[0] = kBendNodeRow;
    struct Case {
        int n;
        bool found;
    } cases[] = {{1, true}, {2, true}, {16, true}, {0, false}, {-1, false}, {17, false}, {-32768, false}, {32767, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(db_row(c.n), c.found ? db_ptr(c.n) : nullptr);
    }
    EXPECT_EQ(db_row(2, kBendNodeRow), db_ptr(2));
    EXPECT_EQ(db_row(2, kBendRadiusRow), nullptr);
    EXPECT_EQ(db_row(17, kBendNodeRow), nullptr);
    EXPECT_TRUE(boxes.empty());

    // A row count beyond the blocks held (a damaged count) finds nothing either.
    put_i16(model().global, gcr::kRowsAllocated, 32);
    EXPECT_EQ(db_row(20), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Rows, BadRowNumbersAreReported) {
    db_next();
    EXPECT_EQ(db_ptr(0), nullptr);
    EXPECT_EQ(db_ptr(17), nullptr);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"db_ptr error 0 16", "db_ptr error 17 16"}));

    boxes.clear();
    db_free(17);  // silent without the internal switch
    EXPECT_TRUE(boxes.empty());
    settings().internal = true;
    db_free(17);
    db_free(2);  // already free
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{"db_free error 17 16", "Code dbm-137, please notify us"}));
    EXPECT_EQ(free_list().size(), 15u);
}

TEST_F(Rows, GrowthWarnsNearTheLimitAndStopsAtIt) {
    int last = 0;
    std::vector<int> warned_at;
    for (int i = 1; i <= kMaxRows; ++i) {
        boxes.clear();
        last = db_next();
        if (!boxes.empty()) {
            EXPECT_EQ(boxes.texts(), std::vector<std::string>{msg_text(1061)});
            warned_at.push_back(last);
        }
    }
    EXPECT_EQ(last, kMaxRows);
    EXPECT_EQ(warned_at, (std::vector<int>{2497, 2513, 2529, 2545}));
    boxes.clear();
    EXPECT_EQ(db_next(), 0);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Code dbm-107, please notify us"});
    EXPECT_EQ(block_count(), kMaxBlocks);
}

TEST_F(Rows, RunningOutOfMemory) {
    // The probe fails but the block can still be had: a warning, and the row.
    set_model_allocator([](size_t bytes) {
        return bytes == kBlockSize ? std::make_unique<uint8_t[]>(bytes) : nullptr;
    });
    EXPECT_EQ(db_next(), 1);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{msg_text(1060)});

    // No block at all: an internal error and nothing changes.
    boxes.clear();
    set_model_allocator([](size_t) { return nullptr; });
    for (int i = 2; i <= 16; ++i) db_next();
    boxes.clear();
    EXPECT_EQ(db_next(), 0);
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{msg_text(1060), "Code dbm-105, please notify us"}));
    EXPECT_EQ(block_count(), 1);
    EXPECT_EQ(rows_allocated(), 16);
}

TEST_F(Rows, DebugSwitchNotesEachRow) {
    setdebug("db_next");
    db_next();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"db_next returns 1"});
}

TEST_F(Rows, ResetReleasesEveryBlock) {
    for (int i = 0; i < 40; ++i) db_next();
    db_reset();
    EXPECT_EQ(block_count(), 0);
    EXPECT_EQ(rows_allocated(), 0);
    EXPECT_EQ(get_i16(model().global, gcr::kFreeHead), 0);
    EXPECT_TRUE(model().blocks.empty());
    EXPECT_EQ(db_next(), 1);
}

using KindLists = DbTest;

std::vector<int> walk(int head) {
    std::vector<int> rows;
    for (int n = get_i16(model().global, head); n != 0 && rows.size() <= kMaxRows;
         n = ListedRow(db_ptr(n)).next())
        rows.push_back(n);
    return rows;
}

TEST_F(KindLists, NewRowsGoAtTheHeadAndUnlinkKeepsTheListWhole) {
    const int a = listed_row(kSupportRow);
    const int b = listed_row(kPipeSupportRow);  // shares the support list
    const int c = listed_row(kSupportRow);
    EXPECT_EQ(walk(gcr::kSupportHead), (std::vector<int>{c, b, a}));
    EXPECT_EQ(ListedRow(db_ptr(c)).prev(), 0);
    EXPECT_EQ(ListedRow(db_ptr(a)).prev(), b);

    unlink_row(b);  // middle
    EXPECT_EQ(walk(gcr::kSupportHead), (std::vector<int>{c, a}));
    EXPECT_EQ(ListedRow(db_ptr(a)).prev(), c);
    unlink_row(c);  // head
    EXPECT_EQ(walk(gcr::kSupportHead), std::vector<int>{a});
    EXPECT_EQ(ListedRow(db_ptr(a)).prev(), 0);
    unlink_row(a);  // last
    EXPECT_EQ(get_i16(model().global, gcr::kSupportHead), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KindLists, RecountFillsTheCountWords) {
    for (int i = 0; i < 2; ++i) listed_row(kValveRow);
    listed_row(kTeeRow);
    for (int i = 0; i < 3; ++i) listed_row(kSpectrumRow);
    listed_row(kFrequencyRow);
    listed_row(kAnchorRow);
    listed_row(kSupportRow);
    listed_row(kPipeSupportRow);
    recount();
    const uint8_t* g = model().global;
    EXPECT_EQ(get_i16(g, 654), 2);   // valves
    EXPECT_EQ(get_i16(g, 670), 1);   // tees
    EXPECT_EQ(get_i16(g, 932), 3);   // spectra
    EXPECT_EQ(get_i16(g, 910), 1);   // frequencies
    EXPECT_EQ(get_i16(g, 630), 1);   // anchors
    EXPECT_EQ(get_i16(g, 626), 2);   // supports of both kinds
    EXPECT_EQ(get_i16(g, 638), 0);   // no weights
    EXPECT_EQ(get_i16(g, 656), 2);   // head of the valve list: the last valve
}

TEST_F(KindLists, KindWithoutAListIsAnInternalError) {
    const int n = db_next();
    db_ptr(n)[0] = kBendNodeRow;
    EXPECT_EQ(list_head(n), 0);
    link_row(n);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Code dbm-289, please notify us",
                                                       "Code dbm-289, please notify us"}));
}

TEST_F(KindLists, ClearMarksTouchesOnlyPropertyRows) {
    std::vector<int> property;
    for (int kind : {kPipeSectionRow, kMaterialRow, kLoadSetRow}) property.push_back(listed_row(kind));
    const int valve = listed_row(kValveRow);
    for (int n : property) db_ptr(n)[2] = kWrittenMark | kPipeSectionFromLibrary;
    db_ptr(valve)[2] = kWrittenMark;
    clear_marks();
    for (int n : property) EXPECT_EQ(db_ptr(n)[2], kPipeSectionFromLibrary);
    EXPECT_EQ(db_ptr(valve)[2], kWrittenMark);
}

TEST_F(KindLists, ALoopedListStillEnds) {
    const int a = listed_row(kWeightRow);
    const int b = listed_row(kWeightRow);
    ListedRow(db_ptr(a)).set_next(b);  // b -> a -> b -> ...
    EXPECT_LE(list_length(gcr::kWeightHead), rows_allocated());
    EXPECT_EQ(find_named(gcr::kWeightHead, "zz"), 0);
}

using NamedRows = DbTest;

// A property row whose name field holds exactly this text.
int named_row(int kind, const char* name) {
    const int n = db_next();
    db_ptr(n)[0] = static_cast<uint8_t>(kind);
    put_text(db_ptr(n), 8, kNameWidth, name);
    return n;
}

TEST_F(NamedRows, FoundIgnoringCaseOnly) {
    const int ab = named_row(kMaterialRow, "AB");
    const int cd = named_row(kMaterialRow, "CD");
    add_named(gcr::kMaterialHead, ab);
    add_named(gcr::kMaterialHead, cd);
    EXPECT_EQ(walk(gcr::kMaterialHead), (std::vector<int>{cd, ab}));
    EXPECT_EQ(find_named(gcr::kMaterialHead, "ab"), ab);
    EXPECT_EQ(find_named(gcr::kMaterialHead, "Cd"), cd);
    EXPECT_EQ(find_named(gcr::kMaterialHead, "A"), 0);
    EXPECT_EQ(find_named(gcr::kMaterialHead, "AB "), 0);
    PropertyRow(db_ptr(ab)).set_name("AB");  // as a form writes it: "AB "
    EXPECT_EQ(find_named(gcr::kMaterialHead, "ab "), ab);
    EXPECT_EQ(find_named(gcr::kPipeSectionHead, "AB"), 0);
    EXPECT_EQ(list_length(gcr::kMaterialHead), 2);
}

TEST_F(NamedRows, ANameTwiceIsRefused) {
    add_named(gcr::kLoadSetHead, named_row(kLoadSetRow, "L1"));
    add_named(gcr::kLoadSetHead, named_row(kLoadSetRow, "l1"));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Code dbm-406, please notify us"});
    EXPECT_EQ(list_length(gcr::kLoadSetHead), 1);
}

TEST_F(NamedRows, ExtraRowOfAPipeSection) {
    const int n = named_row(kPipeSectionRow, "P1");
    db_ptr(n)[1] = 0x09;
    db_ptr(n)[79] = 0x0A;
    EXPECT_EQ(extra_row(n), 0x090A);
}

// Lines: 1 comment, 2 FROM 10, 3 TO 20, 4 empty, 5 commented out 30,
// 6 bend point line 40, 7 FROM 50, 8 TO 40.
class Lines : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        add_line(kCommentLine, ' ', "");
        add_line(kPointLine, 'F', "10");
        add_line(kPointLine, ' ', "20");
        add_empty_line();
        add_line(kPointLine, 'c', "30");
        add_line(kBendPointLine, ' ', "40");
        add_line(kPointLine, 'f', "50");
        add_line(kPointLine, 'T', "40");
    }
};

TEST_F(Lines, KindsOfLine) {
    const bool point[] = {false, false, true, true, false, false, true, true, true, false};
    const bool comment[] = {false, true, false, false, false, false, false, false, false, false};
    for (int line = 0; line <= 9; ++line) {
        EXPECT_EQ(is_point_line(line), point[line]) << "line " << line;
        EXPECT_EQ(is_comment_line(line), comment[line]) << "line " << line;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Lines, Walking) {
    struct Case {
        int line, prev, next, prev_conn, next_conn;
    };
    const Case cases[] = {
        {2, 0, 3, 0, 3},  // FROM line: not connected backwards
        {3, 2, 6, 2, 6},
        {4, 3, 6, 3, 6},
        {6, 3, 7, 3, 0},  // the next point line starts a run
        {7, 6, 8, 0, 8},  // FROM although earlier point lines exist
        {8, 7, 0, 7, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(prev_point_line(c.line), c.prev) << "line " << c.line;
        EXPECT_EQ(next_point_line(c.line), c.next) << "line " << c.line;
        EXPECT_EQ(prev_connected(c.line), c.prev_conn) << "line " << c.line;
        EXPECT_EQ(next_connected(c.line), c.next_conn) << "line " << c.line;
    }
}

TEST_F(Lines, FindPointLineSkipsBendPointLines) {
    EXPECT_EQ(find_point_line("40"), 8);
    EXPECT_EQ(find_point_line("10"), 2);
    EXPECT_EQ(find_point_line("40   "), 8);  // trailing blanks do not count
    EXPECT_EQ(find_point_line("4"), 0);
    EXPECT_EQ(find_point_line("99"), 0);
}

using Names = DbTest;

TEST_F(Names, BaseNameOfAPath) {
    struct Case {
        const char* path;
        const char* base;
        const char* path_after;
    };
    const Case cases[] = {
        {"C:\\MODELS\\PLANT", "PLANT   ", "C:\\MODELS\\PLANT"},
        {"LONGMODELNAME", "LONGMODE", "LONGMODE"},
        {"plant   ", "plant   ", "plant"},
        {"A:X", "X       ", "A:X"},
        {"models/long_model_name", "long_mod", "models/long_mod"},
        {"name.extension", "name.ext", "name.ext"},
        {"", "        ", ""},
        // UTF-8 names: cut at whole characters, held in the code page.
        {"p\xC3\xBCmp", "p\x81mp    ", "p\xC3\xBCmp"},
        {"\xC3\xBC" "berstation", "\x81" "berstat", "\xC3\xBC" "berstat"},
        {"m/\xE6\xB0\xB4\xE6\xB3\xB5\xE7\xAB\x99\xE5\x9B\xBE\xE7\xA4\xBA\xE4\xBE\x8B\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89",
         "????????", "m/\xE6\xB0\xB4\xE6\xB3\xB5\xE7\xAB\x99\xE5\x9B\xBE\xE7\xA4\xBA\xE4\xBE\x8B\xE4\xB8\x80\xE4\xBA\x8C"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_EQ(getnam(path), c.base) << c.path;
        EXPECT_STREQ(path.c_str(), c.path_after) << c.path;
    }
}

// Names whose file would be another than the one named do not fit.
TEST_F(Names, ModelNameFitsWithAtMostEightCharactersAfterItsFolders) {
    struct Case {
        const char* name;
        bool fits;
    };
    const Case cases[] = {
        {"pumpstat", true},          {"pumpstation1", false},     {"plant   ", true},
        {"", true},                  {"plant.dbs", false},        {"/srv/models/plant", true},
        {"/srv/models/longmodel", false}, {"C:\\MODELS\\PLANT", true}, {"A:LONGMODEL", false},
        {"a_very_long_folder/x", true}, {"a_very_long_folder/xy", true},
        {"/srv/projects/plant-2/models/pump", true}, {"/srv/projects/plant-2/models/pumpstation", false},
        {"p\xC3\xBCmpstat", true}, {"p\xC3\xBCmpstati", false},
    };
    for (const Case& c : cases) EXPECT_EQ(model_name_fits(c.name), c.fits) << c.name;
    const std::string folders(kModelPathLength - 4, 'f');
    EXPECT_TRUE(model_name_fits(folders + "/abc"));
    EXPECT_FALSE(model_name_fits(folders + "/abcd"));
}

// A typed name is cut at the first "." of its file name only: folders may
// hold points, and ".." is a folder.
TEST_F(Names, TypedModelNameKeepsDottedFolders) {
    struct Case {
        const char* typed;
        const char* name;
    };
    const Case cases[] = {
        {"plant", "plant"},         {"plant.dbs  ", "plant"},      {"PLANT.DBS", "PLANT"},
        {"x.d/m", "x.d/m"},         {"x.d/m.dbs", "x.d/m"},        {"../tr/trunc", "../tr/trunc"},
        {"a b/pump ", "a b/pump"},  {"pump.old.dbs", "pump"},      {"/srv/p-2.1/m/pump.dbs", "/srv/p-2.1/m/pump"},
        {"", ""},                   {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(typed_model_name(c.typed), c.name) << c.typed;
}

TEST_F(Names, DebugSwitchNotesTheName) {
    setdebug("getnam");
    std::string path = "x\\PLANT";
    getnam(path);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"getnam - >PLANT   <"});
}

}  // namespace
}  // namespace ravo::test
