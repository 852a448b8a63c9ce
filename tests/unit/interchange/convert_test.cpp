// The converter's command line and its checks before anything is read, the
// formats by extension, and the JSON document's texts and its walk of a
// damaged model.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "interchange/convert.h"
#include "interchange/json_writer.h"
#include "interchange/model_json.h"
#include "interchange/tnfin.h"
#include "platform/cp437.h"
#include "platform/text_format.h"
#include "tnf_fixture.h"
#include "work_folder.h"

namespace ravo {
namespace {

TEST(ConvertArguments, OptionsInputAndOutputs) {
    const struct {
        std::vector<std::string> words;
        int view, width, height;
        bool names, dimensions;
        std::string input;
        size_t outputs;
    } cases[] = {
        {{"a.tnf", "b.dbs"}, -1, 640, 480, false, false, "a.tnf", 1},
        {{"--view", "x", "A.TNF", "b.svg", "c.png"}, 1, 640, 480, false, false, "A.TNF", 2},
        {{"--view=ISO", "m.dbs", "--names", "n.json"}, 0, 640, 480, true, false, "m.dbs", 1},
        {{"m.ekm", "--size", "1024x768", "n.png", "--view=z", "--dimensions"}, 3, 1024, 768, false, true, "m.ekm", 1},
        {{"--size=80X8192", "dir/m.dbs", "/tmp/n.svg"}, -1, 80, 8192, false, false, "dir/m.dbs", 1},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto request = parse_convert(c.words, error);
        ASSERT_TRUE(request) << error;
        EXPECT_EQ(request->options.view, c.view);
        EXPECT_EQ(request->options.width, c.width);
        EXPECT_EQ(request->options.height, c.height);
        EXPECT_EQ(request->options.names, c.names);
        EXPECT_EQ(request->options.dimensions, c.dimensions);
        EXPECT_EQ(request->input, c.input);
        EXPECT_EQ(request->outputs.size(), c.outputs);
    }
}

TEST(ConvertArguments, UsageErrors) {
    const struct {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {{}, "no input file and no output file given"},
        {{"a.tnf"}, "no output file given"},
        {{"a.txt", "b.dbs"}, "a.txt: not a file ravo reads"},
        {{"a.png", "b.dbs"}, "a.png: not a file ravo reads"},
        {{"a.tnf", "b.pdf"}, "b.pdf: not a file ravo writes"},
        {{"a.tnf", ".svg"}, ".svg: not a file ravo writes"},
        {{"--view", "top", "a.tnf", "b.png"}, "--view top: not iso, x, y or z"},
        {{"a.tnf", "b.png", "--view"}, "--view needs iso, x, y or z"},
        {{"--size", "79x100", "a.tnf", "b.png"}, "--size 79x100: not WIDTHxHEIGHT"},
        {{"--size", "640*480", "a.tnf", "b.png"}, "--size 640*480: not WIDTHxHEIGHT"},
        {{"--size=8193x100", "a.tnf", "b.png"}, "--size 8193x100: not WIDTHxHEIGHT"},
        {{"-x", "a.tnf", "b.png"}, "unknown option -x"},
        {{"--viewx", "a.tnf", "b.png"}, "unknown option --viewx"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_convert(c.words, error));
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
}

TEST(ConvertFormats, ByExtensionInAnyCase) {
    const struct {
        const char* path;
        std::optional<FileFormat> format;
    } cases[] = {
        {"pump.dbs", FileFormat::Database}, {"PUMP.TNF", FileFormat::Neutral},
        {"a/b.Ekm", FileFormat::Sketchmod}, {"x.scr", FileFormat::CadScript},
        {"x.HP", FileFormat::Plot},         {"x.png", FileFormat::Picture},
        {"x.svg", FileFormat::Drawing},     {"x.tar.json", FileFormat::Json},
        {"x.DXF", FileFormat::Dxf},         {"x.glb", FileFormat::Gltf},
        {"x.gltf", std::nullopt},           {"hp", std::nullopt},
        {"dir.svg/x", std::nullopt},        {".json", std::nullopt},
    };
    for (const auto& c : cases) {
        const FormatRow* row = format_of(c.path);
        EXPECT_EQ(row ? std::optional(row->format) : std::nullopt, c.format) << c.path;
    }
}

class ConvertChecks : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream("in.tnf") << "TITLE x\n";
        std::filesystem::create_directory("out");
        std::filesystem::create_directory("folder.tnf");
    }
    static std::string check(std::vector<std::string> words) {
        std::string error;
        const auto request = parse_convert(words, error);
        EXPECT_TRUE(request) << error;
        return request ? check_convert(*request) : error;
    }
    test::WorkFolder work_{"ravo-convert"};
};

TEST_F(ConvertChecks, WhatMustHoldBeforeAnythingIsRead) {
    const struct {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {{"in.tnf", "a.dbs", "out/b.svg", "out/c.json"}, ""},
        {{"IN.TNF", "a.dbs"}, ""},  // the case-blind name of the input
        {{"in.tnf", "nowhere/a.dbs"}, "nowhere/a.dbs: no such folder nowhere"},
        {{"in.tnf", "a.svg", "./a.svg"}, "./a.svg: given twice"},
        {{"in.tnf", "out/a.svg", "out/../out/a.svg"}, "out/../out/a.svg: given twice"},
        {{"in.tnf", "a.svg", "./IN.tnf"}, "./IN.tnf: the input cannot be an output"},
        {{"in.tnf", "in.tnf"}, "in.tnf: the input cannot be an output"},
    };
    for (const auto& c : cases) EXPECT_EQ(check(c.words), c.error) << c.words[1];
}

// An input that cannot be read is no fault of the command line: its own
// message, with the reason.
TEST_F(ConvertChecks, AnInputThatCannotBeReadSaysWhy) {
    ASSERT_EQ(mkfifo("pipe.tnf", 0600), 0);
    const struct {
        std::string input, error;
    } cases[] = {
        {"in.tnf", ""},
        {"IN.TNF", ""},
        {"ghost.tnf", "cannot read ghost.tnf: no such file"},
        {"folder.tnf", "cannot read folder.tnf: is a folder"},
        {"pipe.tnf", "cannot read pipe.tnf: not a regular file"},
        {"in.tnf/x.tnf", "cannot read in.tnf/x.tnf: not a folder"},
    };
    for (const auto& c : cases) EXPECT_EQ(check_convert_input(c.input), c.error) << c.input;
}

TEST(JsonString, EscapesAndWritesTheCodePageAsUtf8) {
    const struct {
        std::string cp437, json;
    } cases[] = {
        {"P6", "\"P6\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\there", "\"tab\\u0009here\""},
        {std::string("\x1B[2J\x7F", 5), "\"\\u001b[2J\\u007f\""},
        {"\x9C\xF8" "C", "\"\xC2\xA3\xC2\xB0" "C\""},  // pound sign, degree
    };
    for (const auto& c : cases) {
        std::string json = "[";  // appended after what is there
        append_json_string(json, utf8_from_cp437(c.cp437));
        EXPECT_EQ(json, "[" + c.json) << c.cp437;
    }
}

class ModelDocument : public test::TnfTest {
protected:
    void import(const std::string& text) {
        test::write_text("small.tnf", text);
        tnf_import_file("small.tnf", "small");
        ASSERT_TRUE(boxes.empty()) << boxes.boxes[0].text;
    }
    static const char* small() {
        return "TITLE     Rack \"A\"\nUNIT      SI\nPIPE      P6  6  40\nPIPE      P4  4  40\n"
               "MATERIAL  CS  CS\nLOAD      L1  300  150\n"
               "FROM      10  0  0  0  P6  CS  L1\nTO        20  2\nTO        30  *  3  *  *  P4\n"
               "WEIGHT    20  *  120\n";
    }
};

TEST_F(ModelDocument, HoldsTheLinesTheirPointsAndTheirElements) {
    import(small());
    const std::string doc = model_json();
    for (const char* part : {"\"format\": \"ravo-model\",\n  \"version\": 2,", "\"Rack \\\"A\\\"\"",
                             "\"unit_system\": \"SI\"", "\"length\": \"mm\"", "\"force\": \"Newton\"",
                             "\"coordinates\": {\"x\": 2, \"y\": 3, \"z\": 0}",
                             "\"offsets\": {\"x\": null, \"y\": 3, \"z\": null}", "\"pipe_section\": \"P4\"",
                             "\"given_here\": [\"pipe_section\"]", "\"runs\": [\n    [1, 2, 3]\n  ]",
                             "\"kind\": \"weight\",\n      \"line\": 2,\n      \"slot\": 1,\n      \"point\": \"20\"",
                             "\"weight\": 120", "\"nominal_size\": \"6\"", "\"schedule\": \"40\"",
                             "\"cases\": [\n        {\"first_value\": 300, \"second_value\": 150}"})
        EXPECT_NE(doc.find(part), std::string::npos) << part << "\n" << doc;
}

// The coordinates of the line numbered `line` as the document writes them.
std::string coordinates_of(const std::string& doc, int line) {
    const size_t entry = doc.find("\"number\": " + std::to_string(line) + ",");
    const std::string key = "\"coordinates\": {";
    const size_t at = doc.find(key, entry);
    if (entry == std::string::npos || at == std::string::npos) return {};
    const size_t from = at + key.size();
    return doc.substr(from, doc.find('}', from) - from);
}

// Every real reads back as the 32-bit real the model holds, however many
// digits that takes; one typed short stays short.
TEST_F(ModelDocument, RealsReadBackAsTheModelHoldsThem) {
    import(small());
    const float cases[] = {1.0f / 3, 16777215.0f, 1234.5677f, -9.8765432e-5f, 3.4028235e38f,
                           1.17549435e-38f, 0.1f, 2.5f, -7.0f};
    for (const float v : cases) {
        SCOPED_TRACE(v);
        for (int axis = 0; axis < 3; ++axis) row(1).set_coord(axis, axis == 1 ? -v : v);
        const std::string written = coordinates_of(model_json(), 1);
        const char* at = written.c_str();
        for (int axis = 0; axis < 3; ++axis) {
            const std::string name = std::string("\"") + static_cast<char>('x' + axis) + "\": ";
            ASSERT_EQ(std::string_view(at).substr(0, name.size()), name) << written;
            at += name.size();
            char* end = nullptr;
            const float read = std::strtof(at, &end);
            ASSERT_NE(end, at) << written;
            EXPECT_EQ(read, axis == 1 ? -v : v) << written;
            at = end + (axis < 2 ? 2 : 0);  // past ", "
        }
        EXPECT_EQ(*at, '\0') << written;
    }
    row(1).set_coord(0, 0.1f);
    EXPECT_EQ(coordinates_of(model_json(), 1).substr(0, 9), "\"x\": 0.1,");
}

// A stored value that is a plain number is a JSON number that reads back as
// the program reads the text; any other text stays beside its value, and a
// name stays a string even where it reads as a number.
TEST_F(ModelDocument, StoredValuesAreNumbersThatReadBack) {
    import(small());
    const struct {
        const char* text;
        const char* json;
    } cases[] = {
        {"0.1", "0.1"},
        {"1E12", "1000000000000"},
        {"-2.5e-7", "-2.5e-07"},
        {"3.141593", "3.141593"},
        {"+7", "7"},
        {".5", "0.5"},
        {"10'6\"", "{\"text\": \"10'6\\\"\", \"value\": 10.5}"},
        {"1 e 5", "{\"text\": \"1 e 5\", \"value\": null}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        row(3).set_offset_text(1, c.text);
        const std::string doc = model_json();
        const size_t entry = doc.find("\"number\": 3,");
        const std::string key = "\"offsets\": {\"x\": null, \"y\": ";
        const size_t at = doc.find(key, entry);
        ASSERT_NE(at, std::string::npos) << doc;
        const std::string written = doc.substr(at + key.size(), doc.find(", \"z\"", at) - at - key.size());
        EXPECT_EQ(written, c.json);
        if (written[0] != '{') {
            EXPECT_EQ(c_strtod(written.c_str(), nullptr), c_strtod(c.text, nullptr));
        }
    }
    // Point 10 and section size 6 are names and keys: strings.
    const std::string doc = model_json();
    EXPECT_NE(doc.find("\"point\": \"10\""), std::string::npos);
    EXPECT_EQ(doc.find("\"point\": 10"), std::string::npos);
}

// A kind list whose last row leads back to its first: each section is
// listed once and the walk ends.
TEST_F(ModelDocument, ALoopingPropertyListIsWalkedOnce) {
    import(small());
    const int head = get_i16(model().global, gcr::kPipeSectionHead);
    int last = head;
    while (ListedRow(db_ptr(last)).next() != 0) last = ListedRow(db_ptr(last)).next();
    ListedRow(db_ptr(last)).set_next(head);
    const std::string doc = model_json();
    size_t sections = 0;
    for (size_t at = doc.find("\"nominal_size\""); at != std::string::npos; at = doc.find("\"nominal_size\"", at + 1))
        ++sections;
    EXPECT_EQ(sections, 2u);
}

}  // namespace
}  // namespace ravo
