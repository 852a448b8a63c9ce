// A fresh folder under the temporary directory that is the current directory
// for as long as the object lives; on destruction the old current directory
// comes back and the folder is removed with everything in it.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace ravo::test {

class WorkFolder {
public:
    explicit WorkFolder(const std::string& prefix)
        : home_(std::filesystem::current_path()),
          path_(std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~WorkFolder() {
        std::error_code ec;
        std::filesystem::current_path(home_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path home_;
    std::filesystem::path path_;
};

}  // namespace ravo::test
