// The library as an outside program uses it: only include/ravo/ravo.h,
// linked against libravo.so, its product files found beside the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ravo/ravo.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using ravo::test::read_bytes;
using ravo::test::read_text;
using ravo::test::write_text;

const fs::path kSample = fs::path(RAVO_SOURCE_DIR) / "examples" / "pump.tnf";

// The sample with point 40 moved `dx` feet further along X: a model of its own.
std::string sample_variant(int dx) {
    std::string text = read_text(kSample);
    const std::string line = "TO        40   8\n";
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos);
    return text.replace(at, line.size(), "TO        40   " + std::to_string(8 + dx) + "\n");
}

class Api : public ::testing::Test {
protected:
    ravo::test::ScratchDir scratch_;
    fs::path at(const std::string& name) const { return scratch_.path() / name; }
};

TEST_F(Api, ReadsTheSampleAndWritesEveryFormatItWrites) {
    const ravo::Model model = ravo::read(kSample);
    EXPECT_EQ(model.name(), "pump");
    EXPECT_TRUE(model.problems().empty());
    for (const ravo::FormatInfo& format : ravo::formats()) {
        const fs::path out = at("pump" + format.extension);
        // A PCF file has no component for the sample's loads, and says so.
        EXPECT_EQ(ravo::write(model, out).size(), format.extension == ".pcf" ? 1u : 0u) << format.extension;
        EXPECT_GT(fs::file_size(out), 0u) << format.extension;
    }
    EXPECT_NE(read_text(at("pump.json")).find("\"name\""), std::string::npos);
    EXPECT_EQ(ravo::to_json(model), read_text(at("pump.json")));
    // What was written reads back as the same model.
    for (const char* back : {"pump.dbs", "pump.tnf", "pump.ekm"}) {
        const ravo::Model again = ravo::read(at(back));
        EXPECT_EQ(again.name(), "pump") << back;
    }
    EXPECT_EQ(ravo::to_json(ravo::read(at("pump.dbs"))), ravo::to_json(model));
}

TEST_F(Api, ExtensionsInAnyLetterCase) {
    fs::copy_file(kSample, at("PUMP.TNF"));
    const ravo::Model model = ravo::read(at("PUMP.TNF"));
    ravo::write(model, at("PUMP.SVG"));
    EXPECT_TRUE(fs::exists(at("PUMP.SVG")));
}

TEST_F(Api, OptionsChangeOnlyTheDrawings) {
    const ravo::Model model = ravo::read(kSample);
    ravo::write(model, at("own.svg"));
    ravo::write(model, at("x.svg"), {.view = ravo::View::X});
    ravo::write(model, at("named.svg"), {.names = true});
    ravo::write(model, at("dimensioned.svg"), {.dimensions = true});
    ravo::write(model, at("wide.svg"), {.width = 1280, .height = 960});
    const std::string own = read_text(at("own.svg"));
    for (const char* other : {"x.svg", "named.svg", "dimensioned.svg", "wide.svg"})
        EXPECT_NE(read_text(at(other)), own) << other;
    EXPECT_NE(read_text(at("wide.svg")).find("1280"), std::string::npos);
    // A model database is no drawing: the options leave it as it is.
    ravo::write(model, at("plain.tnf"));
    ravo::write(model, at("optioned.tnf"), {.view = ravo::View::Z, .names = true, .dimensions = true});
    EXPECT_EQ(read_bytes(at("plain.tnf")), read_bytes(at("optioned.tnf")));
}

TEST_F(Api, WritingLeavesTheModelAsItWas) {
    const ravo::Model model = ravo::read(kSample);
    const std::string before = ravo::to_json(model);
    for (const char* out : {"a.png", "a.hp", "a.scr", "a.ekm", "a.svg", "a.dxf", "a.glb"})
        ravo::write(model, at(out), {.view = ravo::View::Iso, .names = true, .dimensions = true});
    EXPECT_EQ(ravo::to_json(model), before);
    ravo::write(model, at("b.png"), {.view = ravo::View::Iso, .names = true, .dimensions = true});
    EXPECT_EQ(read_bytes(at("a.png")), read_bytes(at("b.png")));
}

struct BadCase {
    const char* name;
    std::string content;  // written to the input first unless empty
    const char* input;
    const char* expected;  // part of what()
};

TEST_F(Api, BadInputIsAnErrorWithTheProgramsMessage) {
    fs::create_directory(at("folder.dbs"));
    const BadCase cases[] = {
        {"missing", "", "nosuch.tnf", "no such file"},
        {"folder", "", "folder.dbs", "not a regular file"},
        {"unknown extension", "x", "model.txt", "not a file ravo reads"},
        {"random bytes", std::string("\x13\x9f\x00\xfe\x42\x17junk", 11), "junk.dbs", ""},
        {"written only", "x", "model.svg", "not a file ravo reads"},
    };
    for (const BadCase& c : cases) {
        if (!c.content.empty()) write_text(at(c.input), c.content);
        try {
            ravo::read(at(c.input));
            ADD_FAILURE() << c.name << ": read";
        } catch (const ravo::Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << c.name << ": " << error.what();
            EXPECT_FALSE(error.problems().empty()) << c.name;
        }
    }
}

TEST_F(Api, AnOutputThatCannotBeWrittenIsAnErrorAndTheOldFileStays) {
    const ravo::Model model = ravo::read(kSample);
    fs::create_directory(at("folder.svg"));
    write_text(at("kept.dxf"), "old");
    fs::permissions(at("kept.dxf"), fs::perms::owner_read);
    EXPECT_THROW(ravo::write(model, at("kept.dxf"), {.width = 5}), ravo::Error);
    for (const char* out : {"folder.svg", "nosuch/pump.png", "pump.txt"})
        EXPECT_THROW(ravo::write(model, at(out)), ravo::Error) << out;
    EXPECT_THROW(ravo::write(model, at("page.png"), {.width = 5}), ravo::Error);
    if (geteuid() != 0) {  // root writes through any permission
        fs::create_directory(at("locked"));
        fs::permissions(at("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(ravo::write(model, at("locked/pump.dbs")), ravo::Error);
        fs::permissions(at("locked"), fs::perms::owner_all);
        EXPECT_THROW(ravo::write(model, at("kept.dxf")), ravo::Error);
    }
    EXPECT_EQ(read_text(at("kept.dxf")), "old");
}

// The outputs of one model in one thread, named after the model's number.
void convert_variant(const fs::path& folder, int n) {
    const fs::path input = folder / ("m" + std::to_string(n) + ".tnf");
    const ravo::Model model = ravo::read(input);
    for (const char* ext : {".dbs", ".png", ".svg", ".dxf", ".glb", ".json", ".hp"})
        ravo::write(model, folder / ("m" + std::to_string(n) + ext), {.view = ravo::View::Iso, .names = true});
}

std::vector<std::vector<uint8_t>> outputs_of(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() != ".tnf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::vector<uint8_t>> contents;
    for (const fs::path& file : files) contents.push_back(read_bytes(file));
    return contents;
}

TEST_F(Api, ModelsInThreadsGiveTheFilesOfOneAfterTheOther) {
    constexpr int kModels = 8;
    for (const char* folder : {"sequential", "threads"}) {
        fs::create_directory(at(folder));
        for (int n = 0; n < kModels; ++n) write_text(at(folder) / ("m" + std::to_string(n) + ".tnf"), sample_variant(n));
    }
    for (int n = 0; n < kModels; ++n) convert_variant(at("sequential"), n);
    std::vector<std::thread> threads;
    for (int n = 0; n < kModels; ++n) threads.emplace_back(convert_variant, at("threads"), n);
    for (std::thread& t : threads) t.join();
    const auto sequential = outputs_of(at("sequential"));
    EXPECT_EQ(sequential.size(), 7u * kModels);
    EXPECT_NE(sequential[0], sequential[7]);  // m0.dbs and m1.dbs: different models
    EXPECT_EQ(outputs_of(at("threads")), sequential);
}

TEST_F(Api, OneModelWrittenFromSeveralThreads) {
    const ravo::Model model = ravo::read(kSample);
    ravo::write(model, at("alone.glb"));
    std::vector<std::thread> threads;
    for (int n = 0; n < 6; ++n)
        threads.emplace_back([&, n] { ravo::write(model, at("t" + std::to_string(n) + ".glb")); });
    for (std::thread& t : threads) t.join();
    for (int n = 0; n < 6; ++n) EXPECT_EQ(read_bytes(at("t" + std::to_string(n) + ".glb")), read_bytes(at("alone.glb")));
}

}  // namespace
