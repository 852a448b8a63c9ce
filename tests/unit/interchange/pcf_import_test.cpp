// Import of hand-written piping component files: the neutral records each
// kind of component turns into, the model the import builds from them, and
// the faults that refuse a file.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/bends.h"
#include "interchange/pcf.h"
#include "interchange/pcfin.h"
#include "interchange/tnfin.h"
#include "tnf_fixture.h"

namespace ravo {
namespace {

using test::write_text;

// A PCF of the given units and records; attribute lines start with ">".
std::string pcf(const char* units, std::initializer_list<std::string> records) {
    std::string text = "ISOGEN-FILES ISOGEN.FLS\n";
    text += units;
    for (const std::string& r : records) text += (r[0] == '>' ? "    " + r.substr(1) : r) + "\n";
    return text;
}
constexpr const char* kMm = "UNITS-BORE MM\nUNITS-CO-ORDS MM\nPIPELINE-REFERENCE L1\n";
constexpr const char* kInch = "UNITS-BORE INCH\nUNITS-CO-ORDS INCH\nPIPELINE-REFERENCE L1\n";
constexpr const char* kInchBoreMm = "UNITS-BORE INCH\nUNITS-CO-ORDS MM\nPIPELINE-REFERENCE L1\n";

// The records of a neutral file with every run of blanks made one blank.
std::vector<std::string> records(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line, word;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string joined;
        while (words >> word) joined += (joined.empty() ? "" : " ") + word;
        out.push_back(joined);
    }
    return out;
}

struct NeutralCase {
    const char* name;
    std::string pcf;
    std::vector<std::string> neutral;  // after the TITLE records
};

std::vector<NeutralCase> neutral_cases() {
    const std::string xy_elbow = pcf(kInch, {"PIPE", ">END-POINT 0 0 0 4", ">END-POINT 100 0 0 4", "ELBOW",
                                             ">END-POINT 100 0 0 4", ">END-POINT 106 6 0 4", ">CENTRE-POINT 106 0 0 4",
                                             "PIPE", ">END-POINT 106 6 0 4", ">END-POINT 106 50 0 4"});
    return {
        {"StraightLineInMillimetres",
         pcf(kMm, {"PIPE", ">END-POINT 0 0 0 150 words after", ">END-POINT +1000 0 0 150", ">ITEM-CODE X1"}),
         {"UNIT SI", "PIPE P1 6 STD", "FROM 10 0 0 0 P1", "TO 20 1000 0 0"}},
        {"ElbowInXY", xy_elbow,
         {"UNIT English", "PIPE P1 4 STD", "FROM 10 0 0 0 P1", "TO 20 8.8333 0 0 6", "TO 30 0 4.1667 0"}},
        {"ElbowInXZ",
         pcf(kInch, {"PIPE", ">END-POINT 0 0 0 4", ">END-POINT 100 0 0 4", "BEND", ">END-POINT 100 0 0 4",
                     ">END-POINT 106 0 6 4", ">CENTRE-POINT 106 0 0", ">ANGLE 9000", "PIPE", ">END-POINT 106 0 6 4",
                     ">END-POINT 106 0 50 4"}),
         {"UNIT English", "PIPE P1 4 STD", "FROM 10 0 0 0 P1", "TO 20 8.8333 0 0 6", "TO 30 0 0 4.1667"}},
        {"ElbowInYZ",
         pcf(kInch, {"PIPE", ">END-POINT 0 0 0 4", ">END-POINT 0 100 0 4", "ELBOW", ">END-POINT 0 100 0 4",
                     ">END-POINT 0 106 -6 4", ">CENTRE-POINT 0 106 0 4", "PIPE", ">END-POINT 0 106 -6 4",
                     ">END-POINT 0 106 -50 4"}),
         {"UNIT English", "PIPE P1 4 STD", "FROM 10 0 0 0 P1", "TO 20 0 8.8333 0 6", "TO 30 0 0 -4.1667"}},
        {"TeeWithItsBranch",
         pcf(kMm, {"PIPE", ">END-POINT 0 0 0 150", ">END-POINT 1000 0 0 150", "TEE", ">END-POINT 1000 0 0 150",
                   ">END-POINT 1300 0 0 150", ">CENTRE-POINT 1150 0 0 150", ">BRANCH1-POINT 1150 150 0 100", "PIPE",
                   ">END-POINT 1300 0 0 150", ">END-POINT 2000 0 0 150", "PIPE", ">END-POINT 1150 150 0 100",
                   ">END-POINT 1150 1000 0 100"}),
         {"UNIT SI", "PIPE P1 6 STD", "PIPE P2 4 STD", "FROM 10 0 0 0 P1", "TO 20 1000 0 0", "TO 30 150 0 0",
          "TO 40 150 0 0", "TO 50 700 0 0", "FROM 30 * * * P2", "TO 60 0 150 0", "TO 70 0 850 0",
          "TEE 30 Welding"}},
        {"OletSplitsItsPipe",
         pcf(kMm, {"PIPE", ">END-POINT 0 0 0 150", ">END-POINT 1000 0 0 150", "OLET", ">CENTRE-POINT 400 0 0",
                   ">BRANCH1-POINT 400 0 100 50", "PIPE", ">END-POINT 400 0 100 50", ">END-POINT 400 0 600 50"}),
         {"UNIT SI", "PIPE P1 6 STD", "PIPE P2 2 STD", "FROM 10 0 0 0 P1", "TO 20 400 0 0", "TO 30 600 0 0",
          "FROM 20 * * * P2", "TO 40 0 0 100", "TO 50 0 0 500", "TEE 20 Other"}},
        {"ValveBetweenTwoFlanges",
         pcf(kMm, {"PIPE", ">END-POINT 0 0 0 100", ">END-POINT 1000 0 0 100", "FLANGE", ">END-POINT 1000 0 0 100",
                   ">END-POINT 1100 0 0 100", "GASKET", ">END-POINT 1100 0 0 100", ">END-POINT 1103 0 0 100", "VALVE",
                   ">END-POINT 1103 0 0 100", ">END-POINT 1403 0 0 100", ">WEIGHT 50", "GASKET",
                   ">END-POINT 1403 0 0 100", ">END-POINT 1406 0 0 100", "FLANGE", ">END-POINT 1406 0 0 100",
                   ">END-POINT 1506 0 0 100", "PIPE", ">END-POINT 1506 0 0 100", ">END-POINT 2500 0 0 100"}),
         {"UNIT SI", "PIPE P1 4 STD", "FROM 10 0 0 0 P1", "TO 20 1000 0 0", "TO 30 100 0 0", "TO 40 303 0 0",
          "TO 50 103 0 0", "TO 60 994 0 0", "VALVE 30 * 50", "FLANGE 30 * Weld", "FLANGE 40 * Weld"}},
        {"ValveWeightInPoundsForAMetricModel",
         pcf("UNITS-BORE MM\nUNITS-CO-ORDS MM\nUNITS-WEIGHT LBS\n",
             {"VALVE", ">END-POINT 0 0 0 100", ">END-POINT 300 0 0 100", ">WEIGHT 100"}),
         {"UNIT SI", "PIPE P1 4 STD", "FROM 10 0 0 0 P1", "TO 20 300 0 0", "VALVE 10 * 45.3592"}},
        {"ReducerChangesTheSection",
         pcf(kInchBoreMm, {"PIPE", ">END-POINT 0 0 0 6", ">END-POINT 1000 0 0 6", "REDUCER-ECCENTRIC",
                           ">END-POINT 1000 0 0 6", ">END-POINT 1150 0 0 4", "PIPE", ">END-POINT 1150 0 0 4",
                           ">END-POINT 2000 0 0 4"}),
         {"UNIT SI", "PIPE P1 6 STD", "PIPE P2 4 STD", "FROM 10 0 0 0 P1", "TO 20 1000 0 0", "TO 30 150 0 0 * P2",
          "TO 40 850 0 0", "REDUCER 20"}},
        {"SupportInsideAPipe",
         pcf(kMm, {"PIPE", ">END-POINT 0 0 0 150", ">END-POINT 3000 0 0 150", "SUPPORT", ">CO-ORDS 1200 0 0",
                   ">NAME PS-1"}),
         {"UNIT SI", "PIPE P1 6 STD", "FROM 10 0 0 0 P1", "TO 20 1200 0 0", "TO 30 1800 0 0", "RIGID 20"}},
        {"AnchorsBySkeyOrNameAndSupportsSharingAPoint",
         pcf(kMm, {"SUPPORT", ">CO-ORDS 0 0 0", ">SKEY ANCH", "PIPE", ">END-POINT 0 0 0 150",
                   ">END-POINT 1000 0 0 150", "SUPPORT", ">CO-ORDS 1000 0 0.3", ">NAME ANC-7", "SUPPORT",
                   ">CO-ORDS 1000 0 0", ">SKEY 01HG"}),
         {"UNIT SI", "PIPE P1 6 STD", "FROM 10 0 0 0 P1", "TO 20 1000 0 0", "ANCHOR 10", "ANCHOR 20", "RIGID 20"}},
        {"SupportsOnAnElbow",
         xy_elbow + "SUPPORT\n    CO-ORDS 106 0 0\nSUPPORT\n    CO-ORDS 100 0 0\nSUPPORT\n    CO-ORDS 106 6 0\n",
         {"UNIT English", "PIPE P1 4 STD", "FROM 10 0 0 0 P1", "TO 20 8.8333 0 0 6", "TO 30 0 4.1667 0", "RIGID 20",
          "RIGID 20 Near", "RIGID 20 Far"}},
        {"PipelinesThatDoNotTouchAreRunsOfTheirOwn",
         "UNITS-BORE MM\nUNITS-CO-ORDS MM\nPIPELINE-REFERENCE A\nPIPE\n    END-POINT 0 0 0 150\n"
         "    END-POINT 1000 0 0 150\nPIPELINE-REFERENCE B\nPIPE\n    END-POINT 1000 500 0 150\n"
         "    END-POINT 0 500 0 150\n\nMATERIALS\nITEM-CODE X1\n    DESCRIPTION PIPE\n",
         {"TITLE B", "UNIT SI", "PIPE P1 6 STD", "FROM 10 0 0 0 P1", "TO 20 1000 0 0", "FROM 30 1000 500 0",
          "TO 40 -1000 0 0"}},
    };
}

class PcfNeutralCases : public ::testing::TestWithParam<NeutralCase> {
protected:
    void SetUp() override {
        msg_open(RAVO_DATA_DIR "/ravo.msg");
        set_program_directory(std::string(RAVO_DATA_DIR) + "/");
        lib_open();
    }
    FreshContext context_;
};

TEST_P(PcfNeutralCases, GiveTheirNeutralRecords) {
    const PcfRead read = pcf_read(GetParam().pcf);
    ASSERT_FALSE(read.fault) << read.fault->message << " at " << read.fault->line;
    const PcfNeutral neutral = pcf_to_neutral(read.file);
    ASSERT_FALSE(neutral.fault) << neutral.fault->message << " at " << neutral.fault->line;
    std::vector<std::string> got = records(neutral.text);
    got.erase(got.begin());  // the first pipeline's TITLE
    EXPECT_EQ(got, GetParam().neutral);
    EXPECT_TRUE(neutral.corner_elbows.empty());
}

INSTANTIATE_TEST_SUITE_P(Components, PcfNeutralCases, ::testing::ValuesIn(neutral_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct BadCase {
    const char* name;
    std::string pcf;
    uint16_t message;
    int line;
};

std::vector<BadCase> bad_cases() {
    const std::string pipe = "PIPE\n    END-POINT 0 0 0 150\n    END-POINT 1000 0 0 150\n";
    return {
        {"NotAPcfAtAll", "hello world\nthis is text\n", kMsgPcfNotPcf, 1},
        {"BinaryBytes", std::string("UNITS-BORE MM\n\0\1\2", 17), kMsgPcfNotPcf, 2},
        {"NoComponents", std::string(kMm), kMsgPcfNoComponents, 3},
        {"UnknownUnit", "UNITS-CO-ORDS FEET\n" + pipe, kMsgPcfUnit, 1},
        {"BoreNoNumber", pcf(kMm, {"PIPE", ">END-POINT 0 0 0 six", ">END-POINT 1000 0 0 150"}), kMsgPcfNotNumber, 6},
        {"CoordinateNoNumber", pcf(kMm, {"PIPE", ">END-POINT 0 0 0 150", ">END-POINT 1000 x 0 150"}),
         kMsgPcfNotNumber, 7},
        {"WeightNoNumber", pcf(kMm, {"VALVE", ">END-POINT 0 0 0 150", ">END-POINT 1000 0 0 150", ">WEIGHT heavy"}),
         kMsgPcfNotNumber, 8},
        {"PipeWithOneEnd", pcf(kMm, {"PIPE", ">END-POINT 0 0 0 150"}), kMsgPcfLacks, 5},
        {"ElbowWithoutCentre",
         pcf(kMm, {"ELBOW", ">END-POINT 0 0 0 150", ">END-POINT 100 100 0 150", ">SKEY ELBW"}), kMsgPcfLacks, 5},
        {"OletWithoutBranch", pcf(kMm, {"OLET", ">CENTRE-POINT 0 0 0"}), kMsgPcfLacks, 5},
        {"SupportWithoutCoOrds", pcf(kMm, {"SUPPORT", ">NAME S1"}), kMsgPcfLacks, 5},
        {"ThreeEndsAtOnePoint", std::string(kMm) + pipe + pipe.substr(0, 5) +
                                    "    END-POINT 1000 0 0 150\n    END-POINT 1000 900 0 150\n" + pipe.substr(0, 5) +
                                    "    END-POINT 1000 0.2 0 150\n    END-POINT 1000 -900 0 150\n",
         kMsgPcfCrowded, 10},
        {"SupportOffThePipe", std::string(kMm) + pipe + "SUPPORT\n    CO-ORDS 500 10 0\n", kMsgPcfOffPipe, 7},
        {"OletOffThePipe",
         std::string(kMm) + pipe + "OLET\n    CENTRE-POINT 1500 0 0\n    BRANCH1-POINT 1500 100 0 50\n",
         kMsgPcfOffPipe, 7},
        {"BoreThatIsNoDn", pcf(kMm, {"PIPE", ">END-POINT 0 0 0 90", ">END-POINT 1000 0 0 90"}), kMsgPcfNoDn, 5},
        {"PipeWhoseEndsMeet", pcf(kMm, {"PIPE", ">END-POINT 0 0 0 150", ">END-POINT 0.3 0 0 150"}),
         kMsgPcfZeroLength, 5},
        {"CoordinateTooLargeForAField", pcf(kMm, {"PIPE", ">END-POINT 0 0 0 150", ">END-POINT 123456789 0 0 150"}),
         kMsgPcfTooLarge, 5},
    };
}

class PcfBadFiles : public test::TnfTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(PcfBadFiles, AreRefusedNamingTheLineAndKeepTheModel) {
    write_text("keep.tnf", test::crlf({"FROM 10 0 0 0", "TO 20 5 0 0"}));
    tnf_import("keep");
    boxes.clear();
    write_text("bad.pcf", GetParam().pcf);
    pcf_import_file("bad.pcf", "bad");
    const std::vector<std::string> errors = texts(BoxKind::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(errors[0].rfind(msg(GetParam().message) + " " + std::to_string(GetParam().line) + ":", 0), 0u)
        << errors[0];
    EXPECT_EQ(trimmed(model_name()), "keep");
    EXPECT_EQ(line_count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Faults, PcfBadFiles, ::testing::ValuesIn(bad_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class PcfImport : public test::TnfTest {
protected:
    void import(const std::string& text) {
        write_text("line.pcf", text);
        pcf_import_file("line.pcf", "line");
    }
};

TEST_F(PcfImport, BuildsAZUpModelWhoseBendsMeetTheElbowEnds) {
    import(pcf(kInch, {"PIPE", ">END-POINT 0 0 0 4", ">END-POINT 100 0 0 4", "ELBOW", ">END-POINT 100 0 0 4",
                       ">END-POINT 106 0 6 4", ">CENTRE-POINT 106 0 0 4", "PIPE", ">END-POINT 106 0 6 4",
                       ">END-POINT 106 0 50 4"}));
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(trimmed(model_name()), "line");
    EXPECT_EQ(get_u16(model().global, gcr::kUnits), kUnitsEnglish);
    EXPECT_EQ(get_i16(model().global, gcr::kVerticalAxis), 1);
    ASSERT_EQ(line_count(), 3);
    ASSERT_EQ(row(2).kind(), kBendPointLine);
    const BendPointLineRow bend(line_ptr(2));
    // Feet in the model, the end points within the joint tolerance.
    expect_near(node(bend.near_node()), {100.0f / 12, 0, 0}, 0.02 / 12);
    expect_near(node(bend.far_node()), {106.0f / 12, 0, 0.5f}, 0.02 / 12);
    EXPECT_NEAR(bend_radius(2), 0.5, 1e-4);
    // The section is the library's 4 inch standard wall.
    const PipeSection section(db_row(row(3).pipe_section(), kPipeSectionRow));
    EXPECT_EQ(trimmed(section.outside_diameter()), "4.500");
    EXPECT_EQ(trimmed(section.wall_thickness()), "0.237");
}

TEST_F(PcfImport, AnElbowWhoseNeighboursLeaveItsTangentsKeepsItsCorner) {
    import(pcf(kMm, {"PIPE", ">END-POINT 0 0 0 100", ">END-POINT 1000 0 0 100", "ELBOW", ">END-POINT 1000 0 0 100",
                     ">END-POINT 1150 150 0 100", ">CENTRE-POINT 1150 0 0 100", "PIPE", ">END-POINT 1150 150 0 100",
                     ">END-POINT 1300 900 0 100"}));
    const std::vector<std::string> warnings = texts(BoxKind::Warning);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(warnings[0], msg(15612) + " 8");
    EXPECT_TRUE(texts(BoxKind::Error).empty());
    ASSERT_EQ(line_count(), 3);
    EXPECT_EQ(row(2).kind(), kPointLine);
    expect_near(point(2), {1150, 0, 0});
}

TEST_F(PcfImport, CountsTheRecordsItPassesOverAndNamesUnknownSizes) {
    import(pcf(kInch, {"PIPE", ">END-POINT 0 0 0 7", ">END-POINT 100 0 0 7", "INSTRUMENT-TAG", ">TEXT A",
                       "COMPONENT-WITHOUT-ENDS", "MESSAGE-SQUARE", ">END-POINT 0 0 0 7"}));
    const std::vector<std::string> warnings = texts(BoxKind::Warning);
    EXPECT_EQ(warnings, (std::vector<std::string>{msg(15611) + " 3", msg(15617) + " 7"}));
    EXPECT_EQ(line_count(), 2);
}

}  // namespace
}  // namespace ravo
