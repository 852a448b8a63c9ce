// Message boxes as windows, on the message line and on the graphics screen;
// the Wait indicator, the status line and the function-key bar.
#include <functional>

#include "box_capture.h"
#include "screen_fixture.h"

namespace ravo::test {
namespace {

class BoxesTest : public ScreenTest {
protected:
    // Shows a box while a script takes a snapshot, then types x and Escape.
    PageSnapshot shown(const std::function<void()>& show) {
        snaps.clear();
        script_keys({"snap", "120", "27"});
        show();
        EXPECT_EQ(snaps.size(), 1u);
        return snaps.empty() ? PageSnapshot{} : snaps.front();
    }
};

TEST_F(BoxesTest, EachKindOpensACaptionedWindow) {
    struct Case {
        void (*show)();
        const char* top_line;
        uint8_t text_attr;
        const char* text;
    } cases[] = {
        {[] { err_box("Disk %s", "full"); }, "#=============== Error ===============#", 0x20, "Disk full"},
        {[] { warn_box("Disk %s", "full"); }, "#============== Warning ==============#", 0x20, "Disk full"},
        {[] { note_box("Disk %s", "full"); }, "#=============== Note ================#", 0x20, "Disk full"},
        {[] { internal_error("dbm", 105); }, "#========== Internal Error ===========#", 0x0E,
         "Code dbm-105, please notify us"},
    };
    scr_puts(12, 0, std::string(80, '.').c_str(), 0x07);
    std::vector<uint8_t> before = page_copy();
    for (const Case& c : cases) {
        PageSnapshot s = shown(c.show);
        // A short text opens the narrowest box: rows 10-15, columns 21-59.
        EXPECT_EQ(s.text(10, 21, 39), c.top_line);
        EXPECT_EQ(s.text(15, 59, 1), "#");
        EXPECT_EQ(s.text(12, 24, std::string(c.text).size()), c.text);
        EXPECT_EQ(s.attr(12, 24), c.text_attr);
        EXPECT_EQ(s.text(14, 34, 21), " Hit ESC to continue ");
        EXPECT_EQ(s.text(12, 20, 1), ".");  // nothing outside the box
        EXPECT_EQ(page_copy(), before) << c.text;  // closed after Escape
        EXPECT_EQ(wcount(), 0);
    }
}

TEST_F(BoxesTest, LongTextWidensTheBoxAndRunsOnTheNextRow) {
    std::string text(100, 'x');
    text[74] = 'A';  // the last character on the first text row
    text[75] = 'B';  // the first on the next
    PageSnapshot s = shown([&] { err_box("%s", text.c_str()); });
    EXPECT_EQ(s.text(10, 1, 1), "#");
    EXPECT_EQ(s.text(10, 79, 1), "#");
    EXPECT_EQ(s.text(12, 78, 1), "A");
    EXPECT_EQ(s.text(13, 2, 1), "B");
    EXPECT_EQ(s.text(14, 54, 21), " Hit ESC to continue ");
}

TEST_F(BoxesTest, TextLongerThanTheBoxStopsBeforeThePrompt) {
    std::string text(400, 'y');
    PageSnapshot s = shown([&] { note_box("%s", text.c_str()); });
    EXPECT_EQ(s.text(11, 2, 77), std::string(77, ' '));  // row 0 is never reached
    EXPECT_EQ(s.text(13, 2, 77), std::string(77, 'y'));
    EXPECT_EQ(s.text(14, 54, 21), " Hit ESC to continue ");
}

TEST_F(BoxesTest, WithoutAWindowTheMessageLineIsUsed) {
    for (int i = 0; i < 15; ++i) wopen(3, i * 5, 5, i * 5 + 4, "");
    scr_puts(24, 0, "key bar", 0x07);
    wait_on();
    std::vector<uint8_t> before = page_copy();
    struct Case {
        void (*show)();
        const char* label;
        int text_column;
        uint8_t label_attr;
    } cases[] = {
        {[] { err_box("Disk full"); }, " ERROR ", 8, 0xE0},
        {[] { warn_box("Disk full"); }, " WARNING ", 10, 0xE0},
        {[] { note_box("Disk full"); }, " NOTE ", 7, 0x60},
        {[] { internal_error("fkey", 77); }, " Internal Error ", 17, 0x60},
    };
    for (const Case& c : cases) {
        PageSnapshot s = shown(c.show);
        EXPECT_EQ(s.text(24, 0, std::string(c.label).size()), c.label);
        EXPECT_EQ(s.attr(24, 0), c.label_attr);
        EXPECT_EQ(s.text(24, c.text_column, 4), c.show == cases[3].show ? "Code" : "Disk");
        EXPECT_EQ(s.attr(24, c.text_column), 0x0E);
        EXPECT_EQ(s.text(24, 71, 9), " hit ESC ");
        EXPECT_EQ(s.attr(24, 71), 0x60);
        EXPECT_EQ(s.text(0, 70, 10), std::string(10, ' '));
        EXPECT_EQ(page_copy(), before) << c.label;
    }
    std::string wide(70, 'w');
    PageSnapshot s = shown([&] { err_box("%s", wide.c_str()); });
    EXPECT_EQ(s.text(24, 77, 3), "ESC");
}

TEST_F(BoxesTest, ErrorsOnTheGraphicsScreenOpenNoWindow) {
    std::vector<std::string> lines;
    graphics_screen_on(GraphicsText{
        [&](int row, int column, const char* text) {
            EXPECT_EQ(row, 2);
            EXPECT_EQ(column, 0);
            lines.push_back(text);
        },
        nullptr});
    std::vector<uint8_t> before = page_copy();
    script_keys({"27", "27"});
    err_box("Plot file %s", "full");
    internal_error("plot", 3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Error: Plot file full." + std::string(61 - 22, ' ') + "Hit ESC to continue");
    EXPECT_EQ(lines[1], "INTERNAL ERROR: Code plot-3, please notify us.   Hit ESC to continue" +
                            std::string(80 - 68, ' '));
    EXPECT_EQ(page_copy(), before);

    // Warnings and notes are shown as windows even then.
    PageSnapshot s = shown([] { warn_box("Careful"); });
    EXPECT_EQ(s.text(12, 24, 7), "Careful");
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(BoxesTest, ObserverSeesEveryBox) {
    std::vector<std::string> seen;
    set_box_observer([&](const Box& b) { seen.push_back(box_line(b)); });
    script_keys({"27"});
    warn_box("%d rows", 3);
    set_box_observer(nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{"ravo: warning: 3 rows"});
}

// A line of a user's file in a box must not reach a terminal as control
// sequences: control characters are escaped, code-page characters UTF-8.
TEST_F(BoxesTest, StandardErrorLinesEscapeControlCharacters) {
    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"plain text", "ravo: error: plain text"},
        {"TO \x1b]0;owned\x07 1", "ravo: error: TO \\x1B]0;owned\\x07 1"},
        {"\x1b[2J\r\n\t", "ravo: error: \\x1B[2J\\x0D\\x0A\\x09"},
        {"del\x7f", "ravo: error: del\\x7F"},
        {"caf\x82 \xb3", "ravo: error: caf\xC3\xA9 \xE2\x94\x82"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box_line(Box{BoxKind::Error, c.text, {}, 0, {}}), c.line) << c.text;
}

TEST_F(BoxesTest, WaitIndicatorAndStatusLine) {
    wait_on();
    EXPECT_EQ(text_at(0, 74, 6), " Wait ");
    EXPECT_EQ(attr_at(0, 74), 0xE0);
    wait_off();
    EXPECT_EQ(row_text(0), "");

    graphics_screen_on(GraphicsText{});
    wait_on();
    EXPECT_EQ(row_text(0), "");
    graphics_screen_off();

    scr_puts(2, 0, std::string(80, '#').c_str(), 0x07);
    status_line("Line %d of %d", 4, 9);
    EXPECT_EQ(row_text(2), "Line 4 of 9");
    EXPECT_EQ(row_text(3), "");
    status_line("%s", std::string(100, 's').c_str());
    EXPECT_EQ(row_text(3), "");  // the line ends at the screen's edge
}

TEST_F(BoxesTest, KeyBarListsTheEnabledKeys) {
    fkey_set(key::F1, "Help");
    fkey_set(key::F10, "Done");
    EXPECT_EQ(row_text(24), "Esc-Cancel  F1-Help  F10-Done");
    for (int column : {0, 1, 2, 12, 13, 21, 22, 23}) EXPECT_EQ(attr_at(24, column), 0x70) << column;
    for (int column : {3, 4, 14, 24}) EXPECT_EQ(attr_at(24, column), 0x07) << column;
    EXPECT_TRUE(fkey_isset(key::F10));
    fkey_clear(key::F1);
    EXPECT_FALSE(fkey_isset(key::F1));
    EXPECT_EQ(row_text(24), "Esc-Cancel  F10-Done");
}

TEST_F(BoxesTest, BadFunctionKeysAreInternalErrors) {
    BoxCapture boxes;
    fkey_set(key::F2, "Two");
    std::vector<uint8_t> before = page_copy();
    fkey_set(325, "Bad");
    fkey_clear(314);
    EXPECT_FALSE(fkey_isset(0));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Code fkey-37, please notify us",
                                                        "Code fkey-49, please notify us",
                                                        "Code fkey-60, please notify us"}));
    EXPECT_EQ(page_copy(), before);

    boxes.clear();
    for (int k = key::F1; k <= key::F10; ++k) fkey_set(k, "a long description");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, "Code fkey-77, please notify us");
}

}  // namespace
}  // namespace ravo::test
