// The model database file: new models, saving, opening, stamps and damage.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fresh_context.h"
#include "db/graphic_template.h"
#include "db_fixture.h"
#include "core/program.h"

namespace ravo::test {
namespace {

using namespace std::string_literals;

std::string bytes_at(const uint8_t* p, int offset, size_t n) {
    return std::string(reinterpret_cast<const char*>(p) + offset, n);
}

uint32_t bits_at(const uint8_t* p, int offset) { return get_u32(p, offset); }

// ---- new models ---------------------------------------------------------------

using NewModel = DbTest;

TEST_F(NewModel, GlobalRecordFromTheTemplate) {
    set_clock("1999-07-04 09:05:03.07");
    db_new("plant");
    const uint8_t* g = model().global;
    struct Case {
        int offset;
        std::string bytes;
    };
    const Case cases[] = {
        {0, "4.40 xxx\0\0"s},
        {10, "plant   \0"s},
        {19, std::string(39, ' ') + '\0' + '\0'},
        {224, std::string(39, ' ') + '\0' + '\0'},
        {265, std::string(19, ' ') + '\0'},
        {306, "\0 "s},
        {326, "70      \0"s},
        {344, "1.33    \0"s},
        {380, "        \0"s},
        {389, " \0\0"s},
        {392, "1     \0"s},
        {399, ".100    \0"s},
        {484, "1.0     \0"s},
        {493, "07/04/99\0  \0"s},
        {505, "09:05:03.07\0"s},
        {517, "07/04/99\0  \0"s},
        {529, "09:05:03.07\0"s},
        {541, "07/04/99\0  \0"s},
        {553, "09:05:03.07\0"s},
        {565, "00/00/00\0  \0"s},
        {577, "00:00:00.00\0"s},
        {589, " "s},
        {850, "\x01\x03" "10   \0"s},
        {916, std::string(9, ' ') + '\0'},
        {936, "\x02"s},
    };
    for (const Case& c : cases) EXPECT_EQ(bytes_at(g, c.offset, c.bytes.size()), c.bytes) << c.offset;
    const int words[][2] = {{308, 3}, {310, 1}, {312, 1}, {318, 1}, {320, 1}, {324, -132},
                            {590, 0}, {592, 0}, {606, 0}, {608, 0},  {612, 0}, {928, 0}};
    for (const auto& w : words) EXPECT_EQ(get_i16(g, w[0]), w[1]) << w[0];
    EXPECT_EQ(model_name(), "plant" + std::string(15, ' '));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(NewModel, ScreenRecordHeaderAndEmptyLineTable) {
    std::memset(model().screen, 0xAA, kScreenRecordSize);  // what an earlier model left
    db_new("m");
    const uint8_t* s = model().screen;
    EXPECT_EQ(get_i16(s, 0), 0);
    EXPECT_EQ(get_i16(s, 2), 1);
    EXPECT_EQ(get_i16(s, 4), 1);
    EXPECT_EQ(get_i16(s, 6), 1);
    EXPECT_EQ(get_i16(s, 12), 12);
    EXPECT_TRUE(std::all_of(s + 14, s + kScreenRecordSize, [](uint8_t b) { return b == 0; }));
}

TEST_F(NewModel, GraphicSettingsFromTheTemplate) {
    db_new("m");
    const uint8_t* a = model().graphic;
    const uint8_t* r = a + gset::kRecord;
    EXPECT_EQ(bytes_at(a, 0, 26), std::string(12, ' ') + '\0' + std::string(12, ' ') + '\0');
    EXPECT_EQ(get_i16(r, 4), 1);
    EXPECT_EQ(get_i16(r, 6), 999);
    EXPECT_EQ(get_i16(r, 8), 1);
    const uint32_t view[] = {0x3F350529, 0x00000000, 0xBF350529, 0xBED10625, 0x3F510625,
                             0xBED10625, 0x3F13CD36, 0x3F13CD36, 0x3F13CD36};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(bits_at(r, 88 + 4 * i), view[i]) << "matrix " << i;
    const std::pair<int, uint32_t> reals[] = {{10, 0}, {18, 0x41100000}, {22, 0x40C00000},
                                              {34, 0x41100000}, {38, 0x40C00000},
                                              {334, 0x3F800000}, {414, 0x42C80000}};
    for (const auto& [offset, bits] : reals) EXPECT_EQ(bits_at(r, offset), bits) << offset;
    // Items: colour, shown, size text "10". Items 24 and 29 start hidden in
    // a new model although the template shows them.
    const std::pair<int, std::string> items[] = {
        {0, "\x03\x01" "10\0\0"s},  {1, "\x0E\x01" "10\0\0"s},  {22, "\x02\x01" "10\0\0"s},
        {23, "\x01\x01" "10\0\0"s}, {24, "\x03\x00" "10\0\0"s}, {25, "\x07\x01" "10\0\0"s},
        {28, "\x04\x01" "10\0\0"s}, {29, "\x03\x00" "10\0\0"s}, {32, "\x03\x01" "10\0\0"s},
    };
    for (const auto& [item, bytes] : items) EXPECT_EQ(bytes_at(r, 125 + 6 * item, 6), bytes) << item;
    EXPECT_EQ(bytes_at(r, 323, 11), "\x03\x01" "10\0\0\x03\x01" "10\0"s);
    EXPECT_EQ(bytes_at(r, 338, 27), "        \0        \0        \0"s);
    EXPECT_EQ(graphic_template()[gset::kRecord + 270], 1);
    EXPECT_EQ(graphic_template()[gset::kRecord + 300], 1);
}

TEST_F(NewModel, TemplatesTakeConfiguredDefaultsInTheirContextOnly) {
    put_i16(global_template(), gcr::kPipingCode, 1);
    put_i16(global_template(), gcr::kVerticalAxis, 1);
    for (int i = 0; i < 9; ++i)
        put_f32(graphic_template() + gset::kRecord, grec::kViewMatrix + 4 * i, grec::kZUpView[i]);
    db_new("z");
    EXPECT_EQ(get_i16(model().global, gcr::kPipingCode), 1);
    EXPECT_EQ(get_i16(model().global, gcr::kVerticalAxis), 1);
    const uint32_t z_up[] = {0xBF350529, 0x3F350529, 0x00000000, 0xBED10625, 0xBED10625,
                             0x3F510625, 0x3F13CD36, 0x3F13CD36, 0x3F13CD36};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(bits_at(model().graphic + gset::kRecord, 88 + 4 * i), z_up[i]) << i;

    FreshContext another;
    db_new("y");
    EXPECT_EQ(get_i16(model().global, gcr::kPipingCode), 3);
    EXPECT_EQ(bits_at(model().graphic + gset::kRecord, 88), 0x3F350529u);
}

TEST_F(NewModel, ReplacesTheRowsAndRedrawsTheListing) {
    for (int i = 0; i < 20; ++i) db_next();
    std::vector<std::pair<int, int>> repaints;
    set_listing_repaint([&](int from, int to) { repaints.emplace_back(from, to); });
    db_new("m");
    EXPECT_EQ(block_count(), 0);
    EXPECT_TRUE(model().blocks.empty());
    EXPECT_EQ(repaints, (std::vector<std::pair<int, int>>{{1, 0}}));
}

// The stamps hold a two-digit year: only a date no PC clock can hold is a
// reason to warn, not every date after 1999.
TEST_F(NewModel, WarnsOnlyWhenTheClockDateIsOutOfRange) {
    const struct {
        const char* clock;
        bool warns;
    } cases[] = {
        {"1985-03-05 12:00:00.00", false},
        {"2024-03-05 12:00:00.00", false},
        {"2099-12-31 12:00:00.00", false},
        {"1979-12-31 12:00:00.00", true},
        {"2100-01-01 12:00:00.00", true},
    };
    for (const auto& c : cases) {
        boxes.clear();
        set_clock(c.clock);
        db_new("m");
        EXPECT_EQ(boxes.texts(), c.warns ? std::vector<std::string>{msg_text(12300)}
                                         : std::vector<std::string>{})
            << c.clock;
    }
    set_clock("2024-03-05 12:00:00.00");
    db_new("m");
    EXPECT_EQ(bytes_at(model().global, 493, 8), "03/05/24");
}

// ---- saving and opening ---------------------------------------------------------

// A small model: three lines, a support on the second, a material.
void build_model(const char* name) {
    db_new(name);
    int line = 0;
    for (const char* point : {"10", "20", "30"}) {
        const int n = db_next();
        PointLineRow row(db_ptr(n));
        row.set_kind(kPointLine);
        row.set_letter(line == 0 ? 'F' : ' ');
        row.set_point_name(point);
        row.set_offset_text(0, "10.0");
        row.set_coord(0, 10.0f * static_cast<float>(line));
        row.set_line_number(++line);
        put_i16(model().screen, scr::line_entry(line), n);
    }
    put_i16(model().screen, scr::kLineCount, line);
    const int support = db_next();
    Support s(db_ptr(support));
    s.set_kind(kSupportRow);
    s.set_type(kRigid);
    s.set_line_row(get_i16(model().screen, scr::line_entry(2)));
    link_row(support);
    const int material = db_next();
    Material m(db_ptr(material));
    m.set_kind(kMaterialRow);
    m.set_name("A53");
    add_named(gcr::kMaterialHead, material);
    for (int i = 0; i < 14; ++i) db_next();  // into a second block
    db_free(10);
}

bool is_stamp_byte(size_t i) {
    return (i >= 517 && i < 541) || (i >= 565 && i < 589);  // opening and time of use
}

using SaveOpen = DbTest;

TEST_F(SaveOpen, UnchangedModelSavesTheSameBytesApartFromTheStamps) {
    build_model("plant");
    db_save("plant", true);
    const std::vector<uint8_t> first = test::read_bytes("plant.dbs");
    ASSERT_EQ(first.size(), static_cast<size_t>(kFileBlocks + 2 * kBlockSize));

    model_reset();
    ASSERT_EQ(db_open("plant"), 0);
    EXPECT_EQ(rows_allocated(), 32);
    EXPECT_EQ(find_named(gcr::kMaterialHead, "a53"), 5);
    dos_pause(3725.5);
    db_save("plant", true);
    const std::vector<uint8_t> second = test::read_bytes("plant.dbs");
    ASSERT_EQ(second.size(), first.size());
    size_t stamps_changed = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        if (is_stamp_byte(i))
            stamps_changed += first[i] != second[i];
        else
            EXPECT_EQ(first[i], second[i]) << "byte " << i;
    }
    EXPECT_GT(stamps_changed, 0u);
    // The last change stamp stays; the time of use has grown by the pause.
    EXPECT_EQ(bytes_at(second.data(), 541, 24), bytes_at(first.data(), 541, 24));
    EXPECT_EQ(get_i16(second.data(), 590), get_i16(first.data(), 590));
    EXPECT_EQ(get_text(second.data(), 577, 12), "01:02:05.50");
    EXPECT_EQ(get_text(second.data(), 529, 12), "11:02:05.50");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SaveOpen, EmptyModelIsTheThreeRecordsOnly) {
    db_new("empty");
    db_save("empty", true);
    EXPECT_EQ(test::read_bytes("empty.dbs").size(), 3804u);
    ASSERT_EQ(db_open("empty"), 0);
    EXPECT_EQ(block_count(), 0);
}

TEST_F(SaveOpen, OpeningStampsTheFileUnlessAccessdateIsSet) {
    build_model("m");
    db_save("m", true);
    const std::vector<uint8_t> saved = test::read_bytes("m.dbs");
    std::filesystem::copy_file("m.dbs", "kept.dbs");
    dos_pause(60);

    ASSERT_EQ(db_open("m"), 0);
    const std::vector<uint8_t> stamped = test::read_bytes("m.dbs");
    EXPECT_EQ(get_text(stamped.data(), 529, 12), "10:01:00.00");
    EXPECT_EQ(std::vector<uint8_t>(stamped.begin() + 1024, stamped.end()),
              std::vector<uint8_t>(saved.begin() + 1024, saved.end()));

    setdebug("accessdate");
    ASSERT_EQ(db_open("kept"), 0);
    EXPECT_EQ(test::read_bytes("kept.dbs"), saved);
    EXPECT_EQ(get_text(model().global, 529, 12), "10:01:00.00");  // in memory all the same
}

TEST_F(SaveOpen, EyeOffsetZeroBecomesHundred) {
    const std::pair<float, float> cases[] = {{0.0f, 100.0f}, {5.0f, 5.0f}, {-0.0f, 100.0f}};
    for (const auto& [stored, loaded] : cases) {
        db_new("eye");
        put_f32(model().graphic + gset::kRecord, grec::kEyeOffset, stored);
        db_save("eye", true);
        ASSERT_EQ(db_open("eye"), 0);
        EXPECT_EQ(get_f32(model().graphic + gset::kRecord, grec::kEyeOffset), loaded) << stored;
    }
}

TEST_F(SaveOpen, AdapterFieldsStayWithTheProgram) {
    db_new("a");
    db_save("a", true);
    put_text_padded(model().graphic, gset::kAdapterMarker, gset::kMarkerWidth, "Yes");
    put_i16(model().graphic, gset::kLargestX, 639);
    ASSERT_EQ(db_open("a"), 0);
    EXPECT_EQ(get_text(model().graphic, gset::kAdapterMarker, 13), "Yes         ");
    EXPECT_EQ(get_i16(model().graphic, gset::kLargestX), 639);
}

TEST_F(SaveOpen, NamesWithBlanksOrOtherCaseReachTheSameFile) {
    db_new("plant");
    db_save("plant   ", true);
    EXPECT_TRUE(std::filesystem::exists("plant.dbs"));
    EXPECT_EQ(db_open("plant  "), 0);
    std::filesystem::rename("plant.dbs", "PLANT.DBS");
    EXPECT_EQ(db_open("plant"), 0);
    db_save("plant", true);
    EXPECT_TRUE(std::filesystem::exists("PLANT.DBS"));
    EXPECT_FALSE(std::filesystem::exists("plant.dbs"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SaveOpen, OpeningSelectsTheUnitTables) {
    db_new("si");
    put_i16(model().global, gcr::kUnits, kUnitsSI);
    put_i16(model().global, gcr::kUnits2, kUnitsMetric);
    db_save("si", true);
    select_units(kUnitsEnglish, kUnitsEnglish);
    ASSERT_EQ(db_open("si"), 0);
    EXPECT_EQ(selected_units(0), kUnitsSI);
    EXPECT_EQ(selected_units(1), kUnitsEnglish);  // Metric has no table
}

TEST_F(SaveOpen, ChangeStampsOnlyWhenRenamedWithChanges) {
    set_clock("1999-01-02 08:00:00.00");
    db_new("base");
    put_i16(model().global, gcr::kChanges, 2);
    dos_pause(90);

    db_save("copy", false);  // a copy: name and change stamps left alone
    const std::vector<uint8_t> copy = test::read_bytes("copy.dbs");
    EXPECT_EQ(get_text(copy.data(), 10, 9), "base    ");
    EXPECT_EQ(get_text(copy.data(), 553, 12), "08:00:00.00");
    EXPECT_EQ(get_i16(copy.data(), 590), 0);

    db_save("renamed", true);
    const std::vector<uint8_t> renamed = test::read_bytes("renamed.dbs");
    EXPECT_EQ(get_text(renamed.data(), 10, 9), "renamed ");
    EXPECT_EQ(get_text(renamed.data(), 553, 12), "08:01:30.00");
    EXPECT_EQ(get_i16(renamed.data(), 590), 2);
    EXPECT_EQ(get_i16(model().global, 590), 2);
}

// ---- time of use ------------------------------------------------------------------

using TimeOfUse = DbTest;

TEST_F(TimeOfUse, PeriodsAddUpAcrossMidnightAndDays) {
    struct Case {
        const char* opened;   // clock when the model is made
        double seconds;       // until it is saved
        const char* used;     // time of use before
        const char* days;     // days of use before
        const char* start;    // stored start of the period (nullptr: as made)
        const char* used_after;
        const char* days_after;
    };
    const Case cases[] = {
        {"1999-05-01 10:00:00.00", 3600.25, "00:00:00.00", "00/00/00", nullptr, "01:00:00.25", "00/00/00"},
        {"1999-05-01 23:30:00.00", 2700, "00:10:00.00", "00/00/00", nullptr, "00:55:00.00", "00/00/00"},
        {"1999-05-01 12:00:00.00", 1200, "23:50:00.00", "00/07/00", nullptr, "00:10:00.00", "00/08/00"},
        {"1999-05-01 12:00:00.00", 1200, "23:50:00.00", "00/99/00", nullptr, "00:10:00.00", "00/100/00"},
        {"1999-05-01 12:00:00.00", 1200, "23:50:00.00", "00/ 7/00", nullptr, "00:10:00.00", "00/08/00"},
        {"1999-05-01 12:00:00.00", 600, "02:00:00.00", "00/03/00", "25:00:00.00", "02:00:00.00", "00/03/00"},
        {"1999-05-01 12:00:00.00", 600, "02:00:00.00", "00/03/00", "           ", "02:00:00.00", "00/03/00"},
    };
    for (const Case& c : cases) {
        set_clock(c.opened);
        db_new("t");
        uint8_t* g = model().global;
        put_text(g, gcr::kUseTime, 12, c.used);
        put_text(g, gcr::kUseDays, 12, c.days);
        if (c.start) put_text(g, gcr::kOpenedTime, 12, c.start);
        dos_pause(c.seconds);
        const std::string now = time_stamp();
        db_save("t", true);
        const std::vector<uint8_t> file = test::read_bytes("t.dbs");
        EXPECT_EQ(get_text(file.data(), gcr::kUseTime, 12), c.used_after) << c.opened << " " << c.used;
        EXPECT_EQ(get_text(file.data(), gcr::kUseDays, 12), c.days_after) << c.opened << " " << c.days;
        EXPECT_EQ(get_text(file.data(), gcr::kOpenedTime, 12), now);
        EXPECT_EQ(get_text(model().global, gcr::kOpenedTime, 12), now);
    }
}

TEST_F(TimeOfUse, StampTexts) {
    set_clock("2001-02-03 04:05:06.07");
    EXPECT_EQ(date_stamp(), "02/03/01");
    EXPECT_EQ(time_stamp(), "04:05:06.07");
}

// ---- damaged files ------------------------------------------------------------------

using Damaged = DbTest;

// A valid two-block file to spoil: rows 1-3 lines, 4 support, 5 material,
// row 10 freed.
std::vector<uint8_t> good_file() {
    build_model("good");
    db_save("good", true);
    std::ifstream in("good.dbs", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint8_t* row_in(std::vector<uint8_t>& file, int n) {
    return file.data() + kFileBlocks + static_cast<size_t>(n - 1) * kRowSize;
}

TEST_F(Damaged, RefusedWithAClearMessageAndTheModelKept) {
    const std::vector<uint8_t> good = good_file();
    const std::string damaged = std::string(msg_text(1052)) + " bad.dbs: ";
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        std::string message;
    };
    const Case cases[] = {
        {"empty", [](auto& f) { f.clear(); }, "Can't read global control record 0 1024"},
        {"short screen", [](auto& f) { f.resize(2000); }, "Can't read screen control record 976 2096"},
        {"short graphic", [](auto& f) { f.resize(3500); }, "Can't read graphic record 172 476"},
        {"short block", [](auto& f) { f.resize(kFileBlocks + kBlockSize + 100); },
         "Can't read database record 2"},
        {"too many blocks",
         [](auto& f) { put_i16(f.data(), 608, 161); put_i16(f.data(), 606, 2576); },
         damaged + "161 data blocks, not 0 to 160"},
        {"negative blocks", [](auto& f) { put_i16(f.data(), 608, -1); },
         damaged + "-1 data blocks, not 0 to 160"},
        {"rows and blocks", [](auto& f) { put_i16(f.data(), 606, 48); },
         damaged + "48 rows counted in 2 data blocks"},
        {"too many lines", [](auto& f) { put_i16(f.data(), 1024, 1021); },
         damaged + "1021 lines, not 0 to 1020"},
        {"line outside", [](auto& f) { put_i16(f.data(), 1024 + 54 + 4, 33); },
         damaged + "line 2 refers to row 33 of 32"},
        {"free head outside", [](auto& f) { put_i16(f.data(), 612, 99); },
         damaged + "the free-row list refers to row 99 of 32"},
        {"free list loops",
         [](auto& f) { put_i16(row_in(f, get_i16(f.data(), 612)), 2, get_i16(f.data(), 612)); },
         damaged + "the free-row list runs in a loop"},
        {"free row in use", [](auto& f) { put_i16(f.data(), 612, 2); },
         damaged + "the free-row list holds row 2, which is in use"},
        {"kind list loops", [](auto& f) { put_i16(row_in(f, 4), 6, 4); },
         damaged + "the support list runs in a loop"},
        {"kind list outside", [](auto& f) { put_i16(f.data(), 656, 500); },
         damaged + "the valve list refers to row 500 of 32"},
        // What the listing and the exports rely on: lines hold lines and
        // carry elements.
        {"line on a support row", [](auto& f) { put_i16(f.data(), 1024 + 54 + 2, 4); },
         damaged + "line 1 refers to row 4, which holds no line (kind 12)"},
        {"line on a free row", [](auto& f) { put_i16(f.data(), 1024 + 54 + 2, 10); },
         damaged + "line 1 refers to row 10, which holds no line (kind 127)"},
        {"element is a material", [](auto& f) { put_i16(row_in(f, 2), 58, 5); },
         damaged + "line 2 carries row 5, which holds no element"},
        {"element outside", [](auto& f) { put_i16(row_in(f, 3), 62, 40); },
         damaged + "line 3 carries row 40, which holds no element"},
        // What the drawing relies on: the elements are on their lists, one
        // symbol each, and the units are systems the program knows.
        {"kind list holds a material", [](auto& f) { put_i16(f.data(), gcr::kSupportHead, 5); },
         damaged + "the support list holds row 5, which is of kind 41"},
        {"kind list holds a free row", [](auto& f) { put_i16(f.data(), gcr::kValveHead, 10); },
         damaged + "the valve list holds row 10, which is of kind 127"},
        {"element on no list",
         [](auto& f) { put_i16(row_in(f, 2), 58, 4); put_i16(f.data(), gcr::kSupportHead, 0); },
         damaged + "line 2 carries row 4, which is not on the support list"},
        {"support of no type", [](auto& f) { row_in(f, 4)[17] = 0; },
         damaged + "the support on row 4 is of type 0, not 1 to 11"},
        {"pipe support of a support's type", [](auto& f) { row_in(f, 4)[0] = kPipeSupportRow; },
         damaged + "the pipe support on row 4 is of type 1, not 21 to 26"},
        {"unknown input units", [](auto& f) { put_u16(f.data(), gcr::kUnits, 7); },
         damaged + "input unit system 7, not 1 (English), 2 (Metric) or 3 (SI)"},
        {"no output units", [](auto& f) { put_u16(f.data(), gcr::kUnits2, 0); },
         damaged + "output unit system 0, not 1 (English), 2 (Metric) or 3 (SI)"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        c.spoil(file);
        test::write_bytes("bad.dbs", file);
        db_new("kept");
        const int kept_row = db_next();
        const std::vector<uint8_t> global(model().global, model().global + kGlobalRecordSize);
        boxes.clear();
        EXPECT_EQ(db_open("bad"), 1) << c.what;
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(model().global, model().global + kGlobalRecordSize), global)
            << c.what;
        EXPECT_NE(db_ptr(kept_row), nullptr) << c.what;
        EXPECT_EQ(test::read_bytes("bad.dbs"), file) << c.what << ": a refused file is not stamped";
    }
}

TEST_F(Damaged, MissingFileOrNoMemory) {
    EXPECT_EQ(db_open("nothere"), 1);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(msg_text(1051)) + " nothere.dbs"});

    good_file();
    boxes.clear();
    set_model_allocator([](size_t) { return nullptr; });
    EXPECT_EQ(db_open("good"), 1);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Can't allocate space, database record 1"});
}

// ---- failed saves ----------------------------------------------------------------------

using FailedSave = DbTest;

// The folder is made read-only; the superuser, whom folder permissions do
// not bind, saves under the identity of an ordinary user meanwhile.
TEST_F(FailedSave, UnwritableFolderLeavesTheOldFileWhole) {
    namespace fs = std::filesystem;
    fs::create_directory("ro");
    build_model("ro/plant");
    db_save("ro/plant", true);
    const std::vector<uint8_t> old = test::read_bytes("ro/plant.dbs");
    fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    db_next();
    boxes.clear();
    const bool superuser = geteuid() == 0;
    if (superuser) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    db_save("ro/plant", true);
    if (superuser) {
        ASSERT_EQ(seteuid(0), 0);
    }
    fs::permissions("ro", fs::perms::owner_all);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(msg_text(1050)) + " ro/plant.dbs (permission denied)"});
    EXPECT_EQ(test::read_bytes("ro/plant.dbs"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator("ro"), fs::directory_iterator{}), 1);
}

// A model without write permission opens for reading: the opening stamp
// cannot be written, which is a warning, and the file stays as it was. The
// superuser is held to the read-only mode as an ordinary user is.
TEST_F(FailedSave, ReadOnlyModelOpensWithAWarningAndIsNotSavedOver) {
    build_model("plant");
    db_save("plant", true);
    std::filesystem::permissions("plant.dbs", std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
    const std::vector<uint8_t> old = test::read_bytes("plant.dbs");
    for (uid_t user : {0u, 65534u}) {
        SCOPED_TRACE(user);
        if (geteuid() != 0 && user == 0) continue;
        model_reset();
        boxes.clear();
        if (user != 0) {
            ASSERT_EQ(seteuid(user), 0);
        }
        const int opened = db_open("plant");
        db_save("plant", true);
        if (user != 0) {
            ASSERT_EQ(seteuid(0), 0);
        }
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(line_count(), 3);
        EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                                     "Can't write global control record 0 1024 (disk full?)",
                                     std::string(msg_text(1050)) + " plant.dbs (permission denied)"}));
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0].kind, BoxKind::Warning);
        EXPECT_EQ(test::read_bytes("plant.dbs"), old);
    }
}

// The box of a failed save may be the last thing the program shows (it can
// be ended while the box waits): the half-written file is gone by then.
TEST_F(FailedSave, NoHalfWrittenFileWhileTheBoxIsUp) {
    build_model("plant");
    db_save("plant", true);
    std::vector<std::string> at_box;
    set_box_observer([&](const Box&) {
        for (const auto& e : std::filesystem::directory_iterator(".")) at_box.push_back(e.path().filename());
    });
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 3000;
    setrlimit(RLIMIT_FSIZE, &small);
    db_save("plant", true);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    set_box_observer({});
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(at_box, std::vector<std::string>{"plant.dbs"});
}

// A file size limit stands for a full disk; it binds every user.
TEST_F(FailedSave, ShortWriteLeavesTheOldFileWholeAndTheStampsAlone) {
    build_model("plant");
    put_i16(model().global, gcr::kChanges, 1);
    db_save("plant", true);
    const std::vector<uint8_t> old = test::read_bytes("plant.dbs");
    put_i16(model().global, gcr::kChanges, 2);
    const std::vector<uint8_t> global(model().global, model().global + kGlobalRecordSize);
    dos_pause(100);

    struct Case {
        rlim_t limit;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {1000, {"Can't write global control record 1000 1024 (disk full?)"}},
        {3000, {"Can't write screen control record 1976 2096 (disk full?)"}},
        {3500, {"Can't write graphic record 172 476 (disk full?)"}},
        {kFileBlocks + kBlockSize + 10, {"Can't write database record 2 (disk full?)"}},
    };
    for (const Case& c : cases) {
        boxes.clear();
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = c.limit;
        setrlimit(RLIMIT_FSIZE, &small);
        db_save("plant", true);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(boxes.texts(), c.messages) << c.limit;
        EXPECT_EQ(test::read_bytes("plant.dbs"), old) << c.limit;
        EXPECT_EQ(std::vector<uint8_t>(model().global, model().global + kGlobalRecordSize), global)
            << c.limit;
    }
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(".")) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"plant.dbs"});

    db_save("plant", true);  // room again: the save goes through
    EXPECT_EQ(get_i16(test::read_bytes("plant.dbs").data(), gcr::kSavedChanges), 2);
}

}  // namespace
}  // namespace ravo::test
