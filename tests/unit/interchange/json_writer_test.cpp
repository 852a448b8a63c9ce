// The JSON writer the model document and the glTF file share: its two
// layouts and its numbers.
#include "interchange/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ravo {
namespace {

// An object with a nested object, an empty array, an inline array and an
// array of objects.
std::string sample(JsonWriter::Layout layout) {
    JsonWriter w(layout);
    w.begin_object();
    w.key("name");
    w.text("A\xC3\xBC \"1\"");
    w.key("asset");
    w.begin_object();
    w.key("version");
    w.integer(2);
    w.end_object();
    w.key("empty");
    w.begin_array();
    w.end_array();
    w.key("at");
    w.begin_inline_array();
    w.real(1.5f);
    w.null();
    w.boolean(true);
    w.end_array();
    w.key("items");
    w.begin_array();
    w.begin_object();
    w.key("n");
    w.integer(-7);
    w.end_object();
    w.begin_object();
    w.end_object();
    w.end_array();
    w.end_object();
    return w.document();
}

TEST(JsonWriter, CompactLayoutHasNoBlank) {
    EXPECT_EQ(sample(JsonWriter::Layout::Compact),
              "{\"name\":\"A\xC3\xBC \\\"1\\\"\",\"asset\":{\"version\":2},\"empty\":[],\"at\":[1.5,null,true],"
              "\"items\":[{\"n\":-7},{}]}");
}

TEST(JsonWriter, IndentedLayoutHasTwoBlanksALevelAndInlineArraysOnOneLine) {
    EXPECT_EQ(sample(JsonWriter::Layout::Indented),
              "{\n"
              "  \"name\": \"A\xC3\xBC \\\"1\\\"\",\n"
              "  \"asset\": {\n"
              "    \"version\": 2\n"
              "  },\n"
              "  \"empty\": [],\n"
              "  \"at\": [1.5, null, true],\n"
              "  \"items\": [\n"
              "    {\n"
              "      \"n\": -7\n"
              "    },\n"
              "    {}\n"
              "  ]\n"
              "}");
}

TEST(JsonWriter, Reals) {
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int digits;  // 0: the value as a 32-bit real in its fewest digits
        const char* json;
    } cases[] = {
        {0.1, 0, "0.1"},                              // six digits read back as the 32-bit real
        {1.0 / 3, 0, "0.33333334"},                   // eight are needed
        {0.10000002384185791, 0, "0.100000024"},      // nine
        {-0.0, 0, "-0"},
        {1e-7, 0, "1e-07"},
        {1.0 / 3, 9, "0.333333333"},
        {-0.70710678118654757, 9, "-0.707106781"},
        {2.0, 9, "2"},
        {infinity, 9, "null"},                        // JSON has no infinity
        {std::nan(""), 0, "null"},
    };
    for (const auto& c : cases) {
        JsonWriter w(JsonWriter::Layout::Compact);
        if (c.digits)
            w.real(c.value, c.digits);
        else
            w.real(static_cast<float>(c.value));
        EXPECT_EQ(w.document(), c.json) << c.value << " in " << c.digits;
    }
}

}  // namespace
}  // namespace ravo
