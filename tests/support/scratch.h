// A private scratch folder per test and small helpers to write and read files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace ravo::test {

// Gives each test a folder of its own and moves whole files in and out of it. The readers and
// writers open in binary mode, so line ends and zero bytes pass through unchanged, and writing
// replaces what a file held. ScratchDir creates its folder on construction and deletes it on
// destruction, so paths taken from it are good just for its lifetime.
inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Created empty for each test, removed after it.
class ScratchDir {
public:
    ScratchDir() {
        // The folder is named after the running test, so the object must be created while one is
        // running, for example as a fixture member.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised tests have a slash in their names, which would otherwise split the name
        // into nested folders.
        for (char& c : name)
            if (c == '/') c = '_';
        name.append("-").append(std::to_string(std::random_device{}()));  // parallel builds
        path_ = std::filesystem::temp_directory_path() / ("ravo-data-" + name);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    // A copy would delete the same folder a second time, and while the other object still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace ravo::test
