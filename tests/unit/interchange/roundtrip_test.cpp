// Round trips: a neutral file read and written again, a model exported
// twice, and a model saved and opened between two exports.

#include <gtest/gtest.h>

#include <string>

#include "interchange/tnfin.h"
#include "interchange/tnfout.h"
#include "tnf_fixture.h"

namespace ravo {
namespace {

using test::crlf;
using test::read_text;
using test::write_text;

// A file in the form the export writes, holding every record kind.
const std::string kCanonical = crlf({
    "TITLE     Round trip",
    "TITLE     leading blanks",
    "TITLE",
    "TITLE",
    "TITLE",
    "TITLE     last",
    "UNIT      SI",
    "GLOBAL    B31.8  21  1.0  1.33  8  33  12  3  5",
    "COMMENT      indented comment",
    "FROM      10  0  0  0  P6  M1  L1",
    "PIPE      P6  6  40  168.275  7.112  1  2  3  4",
    "MATERIAL  M1  NSTD  7.85  *  20  200  11.7  100  195",
    "ALLOWABLE M1  138  *  *  120",
    "LOAD      L1  1.5  120  *  *  *  2",
    "ANCHOR    10  *  1  2  3  4  5  6  *  *  *  *  *  *  *  *  *  *  *  *  a  b  c  d  e  f  FreeY",
    "TO        20  3000  *  *  Long  P2  M2",
    "PIPE      P2  4  *  114.3  6.02",
    "MATERIAL  M2  CS",
    "ALLOWABLE M2",
    "CONSTANT  20  Near  900",
    "SNUBBER   20  Far  1E9  0  1  0",
    "ROTATION  20  Mid  5  1  0  0",
    "TO        30  *  -2000  *  450",
    "INCLINED  30  Near  1  2  3  0.6  0.8  0",
    "LINESTOP  30  Far",
    "HANGER    30  Near",
    "TO        40  *  *  1500",
    "MASS      40  *  12",
    "CUT       40  5",
    "BELLOW    40  1  3  d1  d2  d5  d3  d6  d4",
    "TO        50  1000",
    "TEE       50  Other  1.2  3.4",
    "TEE       50  Extruded  7",
    "FLANGE    50  *  Double  300  4  6",
});

class TnfRoundTrip : public test::TnfTest {
protected:
    static std::string export_of(const std::string& text) {
        write_text("SMALL.tnf", text);
        tnf_import("SMALL");
        tnf_export();
        return read_text("SMALL.tnf");
    }
};

TEST_F(TnfRoundTrip, ExportOfAnImportedFileGivesBackItsRecords) {
    EXPECT_EQ(export_of(kCanonical), kCanonical);
    EXPECT_TRUE(boxes.empty()) << boxes.texts()[0];
}

TEST_F(TnfRoundTrip, WhatTheFileDoesNotCarryComesBackChanged) {
    const std::string in = crlf({
        "FROM      1  0  0  0",
        "RIGID     1  Far",           // a position on a straight line
        "TO        *  1",             // an unnamed point
        "TO        .x  2",            // a "."-named point
        "COMMENT   7  3  *  *",       // a commented-out point
        "TO        9  *  *  *  short",
        "FLANGE    9  Far  *",        // type 0 comes back as Weld
        "TEE       9  Branch",        // Branch comes back as Other
        "LIMITSTOP 9  Near  1  *  *  *  0 1 0",
    });
    const std::string out = export_of(in);
    const std::string header = "TITLE\r\nTITLE\r\nTITLE\r\nTITLE\r\nTITLE\r\nTITLE\r\nUNIT      English\r\n"
                               "GLOBAL    B31.3  70  1.0  1.33  8  33  12  3  5\r\n";
    EXPECT_EQ(out, header + crlf({
                                "FROM      1  0  0  0",
                                "RIGID     1",
                                "TO        .2  1",
                                "TO        .3  2",
                                "COMMENT   7  3",
                                "TO        9  *  *  *  Short",
                                "FLANGE    9  Far  Weld",
                                "TEE       9  Other",
                                "LIMITSTOP 9  Near  1  *  *  *  0  1  0",
                            }));
}

TEST_F(TnfRoundTrip, SampleModelSurvivesExportSaveAndOpen) {
    const std::string pump = read_text(std::string(RAVO_SOURCE_DIR) + "/examples/pump.tnf");
    ASSERT_FALSE(pump.empty());
    const std::string first = export_of(pump);
    EXPECT_TRUE(texts(BoxKind::Error).empty()) << texts(BoxKind::Error)[0];
    EXPECT_TRUE(texts(BoxKind::Internal).empty());
    EXPECT_TRUE(texts(BoxKind::Warning).empty()) << texts(BoxKind::Warning)[0];
    // Every element record of the sample found its line.
    EXPECT_EQ(first.find("ANCHOR    10\r\n") != std::string::npos, true);
    // Its title lines and comments fit their fields: they come back whole.
    for (size_t at = 0, end; (end = pump.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string record = pump.substr(at, end - at);
        if (record.rfind("TITLE", 0) == 0 || record.rfind("COMMENT", 0) == 0) {
            EXPECT_NE(("\n" + first).find("\n" + record + "\r\n"), std::string::npos) << record;
        }
    }
    // Reading the export again, and saving and opening the model between
    // two exports, give the same file.
    EXPECT_EQ(export_of(first), first);
    db_save("SMALL", true);
    ASSERT_EQ(db_open("SMALL"), 0);
    tnf_export();
    EXPECT_EQ(read_text("SMALL.tnf"), first);
}

}  // namespace
}  // namespace ravo
