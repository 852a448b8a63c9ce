// The records of the Sketchmod file to the byte, read back as written, and
// the codes the drawing gives them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/ekm.h"
#include "values/bytes.h"

namespace ravo {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds headers and records in memory, compares them with fixed byte offsets, and passes them
// back through the typed readers, without a model or a file on disk. A record starts with a 16-bit
// length, and its type, colour, layer and group follow from byte 3; the coordinates begin at byte
// 8. The readers are given a pointer and a size, and it is the size that decides whether a record
// can be read. The last test fixes the tables that turn screen colours and categories into the
// codes stored in those records.
TEST(EkmFormat, AFileWithoutEntitiesIs808BytesOfLengthWordAndZeroHeader) {
    const Bytes image = ekm_header_image(EkmHeader{});
    ASSERT_EQ(image.size(), 808u);
    // The length word leaves itself out: 808 - 2 = 806. The length of a record, by contrast,
    // includes its own two bytes.
    EXPECT_EQ(get_u16(image.data(), 0), 806);
    for (size_t i = 2; i < image.size(); ++i) ASSERT_EQ(image[i], 0) << "byte " << i;
}

TEST(EkmFormat, HeaderHoldsTheWidenedWindowAndTheViewRows) {
    EkmHeader h;
    h.set_window(-10, 0, 30, 20);  // width 40, height 20, centre (10, 10)
    h.set_view_rows({1, 0, 0}, {0, 0.5f, -0.5f});
    const Bytes image = ekm_header_image(h);
    // Steps over the length word, so that the offsets below count from the header itself.
    const uint8_t* p = image.data() + 2;
    struct Field {
        int offset;
        float value;
    };
    // The window is widened by 12 percent about its centre: half of 40 x 1.12 is 22.4 and half of
    // 20 x 1.12 is 11.2, giving -12.4 to 32.4 across and -1.2 to 21.2 up. Field 30 keeps the width
    // before widening. The view rows fill 326 to 346 as six floats.
    const Field fields[] = {
        {30, 40 * 0.00001f}, {326, 1}, {330, 0},     {334, 0},           {338, 0},
        {342, 0.5f},         {346, -0.5f}, {350, 10 - 22.4f}, {354, 10 - 11.2f}, {358, 10 + 22.4f},
        {362, 10 + 11.2f},
    };
    for (const Field& f : fields) EXPECT_FLOAT_EQ(get_f32(p, f.offset), f.value) << "offset " << f.offset;
    // Nothing else is written.
    int set = 0;
    // Eleven floats can set at most 44 bytes. It is an upper bound because a float may itself
    // contain zero bytes.
    for (int i = 0; i < kEkmHeaderSize; ++i) set += p[i] != 0;
    EXPECT_LE(set, 4 * 11);
    // The bytes just before the first field and just after the last one, where a float written one
    // place off would spill.
    EXPECT_EQ(p[29], 0);
    EXPECT_EQ(p[366], 0);
}

TEST(EkmFormat, RecordsAreWrittenToTheByte) {
    struct Case {
        const char* name;
        Bytes record;
        Bytes expected;  // the first bytes of the record
        size_t length;
    };
    // Appends to an empty buffer, so the buffer's size is the length of that one record.
    auto one = [](auto entity) {
        Bytes b;
        ekm_append(b, entity);
        return b;
    };
    EkmArc arc;
    arc.attributes = {2, 0, 0};
    arc.radius_field = -2;
    arc.swept_angle = 1.5f;
    // The line is given in full to fix the byte order: 1.0 is 00 00 80 3F, low byte first. The
    // others list only their first 8 bytes, and their floats are checked by offset below.
    const Case cases[] = {
        {"line",
         one(EkmLine{{7, 2, 99}, {1, 2, 3}, {4, 5, 6}}),
         {32,   0,    64,   1,    7,    2,    99,   0,    0,    0,    0x80, 0x3F, 0,    0,    0,    0x40,
          0,    0,    0x40, 0x40, 0,    0,    0x80, 0x40, 0,    0,    0xA0, 0x40, 0,    0,    0xC0, 0x40},
         32},
        {"circle",
         one(EkmCircle{{1, 2, 3}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1}),
         {48, 0, 64, 2, 1, 2, 3, 0},
         48},
        {"arc", one(arc), {64, 0, 64, 3, 2, 0, 0, 0}, 64},
        {"two-character text",
         one(EkmText{{4, 1, 1}, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, "AB"}),
         {51, 0, 64, 4, 4, 1, 1, 0},
         51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.record.size(), c.length);
        EXPECT_EQ(Bytes(c.record.begin(), c.record.begin() + static_cast<long>(c.expected.size())), c.expected);
    }
    // These pointers pick records by their position in the table, so a case added above them
    // shifts the indexes.
    const uint8_t* circle = cases[1].record.data();
    EXPECT_FLOAT_EQ(get_f32(circle, 20), 1);  // first axis x
    EXPECT_FLOAT_EQ(get_f32(circle, 36), 1);  // second axis y
    EXPECT_FLOAT_EQ(get_f32(circle, 44), 1);  // radius
    const uint8_t* a = cases[2].record.data();
    EXPECT_FLOAT_EQ(get_f32(a, 44), -2);
    EXPECT_FLOAT_EQ(get_f32(a, 48), 0);
    EXPECT_FLOAT_EQ(get_f32(a, 52), 1.5f);
    const uint8_t* t = cases[3].record.data();
    // A text stores its character count before the characters and a zero byte after them; the
    // count of 2 leaves the zero byte out.
    EXPECT_EQ(get_u16(t, 44), 2);
    EXPECT_EQ(get_u16(t, 46), 1);
    EXPECT_EQ(Bytes(t + 48, t + 51), (Bytes{'A', 'B', 0}));
    EXPECT_FLOAT_EQ(get_f32(t, 20), 2);
}

TEST(EkmFormat, RecordsReadBackAsWritten) {
    Bytes b;
    ekm_append(b, EkmLine{{7, 2, 4}, {1, 2, 3}, {4, 5, 6}});
    // 0.7 and 0.6 are not the cosine and sine of half of 1.5, so reading 0.6 back shows that the
    // field is stored as given and not recalculated.
    EkmArc arc{{9, 0, 0}, {1, 1, 1}, {2, 0, 0}, {0, 2, 0}, -2, 0.25f, 1.5f, 0.7f, 0.6f};
    ekm_append(b, arc);
    ekm_append(b, EkmText{{4, 1, 1}, {1, 0, 0}, {3, 0, 0}, {0, 1, 0}, "PUMP"});

    // The records lie end to end without padding: 32, then 64, so the text starts at 96. Its
    // length is 48 + 4 characters + 1 = 53.
    const EkmRecord line(b.data(), 32), arc_record(b.data() + 32, 64), text(b.data() + 96, 53);
    EXPECT_EQ(ekm_record_length(b.data() + 96), 53);
    EXPECT_EQ(ekm_record_type(arc_record), kEkmArc);
    EXPECT_EQ(ekm_record_attributes(line), (EkmAttributes{7, 2, 4}));
    EXPECT_FLOAT_EQ(ekm_line(line)->end.y, 5);
    const EkmArc back = *ekm_arc(arc_record);
    EXPECT_FLOAT_EQ(back.second_axis.y, 2);
    EXPECT_FLOAT_EQ(back.start_angle, 0.25f);
    EXPECT_FLOAT_EQ(back.swept_angle, 1.5f);
    EXPECT_FLOAT_EQ(back.sin_half, 0.6f);
    EXPECT_EQ(ekm_text(text)->text, "PUMP");
    EXPECT_FLOAT_EQ(ekm_text(text)->baseline_end.x, 3);
}

TEST(EkmFormat, RecordsTooShortForTheirTypeAreNotRead) {
    Bytes b;
    ekm_append(b, EkmText{{}, {}, {}, {}, "PUMP"});  // 53 bytes
    struct Case {
        size_t size;
        bool line, arc, text;
    };
    // The readers look at the size and not at the type, which is why a text record passes as a
    // line from 32 bytes on. At 52 bytes the text still lacks its closing zero.
    const Case cases[] = {
        {31, false, false, false}, {32, true, false, false}, {52, true, false, false},
        {53, true, false, true},   {64, true, true, true},
    };
    // The memory is filled up to 64 bytes first, so the size handed over is the only thing that
    // differs between the cases.
    Bytes big = b;
    big.resize(64, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const EkmRecord r(big.data(), c.size);
        EXPECT_EQ(ekm_line(r).has_value(), c.line);
        EXPECT_EQ(ekm_arc(r).has_value(), c.arc);
        EXPECT_EQ(ekm_text(r).has_value(), c.text);
    }
    // A text without its zero byte inside the record stops at its n characters.
    big[48 + 4] = 'X';
    EXPECT_EQ(ekm_text(EkmRecord(big.data(), 53))->text, "PUMP");
}

TEST(EkmFormat, ScreenColoursAndCategoriesGiveTheirCodes) {
    const uint8_t colours[16] = {0, 10, 1, 4, 2, 9, 5, 7, 8, 11, 12, 4, 15, 6, 3, 7};
    // The table repeats after 16 colours, and different colours may share a code: 3 and 11 both
    // give 4.
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(ekm_colour(c), colours[c]) << c;
        EXPECT_EQ(ekm_colour(c + 16), colours[c]) << c + 16;
    }
    EXPECT_EQ(ekm_colour(11), ekm_colour(3));
    struct Case {
        int category;
        uint8_t layer;
    };
    // Several categories can lead to one layer: 12 and 26 share 7, and 91 and 92 share 99. A layer
    // therefore does not tell which category it came from.
    const Case layers[] = {{0, 0},   {93, 1},  {1, 2},   {21, 3},  {24, 4},  {23, 5},  {11, 6},
                           {12, 7},  {26, 7},  {22, 8},  {25, 9},  {15, 10}, {13, 11}, {36, 12},
                           {37, 13}, {17, 14}, {14, 15}, {16, 16}, {38, 17}, {92, 99}, {91, 99}};
    for (const Case& c : layers) EXPECT_EQ(ekm_layer(c.category), c.layer) << c.category;
}

}  // namespace
}  // namespace ravo
