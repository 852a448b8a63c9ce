#include "platform/kit_font.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ravo {
namespace {

constexpr char kMagic[4] = {'R', 'V', 'F', '1'};
constexpr size_t kHeaderBytes = 10;
constexpr int kArtFirst = 32;
constexpr int kArtCount = 95;
constexpr int kArtWidth = 5;
constexpr int kArtHeight = 9;
constexpr int kArtBaseline = 6;  // the art row letters stand on
constexpr int kArtDescender = kArtHeight - 1 - kArtBaseline;
constexpr int kShortestCell = kArtBaseline + 2;  // the letters and a row of their tails

// The kit's glyphs for codes 32-126, one row of five pixels a string, top row
// first: capitals and digits fill the seven rows down to the baseline, the
// lower case stands five rows tall on it, and the tails of g, j, p, q, y and
// of the comma hang in the two rows below it.
constexpr const char* kArt[kArtCount][kArtHeight] = {
    {".....", ".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."},  // space
    {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#..", ".....", "....."},  // !
    {".#.#.", ".#.#.", ".#.#.", ".....", ".....", ".....", ".....", ".....", "....."},  // "
    {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#.", ".....", "....."},  // #
    {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#..", ".....", "....."},  // $
    {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##", ".....", "....."},  // %
    {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#", ".....", "....."},  // &
    {"..#..", "..#..", ".#...", ".....", ".....", ".....", ".....", ".....", "....."},  // '
    {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#.", ".....", "....."},  // (
    {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#...", ".....", "....."},  // )
    {".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#..", ".....", ".....", "....."},  // *
    {".....", "..#..", "..#..", "#####", "..#..", "..#..", ".....", ".....", "....."},  // +
    {".....", ".....", ".....", ".....", ".....", ".##..", ".##..", "..#..", ".#..."},  // ,
    {".....", ".....", ".....", "#####", ".....", ".....", ".....", ".....", "....."},  // -
    {".....", ".....", ".....", ".....", ".....", ".##..", ".##..", ".....", "....."},  // .
    {".....", "....#", "...#.", "..#..", ".#...", "#....", ".....", ".....", "....."},  // /
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###.", ".....", "....."},  // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."},  // 1
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####", ".....", "....."},  // 2
    {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###.", ".....", "....."},  // 3
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.", ".....", "....."},  // 4
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###.", ".....", "....."},  // 5
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###.", ".....", "....."},  // 6
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#...", ".....", "....."},  // 7
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###.", ".....", "....."},  // 8
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##..", ".....", "....."},  // 9
    {".....", ".##..", ".##..", ".....", ".##..", ".##..", ".....", ".....", "....."},  // :
    {".....", ".##..", ".##..", ".....", ".##..", ".##..", "..#..", ".#...", "....."},  // ;
    {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#.", ".....", "....."},  // <
    {".....", ".....", "#####", ".....", "#####", ".....", ".....", ".....", "....."},  // =
    {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#...", ".....", "....."},  // >
    {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#..", ".....", "....."},  // ?
    {".###.", "#...#", "....#", ".##.#", "#.#.#", "#.#.#", ".###.", ".....", "....."},  // @
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."},  // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####.", ".....", "....."},  // B
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###.", ".....", "....."},  // C
    {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###..", ".....", "....."},  // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####", ".....", "....."},  // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#....", ".....", "....."},  // F
    {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####", ".....", "....."},  // G
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."},  // H
    {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."},  // I
    {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##..", ".....", "....."},  // J
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#", ".....", "....."},  // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####", ".....", "....."},  // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#", ".....", "....."},  // M
    {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", ".....", "....."},  // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", ".....", "....."},  // O
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#....", ".....", "....."},  // P
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#", ".....", "....."},  // Q
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#", ".....", "....."},  // R
    {".####", "#....", "#....", ".###.", "....#", "....#", "####.", ".....", "....."},  // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", ".....", "....."},  // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", ".....", "....."},  // U
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#..", ".....", "....."},  // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#.", ".....", "....."},  // W
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#", ".....", "....."},  // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#..", ".....", "....."},  // Y
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####", ".....", "....."},  // Z
    {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###.", ".....", "....."},  // [
    {".....", "#....", ".#...", "..#..", "...#.", "....#", ".....", ".....", "....."},  // backslash
    {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###.", ".....", "....."},  // ]
    {"..#..", ".#.#.", "#...#", ".....", ".....", ".....", ".....", ".....", "....."},  // ^
    {".....", ".....", ".....", ".....", ".....", ".....", ".....", "#####", "....."},  // _
    {".#...", "..#..", "...#.", ".....", ".....", ".....", ".....", ".....", "....."},  // `
    {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."},  // a
    {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "####.", ".....", "....."},  // b
    {".....", ".....", ".###.", "#....", "#....", "#...#", ".###.", ".....", "....."},  // c
    {"....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####", ".....", "....."},  // d
    {".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."},  // e
    {"..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#...", ".....", "....."},  // f
    {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."},  // g
    {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."},  // h
    {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", ".....", "....."},  // i
    {"...#.", ".....", "..##.", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."},  // j
    {".#...", ".#...", ".#..#", ".#.#.", ".##..", ".#.#.", ".#..#", ".....", "....."},  // k
    {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."},  // l
    {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#", ".....", "....."},  // m
    {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."},  // n
    {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", ".....", "....."},  // o
    {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "####.", "#....", "#...."},  // p
    {".....", ".....", ".##.#", "#..##", "#...#", "#...#", ".####", "....#", "....#"},  // q
    {".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", ".....", "....."},  // r
    {".....", ".....", ".###.", "#....", ".###.", "....#", "####.", ".....", "....."},  // s
    {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##.", ".....", "....."},  // t
    {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", ".....", "....."},  // u
    {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#..", ".....", "....."},  // v
    {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", ".....", "....."},  // w
    {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", ".....", "....."},  // x
    {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", "....#", ".###."},  // y
    {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####", ".....", "....."},  // z
    {"...#.", "..#..", "..#..", ".#...", "..#..", "..#..", "...#.", ".....", "....."},  // {
    {"..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", ".....", "....."},  // |
    {".#...", "..#..", "..#..", "...#.", "..#..", "..#..", ".#...", ".....", "....."},  // }
    {".....", ".....", ".#...", "#.#.#", "...#.", ".....", ".....", ".....", "....."},  // ~
};

// Which art row each cell row of a glyph shows. The baseline goes on the
// pen's row when the letters above it and the tails below it both fit there,
// else as near to it as they fit. The tails are scaled like the letters when
// there is room and thinner when there is not; a cell too short for them
// keeps the letters whole and loses the bottom of the tails.
class ArtRows {
public:
    ArtRows(int height, int descent, int sy) : sy_(sy) {
        int pen_row = height - 1 - descent;
        int highest = (kArtBaseline + 1) * sy - 1;
        int lowest = std::max(highest, height - 1 - kArtDescender * sy);
        baseline_ = std::clamp(pen_row, highest, lowest);
        tail_sy_ = std::clamp((height - 1 - baseline_) / kArtDescender, 1, sy);
    }
    // The art row, or -1 for a row above or below the art.
    int at(int cell_row) const {
        int above = baseline_ - cell_row;  // 0 on the baseline
        if (above >= 0) return above < (kArtBaseline + 1) * sy_ ? kArtBaseline - above / sy_ : -1;
        int below = -above - 1;
        return below < kArtDescender * tail_sy_ ? kArtBaseline + 1 + below / tail_sy_ : -1;
    }

private:
    int sy_;
    int baseline_;
    int tail_sy_;
};

}  // namespace

bool KitFont::lit(uint8_t code, int column, int row) const {
    int index = code - first;
    if (index < 0 || index >= count || column < 0 || column >= width || row < 0 || row >= height)
        return false;
    size_t at = (static_cast<size_t>(index) * height + row) * row_bytes() + column / 8;
    return (rows[at] >> (7 - column % 8)) & 1;
}

std::vector<uint8_t> kit_font_bytes(const KitFont& font) {
    std::vector<uint8_t> bytes(kMagic, kMagic + 4);
    bytes.push_back(static_cast<uint8_t>(font.width));
    bytes.push_back(static_cast<uint8_t>(font.height));
    bytes.push_back(static_cast<uint8_t>(font.descent));
    bytes.push_back(static_cast<uint8_t>(font.first));
    bytes.push_back(static_cast<uint8_t>(font.count));
    bytes.push_back(0);
    bytes.insert(bytes.end(), font.rows.begin(), font.rows.end());
    return bytes;
}

std::optional<KitFont> kit_font_parse(const uint8_t* bytes, size_t length) {
    if (length < kHeaderBytes || std::memcmp(bytes, kMagic, 4) != 0 || bytes[9] != 0) return std::nullopt;
    KitFont font;
    font.width = bytes[4];
    font.height = bytes[5];
    font.descent = bytes[6];
    font.first = bytes[7];
    font.count = bytes[8];
    if (font.width < 1 || font.width > 32 || font.height < 1 || font.height > 64 ||
        font.descent >= font.height || font.count < 1 || font.first + font.count > 256)
        return std::nullopt;
    size_t glyph_bytes = static_cast<size_t>(font.count) * font.height * font.row_bytes();
    if (length != kHeaderBytes + glyph_bytes) return std::nullopt;
    font.rows.assign(bytes + kHeaderBytes, bytes + length);
    return font;
}

KitFont kit_font_make(int width, int height, int descent, int sx, int sy) {
    KitFont font;
    font.width = width;
    font.height = height;
    font.descent = descent;
    font.first = kArtFirst;
    font.count = kArtCount;
    font.rows.assign(static_cast<size_t>(kArtCount) * height * font.row_bytes(), 0);
    int left = std::max(0, (width - kArtWidth * sx) / 2);
    ArtRows art_rows(height, descent, sy);
    for (int glyph = 0; glyph < kArtCount; ++glyph)
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                int art_row = art_rows.at(row), art_column = (column - left) / sx;
                if (art_row < 0 || column < left || art_column >= kArtWidth) continue;
                if (kArt[glyph][art_row][art_column] != '#') continue;
                size_t at = (static_cast<size_t>(glyph) * height + row) * font.row_bytes() + column / 8;
                font.rows[at] |= static_cast<uint8_t>(0x80 >> (column % 8));
            }
    return font;
}

namespace {

// The art cells from..to (inclusive) that cell `index` of `cells` covers when
// `art` of them are squeezed into `cells`.
std::pair<int, int> squeezed_span(int index, int cells, int art) {
    return {index * art / cells, ((index + 1) * art - 1) / cells};
}

// The glyphs squeezed into a cell narrower or shorter than they are: every
// cell pixel lit where the art it covers has a lit pixel. The letters keep
// a blank column after them where the cell has two or more, and a cell too
// short for the letters and a row of their tails shows the letters alone.
KitFont squeezed_font(int width, int height) {
    KitFont font;
    font.width = width;
    font.height = height;
    font.first = kArtFirst;
    font.count = kArtCount;
    const bool tails = height >= kShortestCell;
    font.descent = tails ? std::clamp(height - height / 2 - 4, 0, height - 1) : 0;
    font.rows.assign(static_cast<size_t>(kArtCount) * height * font.row_bytes(), 0);
    const int columns = std::max(1, std::min(width - 1, kArtWidth));
    const ArtRows art_rows(height, font.descent, 1);
    for (int glyph = 0; glyph < kArtCount; ++glyph)
        for (int row = 0; row < height; ++row) {
            std::pair<int, int> rows{art_rows.at(row), art_rows.at(row)};
            if (!tails) rows = squeezed_span(row, height, kArtBaseline + 1);
            if (rows.first < 0) continue;
            for (int column = 0; column < columns; ++column) {
                const auto [from, to] = squeezed_span(column, columns, kArtWidth);
                bool lit = false;
                for (int r = rows.first; r <= rows.second; ++r)
                    for (int c = from; c <= to; ++c) lit = lit || kArt[glyph][r][c] == '#';
                if (!lit) continue;
                size_t at = (static_cast<size_t>(glyph) * height + row) * font.row_bytes() + column / 8;
                font.rows[at] |= static_cast<uint8_t>(0x80 >> (column % 8));
            }
        }
    return font;
}

}  // namespace

// The glyphs are scaled to fill most of the cell, and squeezed into a cell
// too small for them, so that a string never reaches past its cells; the
// descent puts a string written at a message row's pen position inside
// that row.
KitFont kit_font_for_cell(int cell_width, int cell_height) {
    if (cell_width <= kArtWidth || cell_height < kShortestCell)
        return squeezed_font(std::clamp(cell_width, 1, 32), std::clamp(cell_height, 1, 64));
    int width = std::min(cell_width, 32);
    int height = std::min(cell_height, 64);
    int sx = std::max(1, width / 6);
    // as tall as fits with at most the last row of the tails cut off
    int sy = std::max(1, height / (kArtHeight - 1));
    int descent = std::clamp(height - height / 2 - 4, 0, height - 1);
    return kit_font_make(width, height, descent, sx, sy);
}

}  // namespace ravo
