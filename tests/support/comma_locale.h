// A locale that writes reals with a decimal comma, as a program that hosts
// ravo may set one: de_DE.UTF-8 from the system when it has it, else made
// with localedef into a folder of its own that LOCPATH names while the
// object lives. available() is false when neither works.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace ravo::test {

class CommaLocale {
public:
    CommaLocale() {
        if (writes_comma()) {
            available_ = true;
            return;
        }
        folder_ = std::filesystem::temp_directory_path() / ("ravo-locale-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (folder_ / kName).string() + "' >/dev/null 2>&1";
        // localedef may end with a warning status although it made the locale.
        [[maybe_unused]] const int status = std::system(command.c_str());
        setenv("LOCPATH", folder_.c_str(), 1);
        available_ = writes_comma();
    }
    ~CommaLocale() {
        if (folder_.empty()) return;
        unsetenv("LOCPATH");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool available() const { return available_; }
    static const char* name() { return kName; }

private:
    static constexpr const char* kName = "de_DE.UTF-8";

    // Tried with setlocale, which unlike newlocale frees what it takes for
    // LOCPATH.
    static bool writes_comma() {
        const std::string before = std::setlocale(LC_NUMERIC, nullptr);
        const bool comma = std::setlocale(LC_NUMERIC, kName) && std::string(std::localeconv()->decimal_point) == ",";
        std::setlocale(LC_NUMERIC, before.c_str());
        return comma;
    }

    std::filesystem::path folder_;
    bool available_ = false;
};

}  // namespace ravo::test
