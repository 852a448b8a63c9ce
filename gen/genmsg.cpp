// genmsg OUTPUT INPUT...
//
// Builds the message file ravo.msg from text sources. Each source line is
// "number<TAB>text"; the text runs to the end of the line exactly as written.
// Blank lines and lines beginning with "#" are comments. The sources are merged
// and written as:
//   u16 index size 4*N | N x (u16 number, u16 text offset) | u16 text size T |
//   T bytes of NUL-terminated texts
// with the index in ascending order of number and all integers little-endian.
// Any fault in a source (malformed line, number outside 1..65535, a number
// given twice) is reported with file and line and ends the run with status 1
// without writing the output.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "image_file.h"

namespace {

constexpr unsigned long kMaxNumber = 65535;
constexpr size_t kMaxArea = 65535;  // both the index and the text area

struct Message {
    std::string text;
    std::string where;  // "file:line" of its definition
};

using Messages = std::map<unsigned, Message>;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    std::cerr << "genmsg: " << where << ": " << what << "\n";
    std::exit(1);
}

// Parses one non-comment line into `messages`.
void parse_line(const std::string& line, const std::string& where, Messages& messages) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) fail(where, "expected \"number<TAB>text\"");
    std::string digits = line.substr(0, tab);
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        fail(where, "message number \"" + digits + "\" is not a decimal number");
    unsigned long number = std::stoul(digits);
    if (number < 1 || number > kMaxNumber)
        fail(where, "message number " + digits + " is outside 1..65535");
    std::string text = line.substr(tab + 1);
    if (text.find('\0') != std::string::npos) fail(where, "text contains a NUL byte");
    auto [it, added] = messages.emplace(static_cast<unsigned>(number), Message{text, where});
    if (!added)
        fail(where, "message " + digits + " is already defined at " + it->second.where);
}

void read_source(const std::string& path, Messages& messages) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot open");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        parse_line(line, path + ":" + std::to_string(number), messages);
    }
}

void put_u16(std::vector<uint8_t>& out, size_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

std::vector<uint8_t> build_image(const Messages& messages, const std::string& output) {
    std::vector<uint8_t> index;
    std::string texts;
    for (const auto& [number, message] : messages) {  // std::map: ascending numbers
        put_u16(index, number);
        put_u16(index, texts.size());
        texts += message.text;
        texts += '\0';
    }
    if (index.size() > kMaxArea) fail(output, "too many messages for one index");
    if (texts.size() > kMaxArea) fail(output, "the texts exceed 65535 bytes");
    std::vector<uint8_t> image;
    put_u16(image, index.size());
    image.insert(image.end(), index.begin(), index.end());
    put_u16(image, texts.size());
    image.insert(image.end(), texts.begin(), texts.end());
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: genmsg OUTPUT INPUT...\n";
        return 1;
    }
    const std::string output = argv[1];
    Messages messages;
    for (int i = 2; i < argc; ++i) read_source(argv[i], messages);
    std::vector<uint8_t> image = build_image(messages, output);
    write_image_file("genmsg", output, image);
    return 0;
}
