// The converter's writers and the model in memory: each output leaves the
// model's bytes (the control records and every row) as it found them, but
// for what its menu command leaves there for File > Save to keep.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/graphic_template.h"
#include "interchange/convert.h"
#include "interchange/tnfin.h"
#include "tnf_fixture.h"
#include "tui/console.h"

namespace ravo {
namespace {

// What a menu command may leave in the model.
enum Effect : unsigned {
    kSaveStamps = 1,    // File > Save: the base name and the stamps of saving and use
    kWrittenMarks = 2,  // Export > Neutral: the marks of the property rows it wrote
    kDrawing = 4,       // a drawing: its page, window, pen and view, the recounted
                        // kind lists and the symbols' orientation slots
};

struct Field {
    int offset, size;
};

bool within(const std::vector<Field>& fields, int offset) {
    for (const Field& f : fields)
        if (offset >= f.offset && offset < f.offset + f.size) return true;
    return false;
}

std::vector<Field> save_stamps() {
    return {{gcr::kBaseName, 9},
            {gcr::kOpenedTime, gcr::kStampWidth},
            {gcr::kSavedDate, gcr::kStampWidth},
            {gcr::kSavedTime, gcr::kStampWidth},
            {gcr::kUseDays, gcr::kStampWidth},
            {gcr::kUseTime, gcr::kStampWidth},
            {gcr::kSavedChanges, 2}};
}

std::vector<Field> kind_counts() {
    std::vector<Field> counts;
    for (const KindList& list : kKindLists)
        if (list.count != 0) counts.push_back({list.count, 2});
    return counts;
}

// The settings block: the adapter fields name the page drawn on; of the
// graphic record, the state of the last drawing. The drawing items, the
// viewport, the roll and the perspective stay.
std::vector<Field> drawing_state() {
    const int r = gset::kRecord;
    return {{0, gset::kRecord},
            {r + grec::kDrawColour, 4},  // drawing and label colour
            {r + grec::kWindow, 16},
            {r + grec::kWindowScale, 4},
            {r + grec::kUnitsPerPixel, 8},
            {r + grec::kPen, 8},
            {r + grec::kMessagePen, 4},
            {r + grec::kTextCell, 12},
            {r + grec::kPresetView, 2},
            {r + grec::kViewMatrix, 36},
            {r + grec::kMarkerSize, 4},
            {r + grec::kZoomFlag, 2},
            {r + grec::kFitExtent, 16}};
}

bool symbol_kind(int kind) {
    for (const KindList& list : kKindLists)
        if (list.kind == kind && list.count != 0) return true;
    return false;
}

bool property_kind(int kind) { return kind == kPipeSectionRow || kind == kMaterialRow || kind == kLoadSetRow; }

// The model's bytes.
struct Image {
    std::vector<uint8_t> global, screen, graphic;
    std::vector<std::vector<uint8_t>> blocks;

    static Image of_model() {
        const ModelImage& m = model();
        Image i{{m.global, m.global + kGlobalRecordSize},
                {m.screen, m.screen + kScreenRecordSize},
                {m.graphic, m.graphic + kGraphicSettingsSize},
                {}};
        for (const auto& b : m.blocks) i.blocks.emplace_back(b.get(), b.get() + kBlockSize);
        return i;
    }
    // Into the model again, its blocks in the same places.
    void put_back() const {
        ModelImage& m = model();
        std::memcpy(m.global, global.data(), global.size());
        std::memcpy(m.screen, screen.data(), screen.size());
        std::memcpy(m.graphic, graphic.data(), graphic.size());
        for (size_t b = 0; b < blocks.size() && b < m.blocks.size(); ++b)
            std::memcpy(m.blocks[b].get(), blocks[b].data(), kBlockSize);
    }
};

// Every byte that changed from `before` to `after` and that none of the
// effects allows, named for the failure message.
std::vector<std::string> unallowed_changes(const Image& before, const Image& after, unsigned effects) {
    std::vector<std::string> found;
    const std::vector<Field> stamps = save_stamps(), counts = kind_counts(), drawing = drawing_state();
    for (int i = 0; i < kGlobalRecordSize; ++i) {
        if (before.global[i] == after.global[i]) continue;
        if ((effects & kSaveStamps) && within(stamps, i)) continue;
        if ((effects & kDrawing) && within(counts, i)) continue;
        found.push_back("global record byte " + std::to_string(i));
    }
    for (int i = 0; i < kScreenRecordSize; ++i)
        if (before.screen[i] != after.screen[i]) found.push_back("screen record byte " + std::to_string(i));
    for (int i = 0; i < kGraphicSettingsSize; ++i) {
        if (before.graphic[i] == after.graphic[i]) continue;
        if ((effects & kDrawing) && within(drawing, i)) continue;
        found.push_back("settings block byte " + std::to_string(i));
    }
    if (before.blocks.size() != after.blocks.size()) {
        found.push_back("block count " + std::to_string(after.blocks.size()));
        return found;
    }
    for (size_t b = 0; b < before.blocks.size(); ++b) {
        for (int i = 0; i < kBlockSize; ++i) {
            const uint8_t was = before.blocks[b][i], is = after.blocks[b][i];
            if (was == is) continue;
            const int kind = before.blocks[b][i - i % kRowSize], at = i % kRowSize;
            if ((effects & kWrittenMarks) && property_kind(kind) && at == 2 && (was ^ is) == kWrittenMark) continue;
            if ((effects & kDrawing) && symbol_kind(kind) && (at == 10 || at == 11)) continue;
            found.push_back("block " + std::to_string(b) + " row " + std::to_string(i / kRowSize) + " (kind " +
                            std::to_string(kind) + ") byte " + std::to_string(at));
        }
    }
    return found;
}

class ConvertWriters : public test::TnfTest {
protected:
    void SetUp() override {
        TnfTest::SetUp();
        program().number = kProgramNumber;
        vid_init(0);
        tnf_import_file(RAVO_SOURCE_DIR "/examples/pump.tnf", "pump");
        ASSERT_TRUE(boxes.empty()) << boxes.boxes[0].text;
        // Saved on another adapter than the converter draws on.
        GraphicSettings g(model().graphic);
        g.set_adapter_marker("Yes");
        g.set_largest_x(719);
        g.set_largest_y(347);
        g.set_colour_count(2);
    }
};

TEST_F(ConvertWriters, EachLeavesTheModelAsItsMenuCommandDoes) {
    const struct {
        const char* output;
        int view;
        unsigned effects;
    } cases[] = {
        {"m.dbs", -1, kSaveStamps}, {"m.dbs", 3, kSaveStamps}, {"m.tnf", -1, kWrittenMarks},
        {"m.json", -1, 0},          {"m.dxf", 3, 0},           {"m.glb", 3, 0},
        {"m.scr", -1, kDrawing},    {"m.ekm", 3, kDrawing},    {"m.hp", -1, kDrawing},
        {"m.png", -1, kDrawing},    {"m.png", 3, kDrawing},    {"m.svg", 1, kDrawing},
    };
    const Image as_read = Image::of_model();
    const std::string name = model_name();
    for (const auto& c : cases) {
        as_read.put_back();
        set_model_name(name);
        SCOPED_TRACE(::testing::Message() << c.output << " in view " << c.view);
        DrawOptions options;
        options.view = c.view;
        write_model_file(c.output, options);
        EXPECT_TRUE(boxes.empty()) << boxes.boxes[0].text;
        boxes.clear();
        EXPECT_TRUE(std::filesystem::is_regular_file(c.output));
        std::filesystem::remove(c.output);
        const std::vector<std::string> changes = unallowed_changes(as_read, Image::of_model(), c.effects);
        EXPECT_TRUE(changes.empty()) << changes.size() << " changes, the first " << changes[0];
    }
}

}  // namespace
}  // namespace ravo
