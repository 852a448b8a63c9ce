#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "box_capture.h"
#include "values/bytes.h"
#include "fresh_context.h"
#include "db/dbio.h"
#include "db/graphic_template.h"
#include "db/model.h"
#include "core/settings.h"
#include "core/problems.h"
#include "tools/switches.h"
#include "core/debug.h"
#include "core/pathname.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "core/message.h"
#include "core/encode.h"
#include "scratch.h"
#include "work_folder.h"

namespace ravo {
namespace {

namespace fs = std::filesystem;

std::string refusal(const std::string& word) { return std::string(msg_text(12301)) + " - " + word; }

std::vector<uint8_t> global_bytes() {
    return std::vector<uint8_t>(global_template(), global_template() + kGlobalRecordSize);
}
std::vector<uint8_t> graphic_bytes() {
    return std::vector<uint8_t>(graphic_template(), graphic_template() + kGraphicSettingsSize);
}

// Every switch test starts from the defaults, in a folder of its own so the
// files the switches open stay apart.
class Switches : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    test::BoxCapture boxes_;
    test::WorkFolder dir_{"ravo-config"};
};

// ---- adapters ----------------------------------------------------------------

TEST_F(Switches, AdapterKeywordsChooseDeviceAndColours) {
    struct Case {
        const char* word;
        int device;
        int colours;
        int font;
    };
    const Case cases[] = {
        {"-AT&T", 128, 2, 0},      {"-at&t", 128, 2, 0},     {"-ATI800", 533, 16, 0},
        {"-ati800x", 533, 16, 0},  {"-ATI1024", 535, 16, 0}, {"-CGA4", 4, 4, 0},
        {"-CGA", 6, 2, 0},         {"-cga2", 6, 2, 0},       {"-DEB", 130, 16, 0},
        {"-EGALOW", 528, 16, 0},   {"-EGAHIGH", 560, 16, 0}, {"/EGA", 560, 16, 0},
        {"-ega", 560, 16, 0},      {"-hercules", 8, 2, 0},   {"-HERC", 8, 2, 0},
        {"-MCGA", 563, 2, 0},      {"/vga", 562, 16, 0},     {"-WYSEHIGH", 64, 2, 48},
        {"-WYSEMED", 65, 2, 48},   {"-wyselow", 66, 2, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        settings() = Settings{};
        EXPECT_EQ(apply_switch(c.word), 0);
        EXPECT_EQ(settings().adapter_device, c.device);
        EXPECT_EQ(settings().adapter_colours, c.colours);
        EXPECT_EQ(settings().font, c.font);
    }
    EXPECT_TRUE(boxes_.empty());
}

// ---- stored values -----------------------------------------------------------

TEST_F(Switches, StoredValuesTakeTheirArgument) {
    struct Case {
        const char* word;
        std::function<bool(const Settings&)> stored;
    };
    const Case cases[] = {
        {"-printer2", [](const Settings& s) { return s.printer == 2; }},
        {"-PRINTER3", [](const Settings& s) { return s.printer == 3; }},
        {"-font1", [](const Settings& s) { return s.font == 1; }},
        {"-font98", [](const Settings& s) { return s.font == 98; }},
        {"-slower250", [](const Settings& s) { return s.slower == 250; }},
        {"-l_beg5", [](const Settings& s) { return s.l_beg == 5; }},
        {"-l_end20", [](const Settings& s) { return s.l_end == 20; }},
        {"-l_tot16", [](const Settings& s) { return s.l_tot == 16; }},
        {"-l_adv10", [](const Settings& s) { return s.l_adv == 10; }},
        {"-l_page66", [](const Settings& s) { return s.l_page == 66; }},
        {"-backup5", [](const Settings& s) { return s.backup == 5; }},
        {"-baud9600", [](const Settings& s) { return s.baud == 9600; }},
        {"-baud110", [](const Settings& s) { return s.baud == 110; }},
        {"-comport2", [](const Settings& s) { return s.comport == 2; }},
        {"-ftdis0", [](const Settings& s) { return s.ftdis == 0; }},
        {"-ftdis3", [](const Settings& s) { return s.ftdis == 3; }},
        {"-FRP_SIF1.75", [](const Settings& s) { return s.frp_sif == 1.75; }},
        {"-OccGapTol.5", [](const Settings& s) { return s.occ_gap_tol == 0.5; }},
        {"-MaxError3", [](const Settings& s) { return s.max_error == 3; }},
        {"-MaxWarning-2", [](const Settings& s) { return s.max_warning == -2; }},
        {"-mtot100", [](const Settings& s) { return s.mtot == 100; }},
        {"-mtot9000", [](const Settings& s) { return s.mtot == 8189; }},  // only lowers
        {"-HangerMedium", [](const Settings& s) { return s.hanger == 1; }},
        {"-HangerLong", [](const Settings& s) { return s.hanger == 2; }},
        {"-SpecLoglog", [](const Settings& s) { return s.spectrum == 2; }},
        {"-internal", [](const Settings& s) { return s.internal; }},
        {"-Marbeckgrun", [](const Settings& s) { return s.support_type; }},
        {"-SupportType", [](const Settings& s) { return s.support_type; }},
        {"-NoPullDown", [](const Settings& s) { return s.no_pull_down; }},
        {"-ftlbs", [](const Settings& s) { return s.ftlbs; }},
        {"-activepX", [](const Settings& s) { return s.activep; }},  // a prefix keyword
        {"-add_diff", [](const Settings& s) { return s.add_diff; }},
        {"-altstress", [](const Settings& s) { return s.altstress; }},
        {"-BothEnd", [](const Settings& s) { return s.both_end; }},
        {"-bendschedule", [](const Settings& s) { return s.bend_schedule; }},
        {"-bendsameid", [](const Settings& s) { return s.bend_same_id; }},
        {"-ExpGapInd", [](const Settings& s) { return s.exp_gap_ind; }},
        {"-FRP_FF", [](const Settings& s) { return s.frp_ff; }},
        {"-FrictionLock", [](const Settings& s) { return s.friction_lock; }},
        {"-hotmodu", [](const Settings& s) { return s.hotmodu; }},
        {"-modal", [](const Settings& s) { return s.modal; }},
        {"-nominalk", [](const Settings& s) { return s.nominalk; }},
        {"-NoFriction", [](const Settings& s) { return s.no_friction; }},
        {"-OccGapDep", [](const Settings& s) { return s.occ_gap_dep; }},
        {"-OccGapInd", [](const Settings& s) { return s.occ_gap_ind; }},
        {"-PElongation", [](const Settings& s) { return s.p_elongation; }},
        {"-PThrust", [](const Settings& s) { return s.p_thrust; }},
        {"-RotateFace", [](const Settings& s) { return s.rotate_face; }},
        {"-ssLocal", [](const Settings& s) { return s.ss_local; }},
        {"-TimePeak", [](const Settings& s) { return s.time_peak; }},
        {"-bourdon1", [](const Settings& s) {
             return s.bourdon == std::array<bool, 5>{true, true, true, true, true};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        settings() = Settings{};
        EXPECT_EQ(apply_switch(c.word), 0);
        EXPECT_TRUE(c.stored(settings()));
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Switches, LaterSwitchesOverrideEarlierOnes) {
    const char* words[] = {"-printer2",  "-printer3", "-HangerLong", "-HangerShort",
                           "-bourdon1",  "-bourdon0", "-SpecLoglog", "-SpecLinear",
                           "-mtot100",   "-mtot50",   "-mtot70"};
    for (const char* w : words) EXPECT_EQ(apply_switch(w), 0) << w;
    EXPECT_EQ(settings().printer, 3);
    EXPECT_EQ(settings().hanger, 0);
    EXPECT_EQ(settings().bourdon, (std::array<bool, 5>{}));
    EXPECT_EQ(settings().spectrum, 1);
    EXPECT_EQ(settings().mtot, 50);
}

TEST_F(Switches, ListingNumbersStoreZeroForAnInvalidNumberWithoutComplaint) {
    for (const char* w : {"-l_begx", "-l_end1.5", "-l_tot-", "-l_adv9 9", "-l_pageQ"})
        EXPECT_EQ(apply_switch(w), 0) << w;
    EXPECT_TRUE(boxes_.empty());
    const Settings& s = settings();
    EXPECT_EQ(s.l_beg, 0);
    EXPECT_EQ(s.l_end, 0);
    EXPECT_EQ(s.l_tot, 0);
    EXPECT_EQ(s.l_adv, 0);
    EXPECT_EQ(s.l_page, 0);
}

TEST_F(Switches, BackupKeepsZeroEvenWhenItsNumberIsRefused) {
    EXPECT_EQ(apply_switch("-backup7x"), 1);
    EXPECT_EQ(settings().backup, 0);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{refusal("-backup7x")});
}

TEST_F(Switches, ColoursSetTheAttributeAndItsReverse) {
    EXPECT_EQ(apply_switch("-ColorWork30"), 0);  // 0x1E: yellow on blue
    EXPECT_EQ(screen_layout().work, 0x1E);
    EXPECT_EQ(screen_layout().work_highlight, 0x61);
    EXPECT_EQ(apply_switch("-colormenu244"), 0);  // 0xF4: blinking red on white
    EXPECT_EQ(screen_layout().menu, 0xF4);
    EXPECT_EQ(screen_layout().menu_highlight, 0x47);
}

// ---- new-model defaults -------------------------------------------------------

TEST_F(Switches, NewModelDefaultsGoIntoTheGlobalTemplate) {
    struct Case {
        const char* word;
        int offset;
        std::string bytes;  // what the switch leaves there
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"-ABSOLUTE", gcr::kSpectrumMethod, "\x03"s},
        {"-SRSS", gcr::kSpectrumMethod, "\x00"s},
        {"-ansi1", gcr::kPipingCode, "\x01\x00"s},
        {"-ANSI3", gcr::kPipingCode, "\x03\x00"s},
        {"-ansi4", gcr::kPipingCode, "\x04\x00"s},
        {"-ansi8", gcr::kPipingCode, "\x08\x00"s},
        {"-class2", gcr::kPipingCode, "\x02\x00"s},
        {"-CSRSS", gcr::kCombinationMethod, "\x00"s},
        {"-CDIRECT", gcr::kCombinationMethod, "\x02"s},
        {"-CCSF12", gcr::kCombinationMethod, "\x01\xEE"s "12   \x00"s},
        {"-CCSF1.6", gcr::kCcsfValue, "2    \x00"s},
        {"-CoordAbsolute", gcr::kCoordinateMode, "\x01\xEE"s},
        {"-MSRSS", gcr::kModalMethod, "\x00"s},
        {"-MDIRECT", gcr::kModalMethod, "\x02"s},
        {"-MABSOLUTE", gcr::kModalMethod, "\x03"s},
        {"-e_factor1.5", gcr::kEFactor, "1.50    \x00"s},
        {"-f_factor-2", gcr::kFFactor, "-2.00   \x00"s},
        {"-f_factor123456789", gcr::kFFactor, "        \x00"s},  // does not fit its field
        {"-ambient70", gcr::kAmbient, "70      \x00"s},
        {"-ambient-12.5", gcr::kAmbient, "-12.5   \x00"s},
        {"-Z_up", gcr::kVerticalAxis, "\x01\x00"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        uint8_t* t = global_template();
        std::memset(t + c.offset, 0xEE, c.bytes.size());
        EXPECT_EQ(apply_switch(c.word), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(t + c.offset), c.bytes.size()), c.bytes);
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Switches, ZUpGivesTheGraphicTemplateItsRotation) {
    ASSERT_EQ(apply_switch("-Z_up"), 0);
    const uint32_t bits[9] = {0xBF350529, 0x3F350529, 0x00000000, 0xBED10625, 0xBED10625,
                              0x3F510625, 0x3F13CD36, 0x3F13CD36, 0x3F13CD36};
    const uint8_t* record = graphic_template() + gset::kRecord;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(get_u32(record, grec::kViewMatrix + 4 * i), bits[i]) << "element " << i;
    EXPECT_EQ(get_u16(global_template(), gcr::kVerticalAxis), 1);
}

TEST_F(Switches, UnitSystemsSelectTablesAndDefaults) {
    ASSERT_EQ(apply_switch("-usi"), 0);
    const uint8_t* t = global_template();
    EXPECT_EQ(selected_units(0), kUnitsSI);
    EXPECT_EQ(selected_units(1), kUnitsSI);
    EXPECT_EQ(get_u16(t, gcr::kUnits), kUnitsSI);
    EXPECT_EQ(get_u16(t, gcr::kUnits2), kUnitsSI);
    EXPECT_EQ(get_text(t, gcr::kFurtherAnalysis, 9), "2.54    ");
    EXPECT_EQ(get_text(t, gcr::kAmbient, 9), "21      ");

    ASSERT_EQ(apply_switch("-UENGLISH"), 0);
    EXPECT_EQ(selected_units(0), kUnitsEnglish);
    EXPECT_EQ(selected_units(1), kUnitsEnglish);
    EXPECT_EQ(get_u16(t, gcr::kUnits), kUnitsEnglish);
    EXPECT_EQ(get_u16(t, gcr::kUnits2), kUnitsEnglish);
    EXPECT_EQ(get_text(t, gcr::kFurtherAnalysis, 9), "2.54    ");  // English keeps the SI texts
}

TEST_F(Switches, FtlbsShowsEnglishMomentsInFootPounds) {
    ASSERT_EQ(apply_switch("-ftlbs"), 0);
    const uint32_t twelfth = 0x3DAAAAAB;
    EXPECT_STREQ(unit_label(7), "ft-lbs");
    EXPECT_EQ(std::bit_cast<uint32_t>(unit_factor(7)), twelfth);
    EXPECT_STREQ(unit_label(6), "inch-lb");  // the other moment entry stays
    EXPECT_EQ(unit_factor(6), 1.0f);
    select_units(kUnitsSI, kUnitsSI);  // the SI table is not touched
    EXPECT_STREQ(unit_label(7), "Newton-m");
    EXPECT_EQ(std::bit_cast<uint32_t>(unit_factor(7)), 0x3DE761A4u);
}

TEST_F(Switches, SiKeepsAnAmbientGivenBeforeIt) {
    ASSERT_EQ(apply_switch("-ambient70"), 0);
    ASSERT_EQ(apply_switch("-usi"), 0);
    EXPECT_EQ(get_text(global_template(), gcr::kAmbient, 9), "70      ");
}

TEST_F(Switches, ASwitchNeverChangesTheModelInMemory) {
    std::memset(model().global, 0x55, kGlobalRecordSize);
    std::memset(model().graphic, 0x55, kGraphicSettingsSize);
    for (const char* w : {"-ansi8", "-usi", "-Z_up", "-CCSF3", "-e_factor2", "-MDIRECT"})
        ASSERT_EQ(apply_switch(w), 0) << w;
    for (int i = 0; i < kGlobalRecordSize; ++i) ASSERT_EQ(model().global[i], 0x55) << i;
    for (int i = 0; i < kGraphicSettingsSize; ++i) ASSERT_EQ(model().graphic[i], 0x55) << i;
}

// ---- refused switches -----------------------------------------------------------

TEST_F(Switches, RefusedSwitchesShowTheWordAndChangeNothing) {
    ASSERT_EQ(apply_switch("-printer2"), 0);
    const Settings before = settings();
    const std::vector<uint8_t> global = global_bytes();
    const std::vector<uint8_t> graphic = graphic_bytes();
    const char* words[] = {
        "-EGAX",          // exact keywords take nothing after them
        "-EG",            "-usix",         "-u",            "-internals",
        "-printer4",      "-printer0",     "-printer",      "-printerx",
        "-printer2 3",    "-font0",        "-font99",       "-comport3",
        "-ftdis4",        "-baud1000",     "-baud",         "-ColorWork256",
        "-ColorMenu-1",   "-ColorWorkx",   "-CCSFx",        "-e_factor1.2.3",
        "-f_factor1e5x",  "-ambientx",     "-ambient123456789",  // more than its field holds
        "-FRP_SIFx",      "-OccGapTol--1", "-MaxErrorx",    "-slower1.5",
        "-mtotx",         "-l_beg25",      "-l_end-1",      "-l_tot26",
        "-g",             "-jump",         "-kilo",         "-quiet",
        "-xyz",           "-yes",          "-Zdown",        "-t",
        "-",              "/",             "-1",            "-_",
        "EGA",            "",              "-%s%n%d",       "-\x01\xfe\xff",
    };
    for (const char* w : words) {
        SCOPED_TRACE(w);
        boxes_.clear();
        EXPECT_EQ(apply_switch(w), 1);
        EXPECT_EQ(boxes_.texts(), std::vector<std::string>{refusal(w)});
        EXPECT_TRUE(settings() == before);
        EXPECT_EQ(global_bytes(), global);
        EXPECT_EQ(graphic_bytes(), graphic);
    }
}

// ---- debug switches and files ---------------------------------------------------

TEST_F(Switches, DebugGroupAddsTheRestOfTheWord) {
    EXPECT_EQ(apply_switch("-dAlloc"), 0);
    EXPECT_EQ(apply_switch("/dpath"), 0);
    EXPECT_EQ(apply_switch("-DEB"), 0);  // a device, not a debug switch
    EXPECT_TRUE(debug_on("alloc"));
    EXPECT_TRUE(debug_on("PATH"));
    EXPECT_FALSE(debug_on("EB"));
    EXPECT_EQ(settings().adapter_device, 130);
}

TEST_F(Switches, TraceFileIsCreatedAndReplacedByALaterOne) {
    test::write_text("first.trc", "old contents\n");
    ASSERT_EQ(apply_switch("-ofirst.trc"), 0);
    ASSERT_NE(trace_stream(), nullptr);
    std::fputs("one\n", trace_stream());
    ASSERT_EQ(apply_switch("-osecond.trc"), 0);  // closes the first
    std::fputs("two\n", trace_stream());
    close_trace_stream();
    EXPECT_EQ(test::read_text("first.trc"), "one\n");
    EXPECT_EQ(test::read_text("second.trc"), "two\n");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Switches, OccGapKeywordsComeBeforeTraceFileNames) {
    EXPECT_EQ(apply_switch("-OccGapDep"), 0);
    EXPECT_EQ(trace_stream(), nullptr);
    EXPECT_FALSE(fs::exists("ccGapDep"));
}

TEST_F(Switches, KeyLogIsAppendedAndReplayFileIsRead) {
    test::write_text("session.log", "earlier session\n");
    test::write_text("demo.key", "65\n");
    ASSERT_EQ(apply_switch("-wsession.log"), 0);
    ASSERT_EQ(apply_switch("-rdemo.key"), 0);
    EXPECT_TRUE(key_replaying());
    EXPECT_EQ(getkey(), 65);
    key_close_log();
    std::string log = test::read_text("session.log");
    EXPECT_EQ(log.rfind("earlier session\n*** Session begin ", 0), 0u) << log;
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Switches, FilesThatCannotBeOpenedAreReportedByName) {
    struct Case {
        const char* word;
        const char* name;
    };
    const Case cases[] = {
        {"-ono/such/folder/t.trc", "no/such/folder/t.trc"},
        {"-rmissing.key", "missing.key"},
        {"-wno/such/folder/k.log", "no/such/folder/k.log"},
        {"-r%s%n", "%s%n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        boxes_.clear();
        EXPECT_EQ(apply_switch(c.word), 1);
        EXPECT_EQ(boxes_.texts(), std::vector<std::string>{std::string("Can not open ") + c.name});
    }
    EXPECT_EQ(trace_stream(), nullptr);
    EXPECT_FALSE(key_replaying());
}

// ---- the configuration file -----------------------------------------------------

TEST_F(Switches, ConfigFileAppliesItsLinesInOrder) {
    using namespace std::string_literals;
    const std::string long_piece = "-l_tot12" + std::string(127 - 8, ' ');
    test::write_text("flexaris.cnf",
               "   -printer2 ; selects the second port\n"
               "; a comment line\n"
               "\n"
               "      \n"
               "Company Name =   Pipe Works of the North\n"
               "-EGAX\n"
               "-CGA;no blank before the comment\n"
               "-VGA\r\n" +  // a DOS line end
                   long_piece + "-font7 and the rest of a long line\n" +  // passed over
                   "-l_beg6\x00-EGAX\n"s +  // a NUL ends the line's text
                   "\x01\xfe\n"
                   "-dpath");  // the last line has no line end
    read_config();
    const Settings& s = settings();
    EXPECT_EQ(s.printer, 2);
    EXPECT_EQ(s.company_name, "Pipe Works of the North    ");
    EXPECT_EQ(s.adapter_device, 562);
    EXPECT_EQ(s.l_tot, 12);
    EXPECT_EQ(s.font, Settings{}.font);
    EXPECT_EQ(s.l_beg, 6);
    EXPECT_TRUE(debug_on("path"));
    EXPECT_EQ(boxes_.texts(),
              (std::vector<std::string>{refusal("-EGAX") + " (flexaris.cnf, line 6)",
                                        std::string(msg_text(12306)) + " 9",
                                        refusal("\x01\xfe") + " (flexaris.cnf, line 11)"}));
}

// A file that is no configuration (binary bytes, one enormous line) gives a
// few boxes and one count, not a box per line or per piece of a line.
TEST_F(Switches, ConfigFileFloodsGiveAFewBoxesAndOneCount) {
    struct Case {
        const char* what;
        std::string text;
        size_t boxes;
    };
    std::string binary;
    std::mt19937 random(7);
    for (int i = 0; i < 100000; ++i) binary += static_cast<char>(random() & 0xFF);
    const Case cases[] = {
        {"1 MB line", "-printer2\n" + std::string(1 << 20, 'x') + "\n-printer3\n", 2},
        {"100 KB of binary bytes", binary, FileProblems::kShown + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings() = Settings{};
        boxes_.clear();
        test::write_text("flexaris.cnf", c.text);
        read_config();
        EXPECT_EQ(boxes_.boxes.size(), c.boxes);
    }
    // The 1 MB line is one refused switch and one cut line, and the lines
    // around it still count.
    test::write_text("flexaris.cnf", cases[0].text);
    boxes_.clear();
    read_config();
    EXPECT_EQ(settings().printer, 3);
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{
                                  std::string(msg_text(12306)) + " 2",
                                  refusal(std::string(127, 'x')) + " (flexaris.cnf, line 2)"}));
}

TEST_F(Switches, CompanyNameLines) {
    struct Case {
        const char* line;
        const char* name;
    };
    const Case cases[] = {
        {"Company Name=Acme", "Acme                       "},
        {"; COMPANY NAME = ACME PIPING", "ACME PIPING                "},
        {"Company Name = A name far longer than the field allows",
         "A name far longer than the "},
        {"-printer3 Company Name", "---- Your Company Name ----"},  // no "=": ignored
        {"company name = lower case is a switch line", "---- Your Company Name ----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        settings() = Settings{};
        boxes_.clear();
        test::write_text("flexaris.cnf", std::string(c.line) + "\n");
        read_config();
        EXPECT_EQ(settings().company_name, c.name);
        EXPECT_EQ(settings().printer, 1);  // a company-name line is never a switch
    }
}

TEST_F(Switches, MissingConfigFileIsSkippedSilently) {
    read_config();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(settings() == Settings{});
}

TEST_F(Switches, ConfigFileIsFoundInTheProgramDirectory) {
    fs::create_directories("bin");
    test::write_text("bin/flexaris.cnf", "-printer3\n");
    set_program_directory((dir_ / "bin" / "ravo").string());
    read_config();
    EXPECT_EQ(settings().printer, 3);
    test::write_text("flexaris.cnf", "-printer2\n");  // a copy in the current folder comes first
    read_config();
    EXPECT_EQ(settings().printer, 2);
}

}  // namespace
}  // namespace ravo
