// Sketchmod files that cannot be read: each is reported and the model in
// memory stays as it was; files with entities the import does not know
// are read all the same.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "ekm_fixture.h"
#include "interchange/ekmin.h"

namespace ravo {
namespace {

using test::Bytes;
using test::EkmFile;

class EkmBadFile : public test::EkmTest {
protected:
    // The model in memory before each bad file: two lines named "kept".
    void SetUp() override {
        EkmTest::SetUp();
        test::write_bytes("kept.ekm", EkmFile{}.line({0, 0, 0}, {1, 0, 0}).bytes);
        ekm_import("kept");
        ASSERT_EQ(line_count(), 2);
        boxes.clear();
    }
    void expect_model_kept() {
        EXPECT_EQ(trimmed(model_name()), "kept");
        EXPECT_EQ(line_count(), 2);
        EXPECT_EQ(trimmed(row(2).offset_text(0)), "1.0000");
    }
    std::string damaged(uint16_t why, long at) const {
        return msg(16002) + " drawn.ekm: " + msg(why) + " " + std::to_string(at);
    }
};

Bytes first_bytes(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); }

Bytes with_length(Bytes record, unsigned length) {
    record[0] = static_cast<uint8_t>(length & 0xFF);
    record[1] = static_cast<uint8_t>(length >> 8);
    return record;
}

Bytes one_line(vec3 a, vec3 b) {
    Bytes r;
    ekm_append(r, EkmLine{{}, a, b});
    return r;
}

Bytes one_arc(float radius, float swept, float start = 0) {
    EkmFile f;
    f.bytes.clear();
    f.arc({0, 0, 0}, {radius, 0, 0}, {0, radius, 0}, radius, swept, start);
    return f.bytes;
}

TEST_F(EkmBadFile, DamagedFilesAreRefusedWithTheirFault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Bytes line = one_line({0, 0, 0}, {1, 0, 0});
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;
    };
    const Case cases[] = {
        {"an empty file", {}, msg(16002) + " drawn.ekm"},
        {"one byte", {6}, msg(16002) + " drawn.ekm"},
        {"a header length beyond the file", first_bytes(EkmFile{}.bytes, 300),
         msg(16002) + " drawn.ekm"},
        {"a truncated record", EkmFile{}.raw(first_bytes(line, 20)).bytes, damaged(16007, 808)},
        {"a lone byte after the header", EkmFile{}.raw({32}).bytes, damaged(16007, 808)},
        {"record length 0", EkmFile{}.raw(with_length(line, 0)).bytes, damaged(16007, 808)},
        {"record length 1", EkmFile{}.raw(with_length(line, 1)).bytes, damaged(16007, 808)},
        {"a length beyond the end", EkmFile{}.raw(line).raw(with_length(line, 200)).bytes, damaged(16007, 840)},
        {"a line record too short for a line", EkmFile{}.raw(with_length(first_bytes(line, 20), 20)).bytes,
         damaged(16007, 808)},
        {"a NaN coordinate", EkmFile{}.raw(one_line({0, nan, 0}, {1, 0, 0})).bytes, damaged(16009, 808)},
        {"an infinite coordinate", EkmFile{}.raw(line).raw(one_line({0, 0, 0}, {inf, 0, 0})).bytes,
         damaged(16009, 840)},
        {"an arc of no radius", EkmFile{}.raw(one_arc(0, 1)).bytes, damaged(16008, 808)},
        {"an arc swept through 0", EkmFile{}.raw(one_arc(2, 0)).bytes, damaged(16008, 808)},
        {"an arc swept through pi", EkmFile{}.raw(one_arc(2, pi)).bytes, damaged(16008, 808)},
        {"an arc swept back through pi", EkmFile{}.raw(one_arc(2, -pi)).bytes, damaged(16008, 808)},
        {"an arc swept back beyond pi", EkmFile{}.raw(one_arc(2, -4)).bytes, damaged(16008, 808)},
        {"an arc with a NaN angle", EkmFile{}.raw(one_arc(2, 1, nan)).bytes, damaged(16008, 808)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        test::write_bytes("drawn.ekm", c.bytes);
        ekm_import("drawn");
        EXPECT_EQ(texts(BoxKind::Error), std::vector<std::string>{c.error});
        EXPECT_EQ(boxes.boxes.size(), 1u);
        expect_model_kept();
    }
}

TEST_F(EkmBadFile, NamesThatAreNoFileAreNotOpened) {
    struct Case {
        const char* name;
        void (*make)();
        std::string error;
    };
    const Case cases[] = {
        {"no such file", [] {}, msg(16001) + " drawn.ekm"},
        {"a directory", [] { std::filesystem::create_directory("drawn.ekm"); },
         msg(16001) + " drawn.ekm: " + msg(14148)},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("drawn.ekm", 0600), 0); }, msg(16001) + " drawn.ekm: " + msg(14148)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        std::filesystem::remove_all("drawn.ekm");
        c.make();
        ekm_import("drawn");
        EXPECT_EQ(texts(BoxKind::Error), std::vector<std::string>{c.error});
        expect_model_kept();
    }
}

TEST_F(EkmBadFile, RandomBytesAreReportedWithoutHarm) {
    std::mt19937 random(20261224);
    for (int file = 0; file < 50; ++file) {
        SCOPED_TRACE(file);
        boxes.clear();
        Bytes bytes(808 + random() % 4000);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        // A header length that fits, so the records are read.
        bytes[0] = 0x26;
        bytes[1] = 0x03;
        test::write_bytes("drawn.ekm", bytes);
        ekm_import("drawn");
        ASSERT_EQ(boxes.boxes.size(), 1u);
        expect_model_kept();
    }
}

TEST_F(EkmBadFile, EntitiesOfOtherTypesArePassedOver) {
    Bytes circle;
    ekm_append(circle, EkmCircle{{}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1});
    Bytes unknown = with_length(Bytes(40, 0), 40);
    unknown[2] = 64;
    unknown[3] = 9;
    const Bytes shortest = {8, 0, 64, 7, 0, 0, 0, 0};
    EkmFile f;
    f.raw(circle).raw(unknown).line({0, 0, 0}, {3, 0, 0}).raw(shortest);
    test::write_bytes("drawn.ekm", f.bytes);
    ekm_import("drawn");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(trimmed(model_name()), "drawn");
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(trimmed(row(2).offset_text(0)), "3.0000");
}

}  // namespace
}  // namespace ravo
