// Writing a generator's finished image: the whole file or, on any failure,
// no file at all and exit status 1, so the build never keeps half an output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

inline void write_image_file(const char* tool, const std::string& output,
                             const std::vector<uint8_t>& image) {
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
        std::remove(output.c_str());
        std::cerr << tool << ": " << output << ": cannot write\n";
        std::exit(1);
    }
}
