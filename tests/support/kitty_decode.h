// Reads back the images a program sent with the kitty graphics protocol, as
// a terminal would: the chunks of each transmission joined, the base64
// decoded and the PNG read.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "png_read.h"

namespace ravo::test {

struct KittyImage {
    std::map<std::string, std::string> keys;  // of the first chunk: a, f, i, c, r, ...
    PngRead png;
};

inline std::string base64_decode(const std::string& text) {
    std::string out;
    int bits = 0, value = 0;
    for (char c : text) {
        int digit = c >= 'A' && c <= 'Z' ? c - 'A'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 26
                    : c >= '0' && c <= '9' ? c - '0' + 52
                    : c == '+' ? 62 : c == '/' ? 63 : -1;
        if (digit < 0) continue;  // padding
        value = value << 6 | digit;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

// Every image transmitted in `bytes`, in order; an unfinished one is left out.
inline std::vector<KittyImage> kitty_images(const std::string& bytes) {
    std::vector<KittyImage> images;
    KittyImage current;
    std::string data;
    bool open = false;
    for (size_t at = bytes.find("\x1b_G"); at != std::string::npos; at = bytes.find("\x1b_G", at + 3)) {
        const size_t end = bytes.find("\x1b\\", at);
        if (end == std::string::npos) break;
        const std::string body = bytes.substr(at + 3, end - at - 3);
        const size_t semicolon = body.find(';');
        const std::string control = body.substr(0, semicolon);
        std::map<std::string, std::string> keys;
        for (size_t from = 0; from < control.size();) {
            size_t comma = control.find(',', from);
            if (comma == std::string::npos) comma = control.size();
            const std::string pair = control.substr(from, comma - from);
            const size_t equals = pair.find('=');
            if (equals != std::string::npos) keys[pair.substr(0, equals)] = pair.substr(equals + 1);
            from = comma + 1;
        }
        if (!open) {
            if (keys["a"] != "T") continue;  // a query or a deletion
            current = KittyImage{keys, {}};
            data.clear();
            open = true;
        }
        if (semicolon != std::string::npos) data += body.substr(semicolon + 1);
        if (keys["m"] == "1") continue;
        const std::string png = base64_decode(data);
        if (FILE* file = fmemopen(const_cast<char*>(png.data()), png.size(), "rb")) {
            current.png = png_read_file(file);
            std::fclose(file);
        }
        images.push_back(current);
        open = false;
    }
    return images;
}

}  // namespace ravo::test
