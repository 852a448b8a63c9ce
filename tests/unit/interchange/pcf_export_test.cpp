// Export of models as piping component files, and the way back: the
// sample's first components as written, the header of a metric Z-up model,
// and the round trip of the sample and of a model with every kind of row.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/bends.h"
#include "interchange/pcfin.h"
#include "interchange/pcfout.h"
#include "interchange/tnfin.h"
#include "tnf_fixture.h"
#include "values/dvec3.h"

namespace ravo {
namespace {

using test::read_text;
using test::write_text;

// The sample's first components, worked out from its lines: Y up turned to
// Z up, feet to inches, the flanges a third of the 6.625 in pipe long.
const char* const kSampleStart =
    "ISOGEN-FILES ISOGEN.FLS\r\n"
    "UNITS-BORE INCH\r\n"
    "UNITS-CO-ORDS INCH\r\n"
    "UNITS-WEIGHT LBS\r\n"
    "UNITS-BOLT-DIA INCH\r\n"
    "UNITS-BOLT-LENGTH INCH\r\n"
    "PIPELINE-REFERENCE pump\r\n"
    "SUPPORT\r\n"
    "    CO-ORDS 0.0000 0.0000 0.0000 6\r\n"
    "    NAME ANCHOR\r\n"
    "PIPE\r\n"
    "    END-POINT 0.0000 0.0000 0.0000 6\r\n"
    "    END-POINT 0.0000 0.0000 21.7917 6\r\n"
    "FLANGE\r\n"
    "    END-POINT 0.0000 0.0000 21.7917 6\r\n"
    "    END-POINT 0.0000 0.0000 24.0000 6\r\n"
    "    SKEY FLWN\r\n"
    "VALVE\r\n"
    "    END-POINT 0.0000 0.0000 24.0000 6\r\n"
    "    END-POINT 0.0000 0.0000 48.7917 6\r\n"
    "    SKEY VVFL\r\n"
    "    WEIGHT 310.0000\r\n"
    "FLANGE\r\n"
    "    END-POINT 0.0000 0.0000 48.7917 6\r\n"
    "    END-POINT 0.0000 0.0000 51.0000 6\r\n"
    "    SKEY FLWN\r\n"
    "ELBOW\r\n"
    "    END-POINT 0.0000 0.0000 51.0000 6\r\n"
    "    END-POINT 9.0000 0.0000 60.0000 6\r\n"
    "    CENTRE-POINT 0.0000 0.0000 60.0000 6\r\n"
    "    ANGLE 9000\r\n"
    "    BEND-RADIUS 9.0000\r\n"
    "    SKEY ELBW\r\n"
    "PIPE\r\n"
    "    END-POINT 9.0000 0.0000 60.0000 6\r\n"
    "    END-POINT 96.0000 0.0000 60.0000 6\r\n"
    "SUPPORT\r\n"
    "    CO-ORDS 96.0000 0.0000 60.0000 6\r\n"
    "    NAME RIGID\r\n"
    "PIPE\r\n"
    "    END-POINT 96.0000 0.0000 60.0000 6\r\n"
    "    END-POINT 161.3750 0.0000 60.0000 6\r\n"
    "TEE\r\n"
    "    END-POINT 161.3750 0.0000 60.0000 6\r\n"
    "    END-POINT 174.6250 0.0000 60.0000 6\r\n"
    "    CENTRE-POINT 168.0000 0.0000 60.0000 6\r\n"
    "    BRANCH1-POINT 168.0000 0.0000 53.3750 4\r\n"
    "    SKEY TEBW\r\n";

// A metric model with every kind of support and component: a bend, a tee
// where a branch leaves, a valve between flanges, a reducer, a flange at
// the start of the run, a tee on a bend (which has no branch), loads.
const std::initializer_list<std::string> kEveryKind = {
    "UNIT      SI",
    "PIPE      P1  6  40",
    "PIPE      P2  4  40",
    "FROM      10  0  0  0  P1",
    "TO        20  1000",
    "TO        30  1000  *  *  Long",
    "TO        40  *  1500",
    "TO        50  *  1000",
    "TO        60  *  1000",
    "TO        70  *  1000  *  *  P2",
    "TO        80  *  *  1000",
    "FROM      40  *  *  *  P2",
    "TO        90  *  *  -1500",
    "TO        100  1000  *  *  Long",
    "TO        110  *  1000",
    "ANCHOR    10",
    "FLANGE    10  *  Weld",
    "RIGID     20",
    "SPRING    20  *  100  200",
    "CONSTANT  20  *  50",
    "HANGER    30  Near",
    "SNUBBER   30  Far  1  0  1  0",
    "WEIGHT    30  Mid  100",
    "TEE       40  Welding",
    "GUIDE     40",
    "SIF       40  2  2",
    "VALVE     50  *  200",
    "FLANGE    50  *  Weld",
    "LINESTOP  50",
    "FLANGE    60  *  Weld",
    "REDUCER   60",
    "ROTATION  60  *  1  0  0  1",
    "INCLINED  70  *  1  2  3  1  0  0",
    "ONEWAY    70  *  +Y",
    "FORCE     70  *  1  2  3",
    "LIMITSTOP 80  *  1  *  *  *  0 0 1",
    "MASS      80  *  5",
    "CUT       80  0.5",
    "BELLOW    90  *  1  2  3",
    "TEE       100  Welding",
    "ANCHOR    110",
};

// What a round trip is to give back, in the file's frame and unit.
struct Snapshot {
    std::vector<dvec3> points;
    std::vector<std::pair<dvec3, double>> bends;  // bend point, radius
    std::map<int, int> counts;                    // rows by kind
    std::vector<std::pair<int, dvec3>> hung;      // supports, anchors and tees where they stand
};

Snapshot snapshot() {
    Snapshot s;
    const bool english = get_u16(model().global, gcr::kUnits) == kUnitsEnglish;
    const bool z_up = get_i16(model().global, gcr::kVerticalAxis) != 0;
    const double scale = english ? 12 : 1;
    for (int line = 1; line <= line_count(); ++line) {
        if (!is_point_line(line)) continue;
        const LineRow row(line_ptr(line));
        const dvec3 p = dvec(row_point(row));
        const dvec3 at = mul(z_up ? p : dvec3{p.x, -p.z, p.y}, scale);
        s.points.push_back(at);
        if (row.kind() == kBendPointLine) s.bends.push_back({at, bend_radius(line) * scale});
        for (int slot = 0; slot < 3; ++slot) {
            uint8_t* element = db_row(row.attached(slot));
            if (!element) continue;
            ++s.counts[element[0]];
            // A tee on a bend point has no branch to write.
            const bool branch_tee = element[0] == kTeeRow && row.kind() == kPointLine;
            if (element[0] == kSupportRow || element[0] == kAnchorRow || branch_tee) s.hung.push_back({element[0], at});
        }
    }
    return s;
}

bool near(const dvec3& a, const dvec3& b, double tolerance) { return len(sub(a, b)) <= tolerance; }

void expect_gives_back(const Snapshot& before, const Snapshot& after, double tolerance) {
    for (const dvec3& p : before.points)
        EXPECT_TRUE(std::any_of(after.points.begin(), after.points.end(), [&](const dvec3& q) { return near(p, q, tolerance); }))
            << "point " << p.x << " " << p.y << " " << p.z;
    for (const auto& [p, radius] : before.bends)
        EXPECT_TRUE(std::any_of(after.bends.begin(), after.bends.end(), [&](const auto& b) {
            return near(p, b.first, tolerance) && std::fabs(radius - b.second) <= tolerance;
        })) << "bend " << p.x << " " << p.y << " " << p.z;
    for (const int kind : {kValveRow, kFlangeRow, kReducerRow})
        EXPECT_EQ(after.counts.count(kind) ? after.counts.at(kind) : 0,
                  before.counts.count(kind) ? before.counts.at(kind) : 0)
            << "kind " << kind;
    for (const auto& [kind, p] : before.hung)
        EXPECT_TRUE(std::any_of(after.hung.begin(), after.hung.end(), [&](const auto& h) {
            return h.first == kind && near(p, h.second, tolerance);
        })) << "kind " << kind << " at " << p.x << " " << p.y << " " << p.z;
}

class PcfExport : public test::TnfTest {
protected:
    void import_neutral(const std::string& text) {
        write_text("model.tnf", text);
        tnf_import_file("model.tnf", "model");
        ASSERT_TRUE(texts(BoxKind::Error).empty()) << ::testing::PrintToString(boxes.texts());
        boxes.clear();
    }
    void import_sample() {
        tnf_import_file(RAVO_SOURCE_DIR "/examples/pump.tnf", "pump");
        boxes.clear();
    }
    // Exports, imports the file again, and compares.
    void round_trip(double tolerance) {
        const Snapshot before = snapshot();
        ASSERT_GE(before.points.size(), 10u);
        ASSERT_GE(before.bends.size(), 2u);
        ASSERT_GE(before.hung.size(), 5u);
        ASSERT_TRUE(pcf_write("trip.pcf"));
        boxes.clear();
        pcf_import_file("trip.pcf", "trip");
        EXPECT_TRUE(texts(BoxKind::Error).empty()) << ::testing::PrintToString(boxes.texts());
        EXPECT_EQ(get_i16(model().global, gcr::kVerticalAxis), 1);
        expect_gives_back(before, snapshot(), tolerance);
    }
};

TEST_F(PcfExport, WritesTheSampleComponentByComponent) {
    import_sample();
    ASSERT_TRUE(pcf_write("pump.pcf"));
    const std::string text = read_text("pump.pcf");
    EXPECT_EQ(text.substr(0, std::string(kSampleStart).size()), kSampleStart);
    // The weights, the SIF and the force have no component.
    EXPECT_EQ(texts(BoxKind::Warning),
              (std::vector<std::string>{"pump.pcf " + msg(15618) + ": " + msg(15620) + " (4)"}));
}

TEST_F(PcfExport, AMetricZUpModelIsWrittenAsItStandsWithoutItsBranchlessTee) {
    import_neutral(test::crlf({"UNIT SI", "PIPE P1 4 40", "FROM 10 0 0 0 P1", "TO 20 1000", "TO 30 * 1000", "TEE 20"}));
    put_i16(model().global, gcr::kVerticalAxis, 1);
    std::string skipped;
    EXPECT_EQ(pcf_text(skipped), std::string("ISOGEN-FILES ISOGEN.FLS\r\n"
                                             "UNITS-BORE INCH\r\n"
                                             "UNITS-CO-ORDS MM\r\n"
                                             "UNITS-WEIGHT KGS\r\n"
                                             "UNITS-BOLT-DIA INCH\r\n"
                                             "UNITS-BOLT-LENGTH MM\r\n"
                                             "PIPELINE-REFERENCE model\r\n"
                                             "PIPE\r\n"
                                             "    END-POINT 0.0000 0.0000 0.0000 4\r\n"
                                             "    END-POINT 1000.0000 0.0000 0.0000 4\r\n"
                                             "PIPE\r\n"
                                             "    END-POINT 1000.0000 0.0000 0.0000 4\r\n"
                                             "    END-POINT 1000.0000 1000.0000 0.0000 4\r\n"));
    EXPECT_EQ(skipped, msg(15619) + " (1)");
}

TEST_F(PcfExport, WhatHasNoPlaceIsCountedInTheWarning) {
    import_neutral(test::crlf({"PIPE P1 4 40", "FROM 10 0 0 0 P1", "TO 20 10", "TO 30 10", "RIGID 20", "ANCHOR 30"}));
    // The point of a damaged model.
    set_row_point(row(2), vec3{std::nanf(""), 0, 0});
    std::string skipped;
    const std::string text = pcf_text(skipped);
    EXPECT_EQ(skipped, msg(15621) + " (1), " + msg(15405) + " (1)");
    // Nothing stands on the point that cannot be placed nor joins it.
    EXPECT_EQ(text.find("PIPE\r\n"), std::string::npos);
    EXPECT_NE(text.find("    NAME ANCHOR\r\n"), std::string::npos);
}

TEST_F(PcfExport, TheSampleComesBackTurnedZUp) {
    import_sample();
    round_trip(0.02);
}

TEST_F(PcfExport, AModelOfEveryKindComesBack) {
    import_neutral(test::crlf(kEveryKind));
    std::string skipped;
    pcf_text(skipped);
    EXPECT_EQ(skipped, msg(15619) + " (1), " + msg(15620) + " (6)");
    round_trip(0.5);
}

}  // namespace
}  // namespace ravo
