// Windows, frames, z-order, the save stack and direct screen writes, read
// back from the text page.
#include <cstdlib>

#include "box_capture.h"
#include "screen_fixture.h"

namespace ravo::test {
namespace {

using ConsoleTest = ScreenTest;

// wopen takes top, left, bottom and right, border included. Positions inside the window count from
// the first cell within the frame, which is also where the cursor starts.
TEST_F(ConsoleTest, FramedWindowWithCentredTitle) {
    int h = wopen(5, 10, 9, 30, "Title");
    // The attributes below depend on the handle, so going on with another one would only add
    // misleading failures.
    ASSERT_EQ(h, 1);
    // text_at shows the frame as plain characters, # for corners and = for the double line, while
    // ch_at returns the raw code.
    EXPECT_EQ(text_at(5, 10, 21), "#=======Title=======#");
    EXPECT_EQ(text_at(6, 10, 21), "|                   |");
    EXPECT_EQ(text_at(9, 10, 21), "#===================#");
    // Handle 1 takes colour scheme 1: frame 0x2F, text 0x20, title 0x2F.
    EXPECT_EQ(attr_at(5, 10), 0x2F);
    EXPECT_EQ(attr_at(5, 18), 0x2F);
    EXPECT_EQ(attr_at(7, 20), 0x20);
    EXPECT_EQ(video_cursor_row(), 6);
    EXPECT_EQ(video_cursor_column(), 11);
    atsay(1, 2, "abc");
    // Inner row 1, column 2 is screen row 5 + 1 + 1 = 7 and column 10 + 1 + 2 = 13.
    EXPECT_EQ(text_at(7, 13, 3), "abc");
    EXPECT_EQ(attr_at(7, 13), 0x20);  // the window's writing attribute
}

// With the left edge at 0, right - 1 cells lie between the corners. That is where a long title is
// cut: 8 letters remain for right = 9, and 9 letters for right = 10. Spare cells that do not split
// evenly go to the right, as AB shows.
TEST_F(ConsoleTest, TitlesAreCentredAndCutBeforeTheCorner) {
    struct Case {
        int right;
        const char* title;
        const char* top_line;
    } cases[] = {
        {9, "AB", "#==AB====#"},
        {9, "ABCDEFGHIJKLMNOP", "#ABCDEFGH#"},   // odd width 9
        {10, "ABCDEFGHIJKLMNOP", "#ABCDEFGHI#"}, // even width 10
        {10, "ABCDEFGHIJ", "#ABCDEFGHI#"},       // would start on the corner
    };
    for (const Case& c : cases) {
        int h = wopen(0, 0, 2, c.right, c.title);
        EXPECT_EQ(text_at(0, 0, c.right + 1), c.top_line) << c.title;
        // Closing frees the handle and the rectangle for the next case.
        wclose(h);
    }
}

TEST_F(ConsoleTest, InvalidRectanglesAreRefusedWithoutDrawing) {
    // Rows run from 0 to 24 and columns from 0 to 79, so 25 and 80 are the first values out of
    // range.
    struct Case {
        int top, left, bottom, right;
        uint16_t flags;
    } cases[] = {
        {0, 0, 1, 10, kWopenFlags},  // a frame needs three rows
        {0, 0, 10, 1, kWopenFlags},  // and three columns
        {-1, 0, 5, 10, kWopenFlags},
        {0, -1, 5, 10, kWopenFlags},
        {20, 0, 25, 10, kWopenFlags},
        {0, 70, 5, 80, kWopenFlags},
    };
    std::vector<uint8_t> before = page_copy();
    for (const Case& c : cases)
        EXPECT_EQ(wopen_scheme(c.top, c.left, c.bottom, c.right, "", c.flags, 1), -1) << c.top << c.left;
    EXPECT_EQ(page_copy(), before);
    // A refused window must not keep a slot either.
    EXPECT_EQ(wcount(), 0);
    // Without a frame one row is enough.
    EXPECT_GT(wopen_scheme(0, 0, 0, 10, "", kWinDisplayed, 1), 0);
}

// Fifteen windows can be open at once. The colour scheme comes from the handle and starts again at
// 0 for handle 10.
TEST_F(ConsoleTest, SchemeFollowsTheHandleAndSlotsRunOut) {
    std::vector<int> handles;
    for (int i = 0; i < 15; ++i) handles.push_back(wopen(0, i * 5, 2, i * 5 + 4, ""));
    EXPECT_EQ(handles.front(), 1);
    EXPECT_EQ(handles[9], 10);
    EXPECT_EQ(attr_at(0, 0), 0x2F);   // handle 1: scheme 1
    // The tenth window has i = 9, so its left border is in column 45.
    EXPECT_EQ(attr_at(0, 45), 0x0B);  // handle 10: scheme 0
    // The rectangle is valid and free; it is the lack of a slot that refuses it.
    EXPECT_EQ(wopen(10, 0, 12, 4, ""), -1);
    wclose(3);
    EXPECT_EQ(wopen(10, 0, 12, 4, ""), 3);  // the lowest free handle
}

TEST_F(ConsoleTest, OverlappingWindowsCloseBackToTheBackground) {
    scr_puts(6, 0, "background text under the windows");
    // This comes after the text is written, because the page as it stands now is what has to
    // reappear when the last window closes.
    scr_capture();
    std::vector<uint8_t> background = page_copy();

    int a = wopen(2, 2, 10, 30, "A");
    int b = wopen(5, 10, 12, 40, "B");
    // Inner row 4 of A is screen row 7; columns 10 and on lie under B.
    wputs_at(a, 4, 0, "0123456789abcdefghijklmnopq", 0x0A);
    // A's inside starts at row 3, column 3. Of the 27 characters, the seven in columns 3 to 9 are
    // visible, and B's left border stands in column 10.
    EXPECT_EQ(text_at(7, 3, 7), "0123456");
    EXPECT_EQ(text_at(7, 10, 5), "|    ");  // B still covers the rest
    // Writing to a window by its handle does not make it the current one.
    EXPECT_EQ(wcurrent(), b);

    EXPECT_EQ(wclose(b), 0);
    // The covered characters were kept for A although they never reached the screen, so they
    // appear as soon as B is gone.
    EXPECT_EQ(text_at(7, 3, 27), "0123456789abcdefghijklmnopq");
    // These cells belonged to B alone and go back to the blank background.
    EXPECT_EQ(text_at(12, 31, 10), std::string(10, ' '));
    EXPECT_EQ(wcurrent(), a);
    // A closed handle is refused, not closed twice.
    EXPECT_EQ(wclose(b), -1);

    EXPECT_EQ(wclose(a), 0);
    EXPECT_EQ(page_copy(), background);
    EXPECT_EQ(wcount(), 0);
}

// Both windows cover row 5, column 20, so the character there tells which one is on top. Closing
// the selected window makes the one below it current again.
TEST_F(ConsoleTest, SelectBringsAWindowToTheTop) {
    int a = wopen(2, 2, 10, 30, "");
    int b = wopen(5, 10, 12, 40, "");
    EXPECT_EQ(ch_at(5, 20), 0xCD);  // B's top line
    EXPECT_EQ(wselect(a), 0);
    EXPECT_EQ(ch_at(5, 20), ' ');   // A's inside now lies over B
    EXPECT_EQ(ch_at(10, 20), 0xCD); // A's bottom line
    EXPECT_EQ(wcurrent(), a);
    wclose(a);
    EXPECT_EQ(ch_at(5, 20), 0xCD);
    EXPECT_EQ(wcurrent(), b);
    EXPECT_EQ(wselect(7), -1);
}

// Each window keeps its own cursor, and the hardware cursor shows that of the current window.
// Closing a window must bring back the place where the one below was left.
TEST_F(ConsoleTest, CursorsFollowTheCurrentWindow) {
    int a = wopen(2, 2, 10, 30, "");
    wgotoxy(3, 4);
    wopen(12, 10, 20, 40, "");
    EXPECT_EQ(video_cursor_row(), 13);
    wcloseall();
    EXPECT_EQ(wcount(), 0);
    (void)a;

    a = wopen(2, 2, 10, 30, "");
    wgotoxy(3, 4);
    int b = wopen(12, 10, 20, 40, "");
    wclose(b);
    // Window top, plus one for the frame, plus the inner row 3.
    EXPECT_EQ(video_cursor_row(), 2 + 1 + 3);
    EXPECT_EQ(video_cursor_column(), 2 + 1 + 4);

    // The last cell of a 1 x 3 window sends the cursor back to its origin.
    int small = wopen(15, 0, 17, 4, "");
    // Three characters fill the inside completely. The cursor wraps to the origin without
    // scrolling, so the text is still there.
    wputs("xyz", 0x07);
    EXPECT_EQ(video_cursor_row(), 16);
    EXPECT_EQ(video_cursor_column(), 1);
    EXPECT_EQ(text_at(16, 1, 3), "xyz");
    (void)small;

    cur_show(0);
    // The cursor is hidden by parking it outside the 25 x 80 page.
    EXPECT_EQ(video_cursor_row(), 25);
    EXPECT_EQ(video_cursor_column(), 81);
}

// The stack holds three pages. A push beyond that is reported as an internal error and must leave
// the stored ones untouched.
TEST_F(ConsoleTest, SaveStackRestoresScreensInReverseOrder) {
    BoxCapture boxes;
    std::vector<std::vector<uint8_t>> pages;
    for (const char* text : {"first", "second", "third"}) {
        scr_puts(0, 0, text, 0x07);
        // Whole pages are compared, since the texts overwrite one another: "third" over "second"
        // leaves "thirdd" on the screen.
        pages.push_back(page_copy());
        scr_push();
    }
    // The blank page would be what the first pop returns if the refused push had been stored after
    // all.
    scr_clear();
    scr_push();  // a fourth is refused
    ASSERT_EQ(boxes.texts(), std::vector<std::string>{"Code console-222, please notify us"});
    for (int i = 2; i >= 0; --i) {
        EXPECT_EQ(scr_pop(), 0);
        EXPECT_EQ(page_copy(), pages[i]);
    }
    // An empty stack is answered with 2, where a successful pop gives 0.
    EXPECT_EQ(scr_pop(), 2);
}

TEST_F(ConsoleTest, MarkedTextShowsHotAndReversedLetters) {
    // The marks ~ and ` take no cell of their own and affect just the next letter. Reversing swaps
    // the two halves of the attribute, 0x17 to 0x71.
    scr_putmarked(3, 0, "~Hot `R x", 0x17);
    EXPECT_EQ(row_text(3), "Hot R x");
    EXPECT_EQ(attr_at(3, 0), 0x1F);  // attribute + 8
    EXPECT_EQ(attr_at(3, 1), 0x17);
    EXPECT_EQ(attr_at(3, 4), 0x71);  // reversed
    EXPECT_EQ(attr_at(3, 6), 0x17);

    video_set_monochrome(true);
    vid_init(0);
    scr_putmarked(3, 0, "~Hot", 0x07);
    // The colour rule would give 0x07 + 8 = 0x0F here. A monochrome adapter shows 0x01 as
    // underlined.
    EXPECT_EQ(attr_at(3, 0), 0x01);
    // Monochrome windows use the monochrome scheme.
    wopen(5, 5, 8, 20, "");
    EXPECT_EQ(attr_at(5, 5), 0x0F);
}

TEST_F(ConsoleTest, BareScreenWritesWrapAndStopAtThePageEnd) {
    wgotoxy(0, 79);
    putch_attr('a', 0x07);
    putch_attr('b', 0x07);
    EXPECT_EQ(ch_at(0, 79), 'a');
    EXPECT_EQ(ch_at(1, 0), 'b');
    scr_puts(24, 78, "xyz", 0x07);  // the last character has no cell
    EXPECT_EQ(text_at(24, 78, 2), "xy");
    // Ten cells remain from column 70, so half of the 20 are dropped. Row 0 stays blank below,
    // which shows that nothing wraps to the top.
    scr_fill(24, 70, '*', 20, 0x07);
    EXPECT_EQ(text_at(24, 70, 10), "**********");
    EXPECT_EQ(ch_at(0, 0), ' ');
}

TEST_F(ConsoleTest, RowWritesStopAtTheRowEndOrANul) {
    using namespace std::string_view_literals;
    // The text is a string_view because it has to carry a NUL: with the sv suffix, "ab\0cd" keeps
    // all five characters, whereas a plain literal would end at the NUL before the call. Reading
    // back at a separate position lets a case look at the next row.
    struct Case {
        int row, column;
        std::string_view text;
        int read_row, read_column;
        const char* shown;  // 4 cells read back
    } cases[] = {
        {3, 10, "abcd", 3, 10, "abcd"},
        {3, 77, "abcdef", 3, 76, " abc"},      // cut at the row's end
        {4, 77, "abcdef", 5, 0, "    "},       // nothing on the next row
        {6, 10, "ab\0cd"sv, 6, 10, "ab  "},    // a NUL ends the text
        {25, 0, "abcd", 24, 0, "    "},        // off the page: nothing
        {7, 80, "abcd", 8, 0, "    "},
    };
    for (const Case& c : cases) {
        scr_put_in_row(c.row, c.column, c.text, 0x1E);
        EXPECT_EQ(text_at(c.read_row, c.read_column, 4), c.shown) << c.text;
    }
    EXPECT_EQ(attr_at(3, 10), 0x1E);
    // The text starts in column 10, so the NUL falls on column 12.
    EXPECT_EQ(attr_at(6, 12), 0x07) << "the cell after a NUL keeps its attribute";
}

// wsetattr returns the attribute it replaces. Number 3 is the writing attribute: without a window
// it belongs to the bare screen, otherwise to the current window, which starts from its scheme's
// 0x20 and not from the 0x1E set before.
TEST_F(ConsoleTest, SetAttrChangesTheCurrentWindowOrTheDefaults) {
    EXPECT_EQ(wsetattr(3, 0x1E), 0x07);
    scr_puts(0, 0, "d");
    EXPECT_EQ(attr_at(0, 0), 0x1E);
    wopen(5, 5, 8, 20, "");
    EXPECT_EQ(wsetattr(3, 0x4F), 0x20);
    EXPECT_EQ(writing_attr(), 0x4F);
    EXPECT_EQ(wsetattr(4, 1), -1);
}

TEST_F(ConsoleTest, ExplodeEffectWaitsThroughTheClock) {
    // A fixed start time takes the real clock out of the test. dos_clock_init has to follow, so
    // that the new value is picked up.
    setenv("RAVO_TIME", "2024-01-01 10:00:00.00", 1);
    dos_clock_init();
    // Time of day in hundredths of a second, so 10:00 is 3,600,000.
    auto now = [] {
        DosTime t = dos_gettime();
        return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
    };
    int start = now();
    int plain = wopen_scheme(3, 0, 7, 20, "", kPulldownFlags, 9);
    // Equality can be demanded because this clock stands still unless something waits on it. A
    // pull-down opens without the effect.
    EXPECT_EQ(now(), start);
    wclose(plain);
    int exploding = wopen(3, 0, 12, 40, "");
    int opened = now();
    EXPECT_GT(opened, start);
    EXPECT_EQ(text_at(3, 0, 41), "#" + std::string(39, '=') + "#");  // drawn whole
    wclose(exploding);
    // Closing waits as well, not just opening.
    EXPECT_GT(now(), opened);
    EXPECT_EQ(row_text(7), "");
    // The variable and the clock outlive the test, so both are put back for those that follow.
    unsetenv("RAVO_TIME");
    dos_clock_init();
}

TEST_F(ConsoleTest, InvalidVideoModeIsATerminalError) {
    vid_set_vio(3);
    // The mode is not refused when it is set but on the first write. EXPECT_EXIT runs that write
    // in a child process, so the test program itself survives the exit.
    EXPECT_EXIT(scr_puts(0, 0, "x"), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace ravo::test
