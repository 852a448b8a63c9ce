#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "box_capture.h"
#include "core/problems.h"
#include "core/report.h"

namespace ravo {
namespace {

// Box texts of every length arrive whole: around the size formatted on the
// stack and far beyond the old fixed buffers of 160 and 512 bytes.
constexpr size_t kLengths[] = {0, 1, 254, 255, 256, 257, 511, 512, 513, 5000};

std::string text_of(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

TEST(Boxes, EveryPrintfStyleReportGivesTheWholeText) {
    struct Case {
        const char* what;
        std::function<void(const char*)> report;
        BoxKind kind;
    };
    FileProblems problems("model.tnf");
    const Case cases[] = {
        {"err_box", [](const char* t) { err_box("head %s tail %d", t, 7); }, BoxKind::Error},
        {"warn_box", [](const char* t) { warn_box("head %s tail %d", t, 7); }, BoxKind::Warning},
        {"note_box", [](const char* t) { note_box("head %s tail %d", t, 7); }, BoxKind::Note},
        {"FileProblems::error", [&](const char* t) { problems.error("head %s tail %d", t, 7); }, BoxKind::Error},
        {"FileProblems::warning", [&](const char* t) { problems.warning("head %s tail %d", t, 7); },
         BoxKind::Warning},
    };
    for (const Case& c : cases)
        for (size_t length : kLengths) {
            SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(length));
            test::BoxCapture boxes;
            const std::string text = text_of(length);
            c.report(text.c_str());
            problems.finish();
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].kind, c.kind);
            EXPECT_EQ(boxes.boxes[0].text, "head " + text + " tail 7");
        }
}

TEST(Boxes, AnInternalErrorNamesItsModuleWhole) {
    test::BoxCapture boxes;
    const std::string module = text_of(300);
    internal_error(module.c_str(), 12);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Code " + module + "-12, please notify us");
}

}  // namespace
}  // namespace ravo
