#include "platform/sixel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace ravo {
namespace {

constexpr int kColours = 16;
constexpr int kBand = 6;  // pixel rows per sixel character

// First and one-past-last source index of output cell i of n over size.
struct Span {
    int from, to;
};
Span block(int i, int n, int size) {
    int from = static_cast<int>(static_cast<long long>(i) * size / n);
    int to = static_cast<int>(static_cast<long long>(i + 1) * size / n);
    return Span{from, std::max(to, from + 1)};
}

// The page at the output size: a block's first lit pixel, or 0.
std::vector<uint8_t> scaled(const SixelSource& s, int width, int height) {
    if (width == s.width && height == s.height) return std::vector<uint8_t>(s.pixels, s.pixels + static_cast<size_t>(width) * height);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height, 0);
    std::vector<Span> columns(width);
    for (int x = 0; x < width; ++x) columns[x] = block(x, width, s.width);
    for (int y = 0; y < height; ++y) {
        Span rows = block(y, height, s.height);
        for (int x = 0; x < width; ++x) {
            uint8_t value = 0;
            for (int sy = rows.from; sy < rows.to && !value; ++sy) {
                const uint8_t* row = s.pixels + static_cast<size_t>(sy) * s.width;
                for (int sx = columns[x].from; sx < columns[x].to; ++sx)
                    if (row[sx]) {
                        value = row[sx];
                        break;
                    }
            }
            out[static_cast<size_t>(y) * width + x] = value;
        }
    }
    return out;
}

void append_number(std::string& out, int n) {
    char digits[12];
    int len = std::snprintf(digits, sizeof digits, "%d", n);
    out.append(digits, static_cast<size_t>(len));
}

// A run of one sixel character, with the repeat introducer when it pays.
void append_run(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!';
        append_number(out, count);
        out += sixel;
    } else {
        out.append(static_cast<size_t>(count), sixel);
    }
}

int percent(uint8_t level) { return (level * 100 + 127) / 255; }

}  // namespace

void sixel_encode(const SixelSource& source, int out_width, int out_height, std::string& out) {
    std::vector<uint8_t> pixels = scaled(source, out_width, out_height);
    out += "\x1bP0;1;0q\"1;1;";  // square pixels, painted background
    append_number(out, out_width);
    out += ';';
    append_number(out, out_height);
    for (int c = 0; c < kColours; ++c) {
        out += '#';
        append_number(out, c);
        out += ";2;";
        for (int k = 0; k < 3; ++k) {
            if (k) out += ';';
            append_number(out, percent(source.palette[c][k]));
        }
    }
    // For each band: the six-row bit pattern of every colour in every column,
    // then one pass per colour that occurs, overprinting from the left edge.
    std::vector<std::array<uint8_t, kColours>> bits(static_cast<size_t>(out_width));
    for (int top = 0; top < out_height; top += kBand) {
        std::fill(bits.begin(), bits.end(), std::array<uint8_t, kColours>{});
        uint32_t present = 0;
        int rows = std::min(kBand, out_height - top);
        for (int r = 0; r < rows; ++r) {
            const uint8_t* row = pixels.data() + static_cast<size_t>(top + r) * out_width;
            for (int x = 0; x < out_width; ++x) {
                int c = row[x] & (kColours - 1);
                bits[x][c] |= static_cast<uint8_t>(1 << r);
                present |= 1u << c;
            }
        }
        bool first = true;
        for (int c = 0; c < kColours; ++c) {
            if (!(present & (1u << c))) continue;
            if (!first) out += '$';
            first = false;
            out += '#';
            append_number(out, c);
            // Trailing empty columns are left out.
            int end = out_width;
            while (end > 0 && bits[end - 1][c] == 0) --end;
            for (int x = 0; x < end;) {
                uint8_t value = bits[x][c];
                int run = 1;
                while (x + run < end && bits[x + run][c] == value) ++run;
                append_run(out, static_cast<char>('?' + value), run);
                x += run;
            }
        }
        out += '-';
    }
    out += "\x1b\\";
}

}  // namespace ravo
