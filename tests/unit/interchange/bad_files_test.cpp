// Files that do not fit the model: every one is read to its end with the
// matching message, the model's limits hold, and nothing crashes or hangs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>

#include "interchange/tnfin.h"
#include "core/problems.h"
#include "tnf_fixture.h"

namespace ravo {
namespace {

using test::write_text;

class TnfBadFiles : public test::TnfTest {
protected:
    void import(const std::string& text) {
        write_text("bad.tnf", text);
        tnf_import("bad");
    }
    int count(BoxKind kind, const std::string& text_start) const {
        int n = 0;
        for (const Box& b : boxes.boxes)
            if (b.kind == kind && b.text.rfind(text_start, 0) == 0) ++n;
        return n;
    }
    static std::string repeated(const std::string& line, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += line;
        return text;
    }
};

TEST_F(TnfBadFiles, NamesThatAreNoRegularFileAreNotOpened) {
    struct Case {
        const char* what;
        void (*make)();
    };
    const Case cases[] = {
        {"a directory", [] { std::filesystem::create_directory("bad.tnf"); }},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("bad.tnf", 0600), 0); }},
        {"a device that never ends", [] { std::filesystem::create_symlink("/dev/zero", "bad.tnf"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.make();
        tnf_import("bad");
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{msg(15000) + " bad.tnf: " + msg(14148)});
        EXPECT_EQ(model_name_trimmed(), "SMALL");
        std::filesystem::remove_all("bad.tnf");
        TearDown();
    }
}

TEST_F(TnfBadFiles, EachFaultGivesItsMessage) {
    struct Case {
        const char* what;
        std::string text;
        BoxKind kind;
        uint16_t message;
        std::string rest;  // what follows the message text
    };
    const Case cases[] = {
        {"unknown keyword", "FROM 1\nSUPPORT 1\n", BoxKind::Error, 15007, " 2: SUPPORT 1"},
        {"blank line", "FROM 1\n\n", BoxKind::Error, 15007, " 2: "},
        {"numbered keyword", "007FROM   1  0\n", BoxKind::Error, 15007, " 1: 007FROM   1  0"},
        {"undefined pipe", "FROM 1 0 0 0 PX\n", BoxKind::Error, 15002, " PX"},
        {"undefined material", "FROM 1 0 0 0 * MX\n", BoxKind::Error, 15003, " MX"},
        {"undefined load set", "FROM 1 0 0 0 * * LX\n", BoxKind::Error, 15004, ""},
        {"element without its point", "FROM 1\nGUIDE 2\n", BoxKind::Error, 15006, " 2"},
        // Faults the line editing engine would take for its own: reported
        // as the file's, with the file and line.
        {"unreadable bend radius", "FROM 10 0 0 0\nTO 20 10 0 0\nTO 30 * 3 * Lonq\nTO 40 0 0 5\n",
         BoxKind::Error, 15011, " Lonq (bad.tnf, line 3)"},
        {"zero bend radius", "FROM 10 0 0 0\nTO 20 10 0 0\nTO 30 * 3 * 0\nTO 40 0 0 5\n",
         BoxKind::Error, 15011, " 0 (bad.tnf, line 3)"},
        {"loop closed at a bend", "FROM 10 0 0 0\nTO 20 10 0 0\nTO 30 0 10 0\nTO 70 -10 0 0 Long\n"
         "TO 10 0 -10 0\nTO 70 0 0 0\n", BoxKind::Error, 15012, " 70 (bad.tnf, line 6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        import(c.text);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{msg(c.message) + c.rest});
        TearDown();
    }
}

TEST_F(TnfBadFiles, OverlongLinesAndTokensAreCut) {
    const std::string name(40, '7');
    import("FROM " + name + " 123456789012 0 0\n" + "TITLE " + std::string(300, 't') + "\n");
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(row(1).point_name(), "77777");
    EXPECT_EQ(row(1).offset_text(0), "12345678");
    EXPECT_EQ(get_text(model().global, gcr::kTitles[0], gcr::kTitleWidth), std::string(40, 't'));
    // The rest of the long TITLE line is left out, with one warning that
    // gives the file's line number.
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{msg(15010) + " 2"});
}

// A binary file or one enormous line gives a handful of boxes, not one per
// line or per piece of a line.
TEST_F(TnfBadFiles, FloodsOfProblemsGiveAFewBoxesAndOneCount) {
    struct Case {
        const char* what;
        std::string text;
        size_t boxes;
    };
    std::string binary;
    std::mt19937 random(99);
    for (int i = 0; i < 100000; ++i) binary += static_cast<char>(random() & 0xFF);
    const Case cases[] = {
        {"1 MB title", "FROM 1\nTITLE " + std::string(1 << 20, 'x') + "\nTO 2 1\n", 1},
        {"100 KB of binary bytes", binary, FileProblems::kShown + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        import(c.text);
        EXPECT_EQ(boxes.boxes.size(), c.boxes);
        EXPECT_EQ(count(BoxKind::Internal, ""), 0);
        TearDown();
    }
}

// Ctrl-C during a long import is seen while the file is read, not only
// when the import has ended.
TEST_F(TnfBadFiles, CtrlCStopsALongImport) {
    struct BreakSeen {};
    dos_set_break_handler([] { throw BreakSeen{}; });
    write_text("long.tnf", "FROM 1\n" + repeated("COMMENT nothing to see\n", 50000));
    setdebug("tnfpass1");  // a note for every line the first pass reads
    dos_raise_break();
    EXPECT_THROW(tnf_import("long"), BreakSeen);
    EXPECT_LE(count(BoxKind::Note, "TNF1"), 1);
    dos_set_break_handler(nullptr);
    dos_clear_break();
}

TEST_F(TnfBadFiles, MoreThanSixTitlesKeepTheSixAndTheRecordAfterThem) {
    std::string text;
    for (int i = 1; i <= 8; ++i) text += "TITLE     line " + std::to_string(i) + "\n";
    const std::vector<uint8_t> after(model().global + 265, model().global + 308);
    import(text);
    EXPECT_EQ(trimmed(get_text(model().global, gcr::kTitles[5], gcr::kTitleWidth)), "line 6");
    EXPECT_EQ(std::vector<uint8_t>(model().global + 265, model().global + 308), after);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TnfBadFiles, BinaryBytesNeverCrash) {
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round) {
        SetUp();
        std::string text = "FROM 1 0 0 0\nTO 2 1\n";
        for (int i = 0; i < 3000; ++i) text += static_cast<char>(random() & 0xFF);
        import(text);
        EXPECT_LE(line_count(), kLineLimit);
        EXPECT_EQ(count(BoxKind::Internal, ""), 0);
        TearDown();
    }
}

TEST_F(TnfBadFiles, LineRecordsBeyondTheListingAreLeftWithOneNote) {
    for (int records : {kLineLimit, kLineLimit + 6}) {
        SCOPED_TRACE(records);
        SetUp();
        std::string text;
        for (int i = 1; i <= records; ++i) text += "TO " + std::to_string(i) + " 1\n";
        import(text);
        EXPECT_EQ(line_count(), kLineLimit);
        EXPECT_EQ(trimmed(row(kLineLimit).point_name()), std::to_string(kLineLimit));
        EXPECT_EQ(count(BoxKind::Note, msg(15008)), records > kLineLimit ? 1 : 0);
        EXPECT_EQ(count(BoxKind::Internal, ""), 0);
        TearDown();
    }
}

TEST_F(TnfBadFiles, ThousandsOfElementsStopWhenTheModelIsFull) {
    std::string text;
    for (int i = 1; i <= 900; ++i) text += "TO " + std::to_string(i) + " 1\n";
    for (int i = 1; i <= 900; ++i) text += repeated("RIGID " + std::to_string(i) + "\n", 3);
    import(text);
    EXPECT_LE(rows_allocated(), kMaxRows);
    EXPECT_EQ(count(BoxKind::Error, msg(15009)), 1);
    EXPECT_EQ(count(BoxKind::Internal, ""), 0);
    recount();
    EXPECT_GT(get_i16(model().global, gcr::kSupportCount), 700);

    // On one point, the fourth and every later element is refused: the
    // first few refusals get a box, the others one closing count.
    SetUp();
    import("FROM 1\n" + repeated("WEIGHT 1 * 5\n", 3000));
    EXPECT_EQ(count(BoxKind::Error, msg(15005)), FileProblems::kShown);
    EXPECT_EQ(count(BoxKind::Warning, ""), 0);
    EXPECT_EQ(count(BoxKind::Error, msg(1111) + " bad.tnf: " + msg(1112) + " " +
                                        std::to_string(2997 - FileProblems::kShown) + ", " + msg(1113) + " 0"),
              1);
    recount();
    EXPECT_EQ(get_i16(model().global, gcr::kWeightCount), 3);
}

// The problems past the shown boxes keep their severity in the closing box:
// an error hidden behind five warnings still makes it an error box.
TEST_F(TnfBadFiles, TheClosingCountKeepsAHiddenErrorAnError) {
    const std::string long_line = "COMMENT " + std::string(300, 'x') + "\n";
    struct Case {
        const char* what;
        std::string text;
        BoxKind closing;
        const char* counts;
    };
    const Case cases[] = {
        {"an unknown record after five cut lines", "FROM 1\n" + repeated(long_line, 5) + "NONSENSE 1\n",
         BoxKind::Error, " 1, "},
        {"six cut lines", "FROM 1\n" + repeated(long_line, 6), BoxKind::Warning, " 0, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        import(c.text);
        ASSERT_EQ(boxes.boxes.size(), FileProblems::kShown + 1u);
        const Box& closing = boxes.boxes.back();
        EXPECT_EQ(closing.kind, c.closing);
        EXPECT_EQ(closing.text, msg(1111) + " bad.tnf: " + msg(1112) + c.counts + msg(1113) + " " +
                                    (c.closing == BoxKind::Error ? "0" : "1"));
        TearDown();
    }
}

TEST_F(TnfBadFiles, ImpossibleBendIsReportedAndTheImportGoesOn) {
    import("FROM 1 0 0 0\nTO 2 1 * * 120\nTO 3 * 1\nRIGID 3\n");
    EXPECT_GE(count(BoxKind::Error, ""), 1);
    EXPECT_EQ(count(BoxKind::Internal, ""), 0);
    EXPECT_FALSE(row(2).flags() & kLineBendComputed);
    EXPECT_NE(row(3).attached(0), 0);
}

TEST_F(TnfBadFiles, EmptyFileGivesAnEmptyModelWithDefaults) {
    import("");
    EXPECT_EQ(line_count(), 0);
    EXPECT_EQ(get_i16(model().global, gcr::kPipingCode), 3);
    EXPECT_EQ(get_i16(model().global, gcr::kChanges), 1);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace ravo
