#include "platform/term_output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/vga_palette.h"

namespace ravo {

namespace {

// The PC orders colours blue-green-red from bit 0, ANSI red-green-blue.
int ansi_index(int pc_colour) {
    return (pc_colour & 2) | ((pc_colour & 1) << 2) | ((pc_colour & 4) >> 2);
}

void append_rgb(std::string& out, const char* prefix, const VgaRgb& c) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%s;2;%d;%d;%d", prefix, c.r, c.g, c.b);
    out += buf;
}

bool cursor_on_page(int row, int column) {
    return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenCols;
}

void append_number(std::string& out, int n) {
    char digits[12];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, end);
}

// CSI n final, with n left out where it is 1 (the default).
void append_csi(std::string& out, int n, char final_byte) {
    out += "\x1b[";
    if (n != 1) append_number(out, n);
    out += final_byte;
}

// CSI row;column H, with a default 1 left out.
void append_position(std::string& out, int row, int column) {
    out += "\x1b[";
    if (row != 0 || column != 0) append_number(out, row + 1);
    if (column != 0) {
        out += ';';
        append_number(out, column + 1);
    }
    out += 'H';
}

int cell(int row, int column) { return (row * kScreenCols + column) * 2; }

bool cell_shown(const TermShown& shown, const uint8_t* page, int i) {
    return shown.cells[i] == page[i] && shown.cells[i + 1] == page[i + 1];
}

// Cells between the cursor and the next change that are shown already in
// the attribute in effect can be written again instead of moving over them.
constexpr int kMaxRewriteGap = 4;

bool gap_rewritable(const TermShown& shown, const uint8_t* page, int row, int from, int to) {
    if (to - from > kMaxRewriteGap) return false;
    for (int c = from; c < to; ++c)
        if (page[cell(row, c) + 1] != shown.attribute || !cell_shown(shown, page, cell(row, c))) return false;
    return true;
}

// The shortest of the candidates.
void keep_shorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

// The shortest bytes that bring the cursor from where it is (-1: unknown)
// to the cell: an absolute position, or a step down or up followed by one
// along the row (a rewrite of the cells in between is such a step too).
void append_move(std::string& out, const TermShown& shown, const uint8_t* page, int row_at, int col_at,
                 int row, int col) {
    if (row_at == row && col_at == col) return;
    std::string best;
    append_position(best, row, col);
    if (row_at >= 0 && col_at >= 0) {
        std::string vertical;
        if (row > row_at) {
            append_csi(vertical, row - row_at, 'B');
            keep_shorter(vertical, std::string(row - row_at, '\n'));
        } else if (row < row_at) {
            append_csi(vertical, row_at - row, 'A');
        }
        std::string along;
        if (col > col_at) {
            append_csi(along, col - col_at, 'C');
            if (gap_rewritable(shown, page, row, col_at, col)) {
                std::string gap;
                for (int c = col_at; c < col; ++c) append_cp437(gap, page[cell(row, c)]);
                keep_shorter(along, gap);
            }
        } else if (col < col_at) {
            append_csi(along, col_at - col, 'D');
            keep_shorter(along, std::string(col_at - col, '\b'));
            if (col == 0) keep_shorter(along, "\r");
        }
        keep_shorter(best, vertical + along);
        std::string absolute;
        if (row == row_at)
            append_csi(absolute, col + 1, 'G');
        else if (col == col_at)
            append_csi(absolute, row + 1, 'd');
        if (!absolute.empty()) keep_shorter(best, absolute);
    }
    out += best;
}

// The SGR parameters of a foreground or background colour.
void append_colour(std::string& out, bool background, int pc_colour, ColourMode mode) {
    if (mode == ColourMode::TrueColour)
        append_rgb(out, background ? "48" : "38", kVgaPalette[pc_colour]);
    else if (background)
        append_number(out, 40 + ansi_index(pc_colour));
    else
        append_number(out, (pc_colour & 8 ? 90 : 30) + ansi_index(pc_colour & 7));
}

// Changes the attribute in effect to `to`, sending only what differs.
void append_attribute(std::string& out, TermShown& shown, uint8_t to, ColourMode mode) {
    if (shown.attribute == to) return;
    if (shown.attribute < 0) {
        out += term_sgr(to, mode);
    } else {
        const int from = shown.attribute;
        out += "\x1b[";
        const size_t start = out.size();
        auto separate = [&] {
            if (out.size() > start) out += ';';
        };
        if ((from ^ to) & 0x80) out += to & 0x80 ? "5" : "25";
        if ((from ^ to) & 0x0F) {
            separate();
            append_colour(out, false, to & 0x0F, mode);
        }
        if ((from ^ to) & 0x70) {
            separate();
            append_colour(out, true, (to >> 4) & 0x07, mode);
        }
        out += 'm';
    }
    shown.attribute = to;
}

bool is_blank(uint8_t ch) { return ch == ' ' || ch == 0; }

// A blank shows only its background: it keeps the foreground and blinking
// in effect, or takes those of the character written next to it.
uint8_t attribute_to_write(const TermShown& shown, const uint8_t* page, int i) {
    const uint8_t wanted = page[i + 1];
    if (!is_blank(page[i]) || shown.attribute < 0) return wanted;
    const int next = i + 2;
    if (next % (kScreenCols * 2) != 0 && !is_blank(page[next]) && !cell_shown(shown, page, next) &&
        ((page[next + 1] ^ wanted) & 0x70) == 0)
        return page[next + 1];
    return static_cast<uint8_t>((shown.attribute & 0x8F) | (wanted & 0x70));
}

// Cells after `col` that repeat its character and attribute, up to the last
// of them that is not shown yet.
int repeat_run(const TermShown& shown, const uint8_t* page, int row, int col) {
    const int i = cell(row, col);
    int run = 0;
    for (int c = col + 1; c < kScreenCols; ++c) {
        const int j = cell(row, c);
        if (page[j] != page[i] || page[j + 1] != page[i + 1]) break;
        if (!cell_shown(shown, page, j)) run = c - col;
    }
    return run;
}

// A run is sent as the repetition sequence when that is shorter.
bool repeat_pays(int run, size_t char_bytes) {
    std::string sequence;
    append_csi(sequence, run, 'b');
    return sequence.size() < static_cast<size_t>(run) * char_bytes;
}

// The most common attribute of the blank cells: a full repaint clears the
// page with it and writes only the other cells.
uint8_t clearing_attribute(const uint8_t* page) {
    std::array<int, 256> count{};
    for (int i = 0; i < kPageBytes; i += 2)
        if (page[i] == ' ') ++count[page[i + 1]];
    int best = 0x07;
    for (int a = 0; a < 256; ++a)
        if (count[a] > count[best]) best = a;
    return static_cast<uint8_t>(best);
}

void clear_page(TermShown& shown, const uint8_t* page, ColourMode mode, std::string& out) {
    const uint8_t attribute = clearing_attribute(page);
    shown.attribute = -1;
    append_attribute(out, shown, attribute, mode);
    out += "\x1b[2J";
    for (int i = 0; i < kPageBytes; i += 2) {
        shown.cells[i] = ' ';
        shown.cells[i + 1] = attribute;
    }
    shown.cursor_row = -1;
    shown.cursor_column = -1;
    shown.valid = true;
}

}  // namespace

std::string term_sgr(uint8_t attribute, ColourMode mode) {
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    std::string out = "\x1b[0";
    if (attribute & 0x80) out += ";5";
    if (mode == ColourMode::TrueColour) {
        append_rgb(out, ";38", kVgaPalette[fg]);
        append_rgb(out, ";48", kVgaPalette[bg]);
    } else {
        out += ';';
        out += std::to_string((fg & 8 ? 90 : 30) + ansi_index(fg & 7));
        out += ';';
        out += std::to_string(40 + ansi_index(bg));
    }
    out += 'm';
    return out;
}

TermOutput term_output_from_environment() {
    TermOutput terminal;
    const char* colour = std::getenv("COLORTERM");
    if (colour && (std::strcmp(colour, "truecolor") == 0 || std::strcmp(colour, "24bit") == 0))
        terminal.colour = ColourMode::TrueColour;
    const char* term = std::getenv("TERM");
    const std::string_view name = term ? term : "";
    if (std::getenv("TMUX") || name.starts_with("tmux"))
        terminal.repeat = TermRepeat::OneByte;
    else if (name.starts_with("xterm") || std::getenv("VTE_VERSION"))
        terminal.repeat = TermRepeat::Any;
    return terminal;
}

void term_frame(TermShown& shown, const uint8_t* page, int cursor_row, int cursor_column,
                const TermOutput& terminal, std::string& out, int rows) {
    if (!shown.valid) clear_page(shown, page, terminal.colour, out);
    int row_at = shown.cursor_row;
    int col_at = shown.cursor_column;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < kScreenCols; ++col) {
            const int i = cell(row, col);
            if (cell_shown(shown, page, i)) continue;
            append_move(out, shown, page, row_at, col_at, row, col);
            append_attribute(out, shown, attribute_to_write(shown, page, i), terminal.colour);
            const size_t before = out.size();
            append_cp437(out, page[i]);
            const size_t char_bytes = out.size() - before;
            const bool repeats = terminal.repeat == TermRepeat::Any ||
                                 (terminal.repeat == TermRepeat::OneByte && char_bytes == 1);
            int run = repeats ? repeat_run(shown, page, row, col) : 0;
            if (run > 0 && repeat_pays(run, char_bytes))
                append_csi(out, run, 'b');
            else
                run = 0;
            for (int c = col; c <= col + run; ++c) {
                shown.cells[cell(row, c)] = page[i];
                shown.cells[cell(row, c) + 1] = page[i + 1];
            }
            col += run;
            row_at = row;
            col_at = col + 1 < kScreenCols ? col + 1 : -1;  // the last column leaves it unknown
        }
    }
    const int visible = cursor_on_page(cursor_row, cursor_column) && cursor_row < rows ? 1 : 0;
    if (visible && (row_at != cursor_row || col_at != cursor_column)) {
        append_move(out, shown, page, row_at, col_at, cursor_row, cursor_column);
        row_at = cursor_row;
        col_at = cursor_column;
    }
    if (visible != shown.cursor_visible) out += visible ? "\x1b[?25h" : "\x1b[?25l";
    shown.cursor_visible = visible;
    shown.cursor_row = row_at;
    shown.cursor_column = col_at;
}

std::string term_grow_request(int columns, int rows) {
    if (columns >= kScreenCols && rows >= kScreenRows) return "";
    std::string out = "\x1b[8;";
    append_number(out, std::max(rows, kScreenRows));
    out += ';';
    append_number(out, std::max(columns, kScreenCols));
    out += 't';
    return out;
}

std::string term_plain_page(const uint8_t* page) {
    int last = kScreenRows - 1;
    auto blank_row = [page](int row) {
        for (int col = 0; col < kScreenCols; ++col)
            if (!is_blank(page[cell(row, col)])) return false;
        return true;
    };
    while (last >= 0 && blank_row(last)) --last;
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    for (int row = 0; row <= last; ++row) {
        int end = kScreenCols;
        while (end > 0 && is_blank(page[cell(row, end - 1)])) --end;
        for (int col = 0; col < end; ++col) append_cp437(out, is_blank(page[cell(row, col)]) ? ' ' : page[cell(row, col)]);
        out += "\r\n";
    }
    return out;
}

}  // namespace ravo
