/*
 * Feeds fixed inputs to the terminal code and compares what comes back, so no terminal is needed.
 * The input half turns bytes into events and mouse events into a pointer state; the output half
 * turns an 80 by 25 page of character and attribute bytes into escape sequences. Output is judged
 * in two ways: by exact bytes, where the shortest form matters, and by a small terminal model that
 * reads the bytes and must end up showing the page. Both depend on the record of what was last
 * shown, which goes from one frame to the next, so frames must be read in the order they were
 * made. The rest covers leaving out a row on a short terminal, the plain text of a page and the
 * choice of display.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/terminal.h"

namespace ravo {
namespace {

// One input for the decoder and what it must report. Rows with the same bytes but a different
// `complete` show when a prefix is waited for and when it is settled.
struct DecodeCase {
    const char* name;
    // A std::string rather than a C string because one case is a single NUL byte, which a C string
    // would end at.
    std::string bytes;
    // True when no more bytes are to be expected. It settles a prefix: a lone escape gives used 0
    // while more may come, and key 27 with used 1 once this is set.
    bool complete;
    // How many bytes the event took; 0 means wait for more. The decoder takes one event at a time,
    // so "\x1b[A\x1b[B" gives 3 and the second arrow is left for the next call.
    size_t used;
    TermEvent::Kind kind;
    // Characters keep their code page 437 value below 256. Keys without a character are 256 plus
    // the PC scan code: up is 256 + 72 = 328, F1 is 256 + 59 = 315.
    int key;
};

TEST(TermDecode, SequencesBecomePcKeyCodes) {
    using K = TermEvent::Kind;
    // Unknown or broken sequences are still consumed, so their tails are not taken for typed
    // letters. A sequence cut by a new escape gives up only its own 3 bytes and leaves the escape
    // to start the next event. The overlong one is dropped at 2 + 40 = 42 bytes although no final
    // byte came, so endless digits cannot hold up the input.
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
        // A new event for each case, so nothing left from the case before can satisfy the
        // expectations.
        TermEvent e;
        EXPECT_EQ(term_decode(c.bytes, c.complete, e), c.used) << c.name;
        EXPECT_EQ(e.kind, c.kind) << c.name;
        // Compared for every kind, so an event that is not a key must leave the key at 0.
        EXPECT_EQ(e.key, c.key) << c.name;
    }
}

// The decoder passes on the report's own numbers: columns and rows count from 1, and the button
// code, such as 35 for motion, is not taken apart here. The final letter tells a press (M) from a
// release (m).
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
        // The + 1 leaves the escape byte out of the message, so a failure does not send a live
        // sequence to the terminal that shows the log.
        EXPECT_EQ(term_decode(c.bytes, false, e), c.used) << c.bytes + 1;
        EXPECT_EQ(e.kind, c.kind) << c.bytes + 1;
        // A malformed report is only required to be consumed whole and to yield no event; its
        // other fields are left unspecified.
        if (c.kind != K::Mouse) continue;
        EXPECT_EQ(e.button, c.button);
        EXPECT_EQ(e.column, c.column);
        EXPECT_EQ(e.row, c.row);
        EXPECT_EQ(e.press, c.press);
    }
    TermEvent e;
    EXPECT_EQ(term_decode("\x1b[<0;10", false, e), 0u) << "an unfinished report waits";
}

// Each report builds on the state the one before left, so the order of the steps matters. The
// button bits are left 4, middle 2 and right 1, while the reports number them 0, 1 and 2.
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
    // The terminal counts from 1 at the top left, the pointer from 0 at the bottom left: column 1
    // gives x 0, and row 25 gives y 0.
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.buttons, 4);
    report(2, 1, 25, true);  // right down as well
    // Left 4 and right 1 held together. The release that follows takes away only the 4.
    EXPECT_EQ(p.buttons, 5);
    report(0, 1, 25, false);
    EXPECT_EQ(p.buttons, 1);
    // Column 11 is ten columns from the left and row 1 is 24 rows above the bottom. The report
    // counts as a press, yet code 35 must not set a button bit.
    report(35, 11, 1, true);  // motion only: buttons unchanged
    EXPECT_EQ(p.x, 10 * kPointerUnitsPerColumn);
    EXPECT_EQ(p.y, 24 * kPointerUnitsPerRow);
    EXPECT_EQ(p.buttons, 1);
    // Column 200 is held to 80 and row 90 to 25, giving x 79 units and y 0. The middle button adds
    // 2 to the right button's 1.
    report(1, 200, 90, true);  // middle, outside the page: clamped
    EXPECT_EQ(p.buttons, 3);
    EXPECT_EQ(p.x, 79 * kPointerUnitsPerColumn);
    EXPECT_EQ(p.y, 0);
}

// The low four bits of an attribute are the foreground, the next three the background and the top
// bit blinking. The PC has blue as 1 and red as 4, ANSI the reverse, so 0x1F (white on blue)
// becomes 97 and 44, not 97 and 41. In true colour 0x06 is brown, 170;85;0, rather than an even
// dark yellow.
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
        // The attribute is converted for the message because a uint8_t would be printed as a
        // character.
        EXPECT_EQ(term_sgr(c.attribute, ColourMode::Palette16), c.palette16) << int(c.attribute);
        EXPECT_EQ(term_sgr(c.attribute, ColourMode::TrueColour), c.truecolour) << int(c.attribute);
    }
}

// What a terminal shows after it has read the bytes: enough of an xterm to
// follow every sequence term_frame sends (cursor moves, SGR, erase, repeat).
struct Screen {
    struct Look {
        std::string glyph = " ";  // UTF-8
        // Kept as text, such as "37" for a palette colour or "170,170,170" for a true colour, so
        // looks compare equal only within one colour mode.
        std::string fg, bg;       // SGR colour parameters, "" the default
        bool blink = false;
    };
    std::vector<Look> cells = std::vector<Look>(kScreenRows * kScreenCols);
    // Counted from 0, while the escape sequences count from 1.
    int row = 0, column = 0;
    bool cursor_visible = true;
    // Only its colours and blinking matter; print() puts the glyph in after copying it to a cell.
    Look pen;  // the colours in effect
    bool one_byte_repeat = false;
    // What a repeat sequence prints again.
    std::string last_glyph;

    // Applies one SGR sequence, given without its escape, bracket and final m. Parameters act from
    // left to right on the pen, so a leading 0 clears what was there and the later ones set
    // colours on top.
    void set_sgr(const std::string& params) {
        std::vector<std::string> p;
        size_t start = 0;
        // Runs one step past the end so that the last parameter is closed like the others. An
        // empty string gives one empty parameter, which counts as 0, a reset.
        for (size_t i = 0; i <= params.size(); ++i)
            if (i == params.size() || params[i] == ';') {
                p.push_back(params.substr(start, i - start));
                start = i + 1;
            }
        for (size_t i = 0; i < p.size(); ++i) {
            const int n = p[i].empty() ? 0 : std::stoi(p[i]);
            if (n == 0) {
                pen = Look{};
            } else if (n == 5 || n == 25) {
                pen.blink = n == 5;
            } else if (n == 38 || n == 48) {
                (n == 38 ? pen.fg : pen.bg) = p.at(i + 2) + "," + p.at(i + 3) + "," + p.at(i + 4);
                // A true colour takes five parameters, such as 38;2;170;85;0. Together with the
                // loop's own step this passes the whole group, so its components are not read as
                // codes of their own.
                i += 4;
            } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
                pen.fg = p[i];
            } else if (n >= 40 && n <= 47) {
                pen.bg = p[i];
            } else {
                // Anything else is a failure rather than ignored, so a new kind of parameter in
                // the output has to be taught to this model first.
                ADD_FAILURE() << "unexpected SGR parameter " << n;
            }
        }
    }
    void print(const std::string& glyph) {
        Look& look = cells[row * kScreenCols + column];
        look = pen;
        look.glyph = glyph;
        last_glyph = glyph;
        // After the last column the cursor stays there, so a glyph sent next without a move
        // overwrites that cell and the comparison with the page shows it.
        if (column < kScreenCols - 1) ++column;  // no autowrap
    }
    void csi(const std::string& params, char final_byte) {
        // A missing count means 1, as in the bare forms of the moves. The cases that do not count,
        // such as H and J, read the parameters themselves.
        const int n = params.empty() ? 1 : std::atoi(params.c_str());
        switch (final_byte) {
        case 'H': {
            const size_t semi = params.find(';');
            // Row and column are both optional: no parameters is the top left, "13" is row 12
            // column 0, and "11;21" is row 10 column 20. The conversion stops at the semicolon by
            // itself.
            row = params.empty() ? 0 : std::atoi(params.c_str()) - 1;
            column = semi == std::string::npos ? 0 : std::atoi(params.c_str() + semi + 1) - 1;
            break;
        }
        case 'A': row -= n; break;
        case 'B': row += n; break;
        case 'C': column += n; break;
        case 'D': column -= n; break;
        case 'G': column = n - 1; break;
        case 'd': row = n - 1; break;
        case 'b':
            if (one_byte_repeat) {
                ASSERT_EQ(last_glyph.size(), 1u) << "tmux repeats only characters of one byte";
            }
            // The repeats go through print(), so they take the pen's colours and move the cursor:
            // "=" followed by a repeat of 5 fills six cells.
            for (int i = 0; i < n; ++i) print(last_glyph);
            break;
        case 'm': set_sgr(params); break;
        case 'J':
            // Only the erase of the whole screen is understood. It leaves the cursor where it was,
            // so the output has to move it before writing.
            ASSERT_EQ(params, "2");
            // An erase keeps the background in effect (and nothing else).
            for (Look& look : cells) look = Look{" ", "", pen.bg, false};
            break;
        case 'h':
        case 'l':
            ASSERT_EQ(params, "?25");
            cursor_visible = final_byte == 'h';
            break;
        default: ADD_FAILURE() << "unexpected CSI " << params << final_byte;
        }
        // A real terminal stops a move at its edge and hides the mistake; here a position outside
        // the page is a failure.
        ASSERT_TRUE(row >= 0 && row < kScreenRows && column >= 0 && column < kScreenCols)
            << "the cursor left the page: " << params << final_byte;
    }
    // Splits the output into sequences, control characters and UTF-8 glyphs, and carries each out
    // in turn. A sequence cut off at the end makes at() throw, so each frame has to hold whole
    // sequences.
    void read(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) {
            // Unsigned, because the bytes of a UTF-8 character would be negative in a signed char
            // and fail the length tests below.
            const unsigned char c = bytes[i];
            if (c == 0x1b) {
                ASSERT_EQ(bytes.at(i + 1), '[');
                size_t j = i + 2;
                while (!std::isalpha(static_cast<unsigned char>(bytes.at(j)))) ++j;
                // The parameters are what lies between the bracket and the first letter:
                // "\x1b[11;21H" gives "11;21" and H.
                csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j + 1;
            } else if (c == '\r') {
                column = 0, ++i;
            } else if (c == '\n') {
                // A line feed moves down and keeps the column, as on a terminal whose output is
                // not post-processed.
                ASSERT_LT(row, kScreenRows - 1) << "a line feed on the last row scrolls";
                ++row, ++i;
            } else if (c == '\b') {
                ASSERT_GT(column, 0);
                --column, ++i;
            } else {
                // The first byte of a UTF-8 character tells its length: 0xE2, which starts a
                // line-drawing character, means three bytes.
                const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                print(bytes.substr(i, length));
                i += length;
            }
        }
    }
};

// The look a cell of the page should have: its glyph, and the colours its
// attribute's full SGR sets (only the background for a blank).
// The colours each attribute shows, as its full SGR sets them.
struct Looks {
    std::array<Screen::Look, 256> of;
    explicit Looks(ColourMode mode) {
        for (int a = 0; a < 256; ++a) {
            // A fresh screen for each attribute, so its look comes from that attribute's sequence
            // alone.
            Screen sgr;
            const std::string full = term_sgr(static_cast<uint8_t>(a), mode);
            // Takes off the escape and bracket in front and the m behind: "\x1b[0;37;40m" is 10
            // bytes, and the 7 from position 2 on are "0;37;40".
            sgr.set_sgr(full.substr(2, full.size() - 3));
            of[a] = sgr.pen;
        }
    }
};

// The foreground and blinking of a blank do not show.
bool shows(const Screen::Look& look, const std::string& glyph, const Screen::Look& colours) {
    // The background counts for a blank too, since it fills the cell.
    if (look.glyph != glyph || look.bg != colours.bg) return false;
    return glyph == " " || (look.fg == colours.fg && look.blink == colours.blink);
}

// Frames of a page that keeps changing (runs of one character, bars that
// move, colours and blinking that come and go), each read by the screen:
// after every frame the screen shows the page and the cursor where asked.
TEST(TermFrame, TheScreenAlwaysShowsThePage) {
    const TermOutput terminals[] = {
        {ColourMode::Palette16, TermRepeat::None},
        {ColourMode::Palette16, TermRepeat::OneByte},
        {ColourMode::TrueColour, TermRepeat::Any},
    };
    for (const TermOutput& terminal : terminals) {
        SCOPED_TRACE(std::string(terminal.colour == ColourMode::TrueColour ? "truecolour" : "16 colours") +
                     " repeating " + std::to_string(static_cast<int>(terminal.repeat)));
        // Built in the same colour mode as the frames, because the two modes name the same colour
        // in different text.
        const Looks looks(terminal.colour);
        uint8_t page[kPageBytes];
        for (int i = 0; i < kPageBytes; i += 2) page[i] = ' ', page[i + 1] = 0x17;
        // Lives through all the frames of one terminal, as does the screen. A frame holds only the
        // differences from this record, so if one were not read, the two would no longer agree.
        TermShown shown;
        Screen screen;
        screen.one_byte_repeat = terminal.repeat == TermRepeat::OneByte;
        // A fixed seed gives the same pages on every run, so a failing step can be repeated.
        std::mt19937 random(7);
        auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        // The blank is listed twice to come up more often. The values above 0x7F become UTF-8
        // characters of several bytes, which not every terminal here may repeat.
        static const uint8_t kChars[] = {' ', ' ', 'A', 'b', 0xC4, 0xCD, 0xB3, 0x00, 0xDB};
        static const uint8_t kAttributes[] = {0x17, 0x71, 0x07, 0x1F, 0x8E, 0x4F, 0x70, 0xF0};
        for (int step = 0; step < 300; ++step) {
            // Counts down to 0 inclusive, so each step writes one to six runs.
            for (int changes = pick(6); changes >= 0; --changes) {
                const int row = pick(kScreenRows), col = pick(kScreenCols), length = 1 + pick(30);
                const uint8_t ch = kChars[pick(std::size(kChars))];
                const uint8_t attribute = kAttributes[pick(std::size(kAttributes))];
                for (int c = col; c < std::min(col + length, kScreenCols); ++c) {
                    // About one cell in four becomes an x instead, which breaks the runs into
                    // pieces both long and short enough to be repeated or written out.
                    page[(row * kScreenCols + c) * 2] = pick(4) ? ch : 'x';
                    page[(row * kScreenCols + c) * 2 + 1] = attribute;
                }
            }
            if (step % 97 == 0) shown.valid = false;  // a repaint, as after a resize
            // About one frame in three asks for row 25, just below the last row, which means a
            // hidden cursor.
            const int cursor_row = pick(3) ? pick(kScreenRows) : 25;
            const int cursor_col = pick(kScreenCols);
            std::string out;
            term_frame(shown, page, cursor_row, cursor_col, terminal, out);
            screen.read(out);
            for (int i = 0; i < kPageBytes; i += 2) {
                std::string glyph;
                // The expected glyph comes from the program's own conversion, so this test checks
                // placement and colours, not the character table.
                append_cp437(glyph, page[i]);
                // The whole page is compared, not just the cells changed in this step, so a stray
                // write elsewhere is caught as well.
                ASSERT_TRUE(shows(screen.cells[i / 2], glyph, looks.of[page[i + 1]]))
                    << "step " << step << ", row " << i / 2 / kScreenCols << ", column " << i / 2 % kScreenCols;
            }
            ASSERT_EQ(screen.cursor_visible, cursor_row < kScreenRows) << "step " << step;
            if (cursor_row < kScreenRows) {
                ASSERT_EQ(screen.row, cursor_row) << "step " << step;
                ASSERT_EQ(screen.column, cursor_col) << "step " << step;
            }
        }
    }
}

// A page of blanks in grey on black, already shown with the cursor hidden.
class TermBytes : public ::testing::Test {
protected:
    // Also called by the tests themselves to start each case over. It leaves `terminal` as it is,
    // so a repeat setting outlasts it.
    void SetUp() override {
        for (int i = 0; i < kPageBytes; i += 2) {
            page[i] = ' ';
            page[i + 1] = 0x07;
        }
        shown = TermShown{};
        // Uses up the full repaint, so that the next frame holds only what a test changes.
        first = frame();
    }
    // Changes the page only; nothing is sent until frame() is called.
    void put(int row, int col, uint8_t ch, uint8_t attr = 0x07) {
        page[(row * kScreenCols + col) * 2] = ch;
        page[(row * kScreenCols + col) * 2 + 1] = attr;
    }
    // Returns the bytes for the page as it is now and brings `shown` up to date, so a second call
    // without changes gives nothing. The default position lies outside the page and hides the
    // cursor.
    std::string frame(int cursor_row = 25, int cursor_col = 81) {
        std::string out;
        term_frame(shown, page, cursor_row, cursor_col, terminal, out);
        return out;
    }
    uint8_t page[kPageBytes];
    TermShown shown;
    TermOutput terminal{ColourMode::Palette16, TermRepeat::OneByte};
    std::string first;
};

TEST_F(TermBytes, AFullRepaintClearsInTheCommonestBlank) {
    EXPECT_EQ(first, "\x1b[0;37;40m\x1b[2J\x1b[?25l") << "a blank page is only cleared";
    EXPECT_EQ(frame(), "") << "nothing changed, nothing written";
    for (int row = 0; row < kScreenRows; ++row)
        for (int col = 0; col < kScreenCols; ++col) put(row, col, ' ', row < 24 ? 0x17 : 0x07);
    put(0, 0, 'Q', 0x1F);
    // Asks for a repaint without forgetting that the cursor is hidden, which is why the bytes
    // expected next do not hide it again.
    shown.valid = false;
    // 24 of the 25 rows are blanks on blue, so the clear is done in that colour and they cost
    // nothing more. The Q changes only the foreground. The last row changes only the background
    // and is one blank repeated 79 times, 80 cells in all.
    EXPECT_EQ(frame(), "\x1b[0;37;44m\x1b[2J\x1b[H\x1b[97mQ\x1b[25H\x1b[40m \x1b[79b");
}

// The expected bytes follow from counting: two blanks between C and D cost 2 bytes, a step over
// them 4, so they are written again, while a gap of 19 is stepped over for 5. Six equal signs take
// 5 bytes as one and a repeat instead of 6; three x's would take 5 instead of 3. After a write in
// the last column the next move is an absolute one.
TEST_F(TermBytes, OnlyChangedCellsWithTheShortestMoves) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> cells;  // row, column, character, attribute
        std::string bytes;
    } cases[] = {
        {"one cell", {{10, 20, 'Z', 0x07}}, "\x1b[11;21HZ"},
        {"the first column", {{12, 0, 'Z', 0x07}}, "\x1b[13HZ"},
        {"a short gap in the attribute in effect is written again", {{2, 10, 'C', 0x07}, {2, 13, 'D', 0x07}},
         "\x1b[3;11HC  D"},
        {"a longer gap is stepped over", {{2, 10, 'C', 0x07}, {2, 30, 'D', 0x07}}, "\x1b[3;11HC\x1b[19CD"},
        {"back in the row", {{4, 10, 'A', 0x07}, {5, 9, 'B', 0x07}}, "\x1b[5;11HA\n\b\bB"},
        {"the start of the next row", {{4, 79, 'A', 0x07}, {5, 0, 'B', 0x07}, {5, 60, 'C', 0x07}},
         "\x1b[5;80HA\x1b[6HB\x1b[59CC"},
        {"down in the same column", {{7, 10, 'A', 0x07}, {9, 11, 'B', 0x07}}, "\x1b[8;11HA\n\nB"},
        {"only the colours that change", {{1, 10, 'A', 0x70}, {1, 11, 'B', 0x71}, {1, 12, 'C', 0xF1}, {1, 13, 'D', 0x07}},
         "\x1b[2;11H\x1b[30;47mA\x1b[34mB\x1b[5mC\x1b[25;37;40mD"},
        {"a blank keeps the foreground in effect", {{1, 10, 'A', 0x1E}, {1, 11, ' ', 0x47}}, "\x1b[2;11H\x1b[93;44mA\x1b[41m "},
        {"or takes that of its neighbour", {{1, 10, ' ', 0x4E}, {1, 11, 'A', 0x4F}}, "\x1b[2;11H\x1b[97;41m A"},
        {"a run is repeated", {{6, 0, '=', 0x07}, {6, 1, '=', 0x07}, {6, 2, '=', 0x07}, {6, 3, '=', 0x07}, {6, 4, '=', 0x07}, {6, 5, '=', 0x07}},
         "\x1b[7H=\x1b[5b"},
        {"a character of more than one byte is not", {{6, 0, 0xC4, 0x07}, {6, 1, 0xC4, 0x07}, {6, 2, 0xC4, 0x07}},
         "\x1b[7H\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"},
        {"a short run is not", {{6, 0, 'x', 0x07}, {6, 1, 'x', 0x07}, {6, 2, 'x', 0x07}}, "\x1b[7Hxxx"},
    };
    for (const Case& c : cases) {
        // Starts from the blank page again, so the cursor and colours left by one case do not
        // shorten the bytes of the next.
        SetUp();
        for (const auto& [row, col, ch, attr] : c.cells) put(row, col, static_cast<uint8_t>(ch), static_cast<uint8_t>(attr));
        EXPECT_EQ(frame(), c.bytes) << c.name;
    }
}

// Six hyphens are 6 bytes, or 5 with a repeat. Three line-drawing characters are 9 bytes, or 7
// with a repeat, so even a run of three pays where characters of several bytes may be repeated.
TEST_F(TermBytes, RepetitionAsFarAsTheTerminalHasIt) {
    struct Case {
        TermRepeat repeat;
        const char* bytes;
    } cases[] = {
        {TermRepeat::None, "\x1b[4H------\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"},
        {TermRepeat::OneByte, "\x1b[4H-\x1b[5b\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"},
        {TermRepeat::Any, "\x1b[4H-\x1b[5b\xe2\x94\x80\x1b[2b"},
    };
    for (const Case& c : cases) {
        SetUp();
        terminal.repeat = c.repeat;
        for (int col = 0; col < 9; ++col) put(3, col, col < 6 ? '-' : 0xC4);
        EXPECT_EQ(frame(), c.bytes) << static_cast<int>(c.repeat);
    }
}

// A sequence of frames in which each expectation depends on where the one before left the cursor.
// Positions are passed counting from 0 and sent counting from 1, so 5, 7 becomes 6;8.
TEST_F(TermBytes, CursorShownMovedAndHidden) {
    EXPECT_EQ(frame(5, 7), "\x1b[6;8H\x1b[?25h");
    EXPECT_EQ(frame(5, 7), "");
    put(0, 0, 'Q');
    EXPECT_EQ(frame(5, 7), "\x1b[HQ\x1b[6;8H") << "the cursor goes back after writing";
    put(5, 3, 'R');
    // From column 7 back to 3 is four steps. The R and three blanks then bring the cursor to
    // column 7 again, so no move is needed at the end.
    EXPECT_EQ(frame(5, 7), "\x1b[4DR   ") << "a step back, then blanks written again";
    // Row 24 is on the page, but column 80 is one past the last, and that alone is enough to hide
    // the cursor.
    EXPECT_EQ(frame(24, 80), "\x1b[?25l") << "column 81 hides it";
}

// ---- a terminal one row short -------------------------------------------------

// Pages drawn as the program lays out its screen: title and Wait on row 0,
// descriptions on row 1, the menu bar on row 2, the listing's heading on
// row 3, its lines on rows 4 to 22, its border on row 23, the key bar on 24.
class FoldPage {
public:
    FoldPage() {
        for (int i = 0; i < kPageBytes; i += 2) page[i] = ' ', page[i + 1] = 0x07;
    }
    // Writes one byte of `s` per cell, as code page 437 characters, and cuts the text at the right
    // edge rather than wrapping it. Returning the page lets calls be chained; a later call draws
    // over an earlier one.
    FoldPage& text(int row, int col, const std::string& s, uint8_t attr = 0x07) {
        for (size_t i = 0; i < s.size() && col + i < kScreenCols; ++i) {
            page[(row * kScreenCols + col + i) * 2] = static_cast<uint8_t>(s[i]);
            page[(row * kScreenCols + col + i) * 2 + 1] = attr;
        }
        return *this;
    }
    FoldPage& main_screen() {
        text(0, 0, "Model PLANT").text(0, 74, " Wait ", 0xF0);
        text(1, 0, "Export the model as a CAD script");
        text(2, 0, "Export  Import  Graphic  File  Config  Utility  Quit");
        text(3, 0, "Line Name   X        Y        Z", 0x70);
        // The tail of x's grows with the row, so no listing line equals its neighbour and none can
        // be left out as a repetition.
        for (int row = 4; row <= 22; ++row) text(row, 0, std::to_string(row - 3) + "  P" + std::to_string(row) + "  1.0  " + std::string(static_cast<size_t>(row), 'x'));
        text(23, 0, std::string(kScreenCols, '\xDF'));
        text(24, 0, "1Help  2      3      4      5      6      7      8      9      10Menu", 0x30);
        return *this;
    }
    // A window's frame and lines over rows top..bottom, columns 10 to 60.
    FoldPage& window(int top, int bottom) {
        text(top, 10, std::string("\xC9").append(49, '\xCD').append("\xBB"), 0x1F);
        for (int row = top + 1; row < bottom; ++row)
            text(row, 10, "\xBA Field " + std::to_string(row) + std::string(40, ' ') + "\xBA", 0x1F);
        text(bottom, 10, std::string("\xC8").append(49, '\xCD').append("\xBC"), 0x1F);
        return *this;
    }
    uint8_t page[kPageBytes];
};

TEST(TermFold, TheRowLeftOutHoldsNothingNeeded) {
    struct Case {
        const char* name;
        FoldPage page;
        int cursor_row;
        // The page row expected to be left out so that the other 24 fit.
        int fold;
    };
    // On a blank page row 23 is taken, and row 22 when the cursor stands on 23. In the form, rows
    // 6 and 7 are made alike and 7 goes. Each chain ends in a reference to a temporary page, which
    // is copied into the case before the temporary ends.
    Case cases[] = {
        {"the listing's border", FoldPage().main_screen(), 25, 23},
        {"a box in the middle", FoldPage().main_screen().window(10, 15), 25, 23},
        {"a blank page", FoldPage(), 25, 23},
        {"the cursor stays: a blank row next to it goes", FoldPage(), 23, 22},
        {"a form down to row 23: a row its neighbour repeats",
         FoldPage().window(5, 23).text(6, 11, std::string(48, ' '), 0x1F).text(7, 11, std::string(48, ' '), 0x1F).text(24, 0, "1Help  10Menu", 0x30), 25, 7},
        {"the Wait indicator stays though its row holds little",
         FoldPage().main_screen().window(3, 23).text(0, 0, std::string(74, ' ')).text(23, 0, "a b c d e f g h"),
         25, 3},
        {"the fewest runs when nothing repeats",
         FoldPage().main_screen().window(4, 23).text(0, 20, "x").text(20, 40, "a b c d e f"), 25, 23},
    };
    for (Case& c : cases) {
        const int fold = term_fold_row(c.page.page, c.cursor_row);
        EXPECT_EQ(fold, c.fold) << c.name;
    }
}

TEST(TermFold, RowsBelowTheFoldMoveUpWithTheCursorAndTheMouse) {
    FoldPage page;
    // Each row gets its own text, so a row moved to the wrong place cannot pass for the right one.
    for (int row = 0; row < kScreenRows; ++row) page.text(row, 0, "row " + std::to_string(row));
    struct Case {
        int fold, cursor_in, cursor_out;
    };
    // With fold 23, a cursor on row 24 moves up to 23, while one on 22 stays. Position 25 is the
    // hidden cursor and must remain 25: moved up like a row it would become 24, a row of the page.
    for (const Case& c : {Case{23, 24, 23}, Case{23, 22, 22}, Case{0, 5, 4}, Case{10, 25, 25}}) {
        uint8_t folded[kPageBytes];
        int cursor = c.cursor_in;
        term_fold(page.page, c.fold, folded, cursor);
        EXPECT_EQ(cursor, c.cursor_out) << "fold " << c.fold;
        for (int row = 0; row < kScreenRows - 1; ++row) {
            // The way back from a terminal row to its page row, as a mouse report needs it: with
            // fold 10, terminal row 9 is page row 9 and terminal row 10 is page row 11.
            const int from = term_unfold_row(row, c.fold);
            EXPECT_EQ(from, row < c.fold ? row : row + 1);
            EXPECT_EQ(std::memcmp(folded + row * kScreenCols * 2, page.page + from * kScreenCols * 2, kScreenCols * 2), 0)
                << "fold " << c.fold << ", terminal row " << row;
        }
    }
    // A fold of -1 means no row is left out, so rows map to themselves.
    EXPECT_EQ(term_unfold_row(23, -1), 23) << "nothing folded";
}

// The arguments are columns then rows, while the sequence has rows first. Each is raised to at
// least 80 or 25 on its own: 70 by 30 asks for 30 rows and 80 columns. An empty string means there
// is nothing to ask.
TEST(TermFold, OnlyASmallTerminalIsAskedToGrow) {
    EXPECT_EQ(term_grow_request(80, 24), "\x1b[8;25;80t");
    EXPECT_EQ(term_grow_request(132, 24), "\x1b[8;25;132t") << "the width it has is kept";
    EXPECT_EQ(term_grow_request(70, 30), "\x1b[8;30;80t");
    EXPECT_EQ(term_grow_request(80, 25), "");
}

// What a child program started from the menus finds on the ordinary screen.
TEST(TermPlainPage, ThePagesTextOnAClearedScreen) {
    FoldPage page;
    EXPECT_EQ(term_plain_page(page.page), "\x1b[0m\x1b[H\x1b[2J") << "a blank page leaves the screen blank";
    page.text(1, 0, "Type exit to return", 0x4F).text(3, 2, "\xB3x  ");
    // Colours are dropped, blanks at the end of a row are cut, and nothing is written for the rows
    // below the last one with text. Empty rows above it still give a line end, so rows 1 and 3
    // keep their places. The text is converted to UTF-8.
    EXPECT_EQ(term_plain_page(page.page), "\x1b[0m\x1b[H\x1b[2J\r\nType exit to return\r\n\r\n  \xe2\x94\x82x\r\n");
}

// The setting is looked at first: "headless" wins over everything, and "terminal" overrides the
// check of the input but not the need for a terminal type that can show the screen. A setting that
// is not known counts as headless. Without a setting the input is checked before the type, so
// redirected keys give HeadlessByInput even when no type is set.
TEST(DisplayChoice, TheTerminalWhenTheKeysComeFromOneAndItCanShowTheScreen) {
    struct Case {
        // Null stands for a setting that is not given. The failure message prints a dash for it,
        // since streaming a null C string is undefined.
        const char* setting;
        bool input_is_terminal;
        const char* term;
        DisplayChoice choice;
    };
    const Case cases[] = {
        {nullptr, true, "xterm-256color", DisplayChoice::Terminal},
        {nullptr, false, "xterm-256color", DisplayChoice::HeadlessByInput},
        {nullptr, true, "dumb", DisplayChoice::NoScreen},
        {nullptr, true, nullptr, DisplayChoice::NoScreen},
        {nullptr, true, "", DisplayChoice::NoScreen},
        {nullptr, false, nullptr, DisplayChoice::HeadlessByInput},
        {"headless", true, "xterm", DisplayChoice::Headless},
        {"headless", false, "dumb", DisplayChoice::Headless},
        {"terminal", false, "tmux-256color", DisplayChoice::Terminal},
        {"terminal", true, "dumb", DisplayChoice::NoScreen},
        {"other", false, "xterm", DisplayChoice::Headless},
    };
    for (const Case& c : cases)
        EXPECT_EQ(display_choice(c.setting, c.input_is_terminal, c.term), c.choice)
            << (c.setting ? c.setting : "-") << " " << c.input_is_terminal << " " << (c.term ? c.term : "-");
}

}  // namespace
}  // namespace ravo
