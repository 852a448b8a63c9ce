#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fresh_context.h"
#include "box_capture.h"
#include "values/bytes.h"
#include "db/model.h"
#include "core/debug.h"
#include "core/encode.h"

namespace ravo {
namespace {

// Clean debug switches and unit tables, and a model in the given unit system.
class Parse : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    void SetUp() override { use_units(kUnitsEnglish); }
    void use_units(uint16_t code) {
        put_u16(model().global, gcr::kUnits, code);
        put_u16(model().global, gcr::kUnits2, code);
        select_units(code, code);
    }
    test::BoxCapture boxes;
};

struct RealCase {
    const char* text;
    double value;
    uint16_t error;
};

template <typename Parser>
void check_reals(Parser parse, const RealCase* begin, const RealCase* end) {
    for (const RealCase* c = begin; c != end; ++c) {
        uint16_t error = 99;
        double v = parse(c->text, error);
        EXPECT_EQ(error, c->error) << "'" << c->text << "'";
        EXPECT_NEAR(v, c->value, 1e-9 * std::max(1.0, std::fabs(c->value))) << "'" << c->text << "'";
    }
}

TEST_F(Parse, Chtoint) {
    const struct {
        const char* text;
        int16_t value;
        uint16_t error;
    } cases[] = {
        {"", 0, 0},         {"    ", 0, 0},      {"12", 12, 0},     {" -12  ", -12, 0},
        {"+ 7", 7, 0},      {"- 7", -7, 0},      {"-", 0, 0},       {"32767", 32767, 0},
        {"32768", -32768, 0},  // 16-bit arithmetic wraps silently
        {"-32768", -32768, 0}, {"65537", 1, 0},
        {"1a", 0, 1},       {"1.5", 0, 1},       {"x", 0, 1},       {"--1", 0, 1},
        {"12 3", 0, 2},     {"12 x", 0, 2},
    };
    for (const auto& c : cases) {
        uint16_t error = 99;
        EXPECT_EQ(chtoint(c.text, error), c.value) << "'" << c.text << "'";
        EXPECT_EQ(error, c.error) << "'" << c.text << "'";
    }
}

TEST_F(Parse, Chtore) {
    const RealCase cases[] = {
        {"", 0, 0},          {"   ", 0, 0},       {"-", 0, 0},         {"1.5e3", 1500, 0},
        {"- 2", -2, 0},      {".5", 0.5, 0},      {"12.", 12, 0},      {"1 e 5", 1e5, 0},
        {"1.5E-2", 0.015, 0}, {"2e + 3", 2000, 0}, {" +3.25 ", 3.25, 0}, {"0e999", 0, 0},
        {"1x", 0, 1},        {"1/2", 0, 1},       {"1.2.3", 0, 2},     {"1.5x", 0, 2},
        {"1e5x", 0, 3},      {"1e5.0", 0, 3},     {"12 x", 0, 4},      {"1 2", 0, 4},
        {"1e5 5", 0, 4},
        {"1e999", 0, kOutOfRange},  // beyond a double: refused, not infinity
    };
    check_reals(chtore, std::begin(cases), std::end(cases));
}

TEST_F(Parse, Chtoft) {
    const RealCase cases[] = {
        {"", 0, 0},
        {"10'6\"1/2", 10 + 6.5 / 12, 0},
        {" 10 ' 6 \" 1 / 2 ", 10 + 6.5 / 12, 0},
        {"6\"", 0.5, 0},
        {"3/8", 0.03125, 0},
        {"5'", 5, 0},
        {"5' 6", 5.5, 0},
        {"2.5", 2.5, 0},
        {".5'", 0.5, 0},
        {"-5'6\"", -5.5, 0},
        {"- 1/4", -1.0 / 48, 0},
        {"x", 0, 1},
        {"-", 0, 1},
        {"5 6", 0, 3},
        {"1.2.3", 0, 3},
        {"5'x", 0, 4},
        {"5' 6 1/2", 0, 6},  // the inch mark is required before a fraction
        {"6\"x", 0, 7},
        {"6\" 1 2", 0, 9},
        {"6\"1/x", 0, 10},
        {"1/0", 0, 12},
        {"6\"1/.0", 0, 12},
        {"6\"1/2x", 0, 13},
    };
    check_reals(chtoft, std::begin(cases), std::end(cases));
}

TEST_F(Parse, ChtoinchTurnsFeetIntoInchesInEnglishUnitsOnly) {
    uint16_t error = 99;
    // Divided by the stored single-precision 1/12, so not exactly 120.
    double v = chtoinch("10'", error);
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(v, 120.0, 1e-5);
    EXPECT_NE(v, 120.0);
    EXPECT_EQ(chtoinch("120", error), 120.0);
    EXPECT_NEAR(chtoinch("1'6\"", error), 18.0, 1e-5);

    use_units(kUnitsSI);
    EXPECT_EQ(chtoinch("10'", error), 10.0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(chtoinch("120", error), 120.0);
}

TEST_F(Parse, ChtoinchFailsWithTheFeetAndInchesError) {
    const RealCase cases[] = {{"x", 0, 1}, {"5 6", 0, 3}, {"5' 6 1/2", 0, 6}, {"   ", 0, 0}};
    check_reals(chtoinch, std::begin(cases), std::end(cases));
}

TEST_F(Parse, RadiusField) {
    const RealCase cases[] = {
        {"l", -1.5, 0},           {"LONG", -1.5, 0},          {"Short", -1.0, 0},
        {"12", 12, 0},            {"0", 0, kOutOfRange},      {"-3", 0, kOutOfRange},
        {"", 0, kOutOfRange},     {"x", 0, kNotKeyword},      {"longer", 0, kNotKeyword},
    };
    check_reals(radius_field, std::begin(cases), std::end(cases));
    uint16_t error = 99;
    EXPECT_NEAR(radius_field("1'", error), 12.0, 1e-5);
    EXPECT_EQ(error, 0);
}

TEST_F(Parse, StiffnessField) {
    const RealCase cases[] = {
        {"R", 1.0E10, 0}, {"free", 1.0, 0},       {"f", 1.0, 0},         {"0", 0, 0},
        {"250.5", 250.5, 0}, {"-5", 0, kOutOfRange}, {"x", 0, kNotKeyword}, {"1'", 0, kNotKeyword},
    };
    check_reals(stiffness_field, std::begin(cases), std::end(cases));
}

TEST_F(Parse, KeywordFields) {
    using Field = int (*)(const char*);
    const struct {
        const char* name;
        Field field;
        const char* text;
        int value;
    } cases[] = {
        {"position", position_field, "   ", 1},  {"position", position_field, "", 1},
        {"position", position_field, "m", 2},    {"position", position_field, "FAR", 3},
        {"position", position_field, "n", 1},    {"position", position_field, "x", 0},
        {"code", code_field, "1", 1},            {"code", code_field, " 8 ", 8},
        {"code", code_field, "5", 0},            {"code", code_field, "12", 0},
        {"unit", unit_field, "m", 2},            {"unit", unit_field, "s", 3},
        {"unit", unit_field, "Eng", 1},          {"unit", unit_field, "x", 0},
        {"axis_xz", axis_xz_field, "x", 1},      {"axis_xz", axis_xz_field, "Z", 3},
        {"axis_xz", axis_xz_field, "Y", 0},
        {"tse", tse_field, "T", 1},              {"tse", tse_field, " ", 1},
        {"tse", tse_field, "stop", 2},           {"tse", tse_field, "e", 3},
        {"tse", tse_field, "x", 0},
        {"dof", dof_field, "  ", 1},             {"dof", dof_field, "tx", 1},
        {"dof", dof_field, "Ty", 2},             {"dof", dof_field, "RZ", 6},
        {"dof", dof_field, "RY ", 0},            {"dof", dof_field, "T", 0},
        {"axis_xyz", axis_xyz_field, " ", 1},    {"axis_xyz", axis_xyz_field, "y", 2},
        {"axis_xyz", axis_xyz_field, "Z", 3},    {"axis_xyz", axis_xyz_field, "", 0},
        {"axis_xyz", axis_xyz_field, "Z ", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.field(c.text), c.value) << c.name << " '" << c.text << "'";
}

TEST_F(Parse, YesNoField) {
    const struct {
        const char* text;
        int value;
        uint16_t error;
    } cases[] = {{"y", 1, 0}, {"YES", 1, 0}, {"No", 0, 0}, {"x", 0, 1}, {"", 0, 1}, {"yess", 0, 1}};
    for (const auto& c : cases) {
        uint16_t error = 99;
        EXPECT_EQ(yes_no_field(c.text, error), c.value) << "'" << c.text << "'";
        EXPECT_EQ(error, c.error) << "'" << c.text << "'";
    }
}

TEST_F(Parse, DebugNotesOnSuccessfulConversions) {
    uint16_t error;
    chtoint("-12", error);
    chtore("1.5e3", error);
    EXPECT_TRUE(boxes.empty());  // switches off: no notes

    setdebug("chtoint");
    setdebug("chtore");
    setdebug("chtoft");
    chtoint("-12", error);
    chtoint("1x", error);
    chtore("1.5e3", error);
    chtore("1.2.3", error);
    chtoft("5' 6", error);
    chtoft("1/0", error);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                                 "chtoint return -12, error=0",
                                 "chtore 1500.000000, sign=1, exp_sign=1, exponent=3.000000,error=0",
                                 "chtoft 5.500000, error=0",
                             }));
    for (const Box& b : boxes.boxes) EXPECT_EQ(b.kind, BoxKind::Note);
}

TEST_F(Parse, ChtoinchNoteShowsEveryResult) {
    setdebug("chtoinch");
    uint16_t error;
    chtoinch("10'", error);
    chtoinch("5 6", error);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"chtoinch 10' 119.999996, error=0",
                                                       "chtoinch 5 6 0.000000, error=3"}));
}

}  // namespace
}  // namespace ravo
