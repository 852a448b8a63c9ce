#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/terminal.h"

namespace ravo {
namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    bool complete;
    size_t used;
    TermEvent::Kind kind;
    int key;
};

TEST(TermDecode, SequencesBecomePcKeyCodes) {
    using K = TermEvent::Kind;
    const DecodeCase cases[] = {
        {"up", "\x1b[A", false, 3, K::Key, 328},
        {"down", "\x1b[B", false, 3, K::Key, 336},
        {"right, application mode", "\x1bOC", false, 3, K::Key, 333},
        {"left", "\x1b[D", false, 3, K::Key, 331},
        {"F1 ss3", "\x1bOP", false, 3, K::Key, 315},
        {"F4 vt", "\x1b[14~", false, 5, K::Key, 318},
        {"F5", "\x1b[15~", false, 5, K::Key, 319},
        {"F8", "\x1b[19~", false, 5, K::Key, 322},
        {"F10", "\x1b[21~", false, 5, K::Key, 324},
        {"F2 linux console", "\x1b[[B", false, 4, K::Key, 316},
        {"home", "\x1b[H", false, 3, K::Key, 327},
        {"home vt", "\x1b[1~", false, 4, K::Key, 327},
        {"end", "\x1b[F", false, 3, K::Key, 335},
        {"end vt", "\x1b[4~", false, 4, K::Key, 335},
        {"pgup", "\x1b[5~", false, 4, K::Key, 329},
        {"pgdn", "\x1b[6~", false, 4, K::Key, 337},
        {"ins", "\x1b[2~", false, 4, K::Key, 338},
        {"del", "\x1b[3~", false, 4, K::Key, 339},
        {"ctrl-up acts as up", "\x1b[1;5A", false, 6, K::Key, 328},
        {"shift-pgup acts as pgup", "\x1b[5;2~", false, 6, K::Key, 329},
        {"enter", "\r", false, 1, K::Key, 13},
        {"tab", "\t", false, 1, K::Key, 9},
        {"backspace sends DEL", "\x7f", false, 1, K::Key, 8},
        {"letter", "a", false, 1, K::Key, 97},
        {"only the first event", "\x1b[A\x1b[B", false, 3, K::Key, 328},
        {"utf-8 e acute is cp437 0x82", "\xc3\xa9", false, 2, K::Key, 0x82},
        {"character the PC lacks", "\xe2\x82\xac", false, 3, K::None, 0},
        {"ctrl-c is a break", "\x03", false, 1, K::Break, 0},
        {"lone escape waits", "\x1b", false, 0, K::None, 0},
        {"lone escape after the timeout", "\x1b", true, 1, K::Key, 27},
        {"escape then a letter", "\x1bx", false, 1, K::Key, 27},
        {"escape escape", "\x1b\x1b[A", false, 1, K::Key, 27},
        {"truncated csi waits", "\x1b[1;5", false, 0, K::None, 0},
        {"truncated csi dropped", "\x1b[1;5", true, 5, K::None, 0},
        {"truncated ss3 dropped", "\x1bO", true, 2, K::None, 0},
        {"truncated utf-8 waits", "\xc3", false, 0, K::None, 0},
        {"unknown csi ignored", "\x1b[99~", false, 5, K::None, 0},
        {"unknown ss3 ignored", "\x1bOZ", false, 3, K::None, 0},
        {"csi cut by a new escape", "\x1b[1\x1b[A", false, 3, K::None, 0},
        {"overlong csi dropped", "\x1b[" + std::string(40, '1'), false, 42, K::None, 0},
        {"stray continuation byte", "\x80", false, 1, K::None, 0},
        {"nul ignored", std::string(1, '\0'), false, 1, K::None, 0},
    };
    for (const DecodeCase& c : cases) {
        TermEvent e;
        EXPECT_EQ(term_decode(c.bytes, c.complete, e), c.used) << c.name;
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.key, c.key) << c.name;
    }
}

TEST(TermDecode, SgrMouseReports) {
    struct Case {
        const char* bytes;
        size_t used;
        TermEvent::Kind kind;
        int button, column, row;
        bool press;
    };
    using K = TermEvent::Kind;
    const Case cases[] = {
        {"\x1b[<0;10;5M", 10, K::Mouse, 0, 10, 5, true},
        {"\x1b[<0;10;5m", 10, K::Mouse, 0, 10, 5, false},
        {"\x1b[<2;80;25M", 11, K::Mouse, 2, 80, 25, true},
        {"\x1b[<35;1;1M", 10, K::Mouse, 35, 1, 1, true},
        {"\x1b[<0;10M", 8, K::None, 0, 0, 0, false},      // a coordinate missing
        {"\x1b[<0;;5M", 8, K::None, 0, 0, 0, false},      // an empty one
        {"\x1b[<0;10;5;7M", 12, K::None, 0, 0, 0, false}, // one too many
    };
    for (const Case& c : cases) {
        TermEvent e;
        EXPECT_EQ(term_decode(c.bytes, false, e), c.used) << c.bytes + 1;
        EXPECT_EQ(e.kind, c.kind) << c.bytes + 1;
        if (c.kind != K::Mouse) continue;
        EXPECT_EQ(e.button, c.button);
        EXPECT_EQ(e.column, c.column);
        EXPECT_EQ(e.row, c.row);
        EXPECT_EQ(e.press, c.press);
    }
    TermEvent e;
    EXPECT_EQ(term_decode("\x1b[<0;10", false, e), 0u) << "an unfinished report waits";
}

TEST(TermPointer, ReportsMoveThePointerWithYUp) {
    PointerState p;
    auto report = [&](int button, int column, int row, bool press) {
        TermEvent e;
        e.kind = TermEvent::Kind::Mouse;
        e.button = button;
        e.column = column;
        e.row = row;
        e.press = press;
        term_pointer_apply(p, e);
    };
    report(0, 1, 25, true);  // left down in the bottom-left cell
    EXPECT_TRUE(p.known);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.buttons, 4);
    report(2, 1, 25, true);  // right down as well
    EXPECT_EQ(p.buttons, 5);
    report(0, 1, 25, false);
    EXPECT_EQ(p.buttons, 1);
    report(35, 11, 1, true);  // motion only: buttons unchanged
    EXPECT_EQ(p.x, 10 * kPointerUnitsPerColumn);
    EXPECT_EQ(p.y, 24 * kPointerUnitsPerRow);
    EXPECT_EQ(p.buttons, 1);
    report(1, 200, 90, true);  // middle, outside the page: clamped
    EXPECT_EQ(p.buttons, 3);
    EXPECT_EQ(p.x, 79 * kPointerUnitsPerColumn);
    EXPECT_EQ(p.y, 0);
}

TEST(TermSgr, PcColourOrderAndBlink) {
    struct Case {
        uint8_t attribute;
        const char* palette16;
        const char* truecolour;
    };
    const Case cases[] = {
        {0x07, "\x1b[0;37;40m", "\x1b[0;38;2;170;170;170;48;2;0;0;0m"},
        {0x1F, "\x1b[0;97;44m", "\x1b[0;38;2;255;255;255;48;2;0;0;170m"},
        {0x4E, "\x1b[0;93;41m", "\x1b[0;38;2;255;255;85;48;2;170;0;0m"},
        {0x70, "\x1b[0;30;47m", "\x1b[0;38;2;0;0;0;48;2;170;170;170m"},
        {0x06, "\x1b[0;33;40m", "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
        {0x23, "\x1b[0;36;42m", "\x1b[0;38;2;0;170;170;48;2;0;170;0m"},
        {0x35, "\x1b[0;35;46m", "\x1b[0;38;2;170;0;170;48;2;0;170;170m"},
        {0x8C, "\x1b[0;5;91;40m", "\x1b[0;5;38;2;255;85;85;48;2;0;0;0m"},
        {0xF9, "\x1b[0;5;94;47m", "\x1b[0;5;38;2;85;85;255;48;2;170;170;170m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(term_sgr(c.attribute, ColourMode::Palette16), c.palette16) << int(c.attribute);
        EXPECT_EQ(term_sgr(c.attribute, ColourMode::TrueColour), c.truecolour) << int(c.attribute);
    }
}

// A page of blanks in grey on black, already shown with the cursor hidden.
class TermFrame : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kPageBytes; i += 2) {
            page[i] = ' ';
            page[i + 1] = 0x07;
        }
        std::string first;
        term_frame(shown, page, 25, 81, ColourMode::Palette16, first);
        full_size = first.size();
    }
    void put(int row, int col, uint8_t ch, uint8_t attr = 0x07) {
        page[(row * kScreenCols + col) * 2] = ch;
        page[(row * kScreenCols + col) * 2 + 1] = attr;
    }
    std::string frame(int cursor_row = 25, int cursor_col = 81) {
        std::string out;
        term_frame(shown, page, cursor_row, cursor_col, ColourMode::Palette16, out);
        return out;
    }
    uint8_t page[kPageBytes];
    TermShown shown;
    size_t full_size = 0;
};

TEST_F(TermFrame, FirstFrameRepaintsEverything) {
    EXPECT_GT(full_size, static_cast<size_t>(kScreenRows * kScreenCols));
    EXPECT_EQ(frame(), "") << "nothing changed, nothing written";
}

TEST_F(TermFrame, OnlyChangedCellsAreWritten) {
    put(10, 20, 'Z');
    EXPECT_EQ(frame(), "\x1b[11;21HZ");
    put(3, 5, 0xC9, 0x70);
    EXPECT_EQ(frame(), "\x1b[4;6H\x1b[0;30;47m\xe2\x95\x94");
    put(1, 10, 'A', 0x70);
    put(1, 12, 'B', 0x70);
    EXPECT_EQ(frame(), "\x1b[2;11HA\x1b[2;13HB") << "a gap in another attribute is jumped";
    put(2, 10, 'C');
    put(2, 13, 'D');
    EXPECT_EQ(frame(), "\x1b[3;11H\x1b[0;37;40mC  D") << "a short gap in the same attribute is rewritten";
}

TEST_F(TermFrame, CursorShownMovedAndHidden) {
    EXPECT_EQ(frame(5, 7), "\x1b[6;8H\x1b[?25h");
    EXPECT_EQ(frame(5, 7), "");
    put(0, 0, 'Q');
    EXPECT_EQ(frame(5, 7), "\x1b[1;1HQ\x1b[6;8H") << "the cursor goes back after writing";
    EXPECT_EQ(frame(24, 80), "\x1b[?25l") << "column 81 hides it";
}

TEST_F(TermFrame, InvalidatedShowRepaintsAll) {
    shown.valid = false;
    std::string out = frame();
    EXPECT_EQ(out.size(), full_size - std::strlen("\x1b[?25l")) << "all but the cursor, still hidden";
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
}

}  // namespace
}  // namespace ravo
