// A program that hosts ravo and has set a locale of its own, one that
// writes a decimal comma, gets from a conversion the same files as in the C
// locale: the writers write and the readers read reals with a point.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "scratch.h"
#include "shell/ravo.h"
#include "work_folder.h"

namespace ravo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOutputs[] = {"pump.dbs", "pump.tnf", "pump.scr", "pump.ekm", "pump.hp",
                                    "pump.png", "pump.svg", "pump.json", "pump.dxf", "pump.glb"};

// The sample and the product's data files in `folder`, which the program
// takes from the current directory before its own.
void lay_out(const fs::path& folder) {
    fs::create_directories(folder);
    fs::copy_file(fs::path(RAVO_SOURCE_DIR) / "examples/pump.tnf", folder / "in.tnf");
    const std::set<std::string> data = {".msg", ".cnf", ".lib", ".ndx", ".hlp", ".dxf", ".FNT"};
    for (const fs::directory_entry& e : fs::directory_iterator(RAVO_DATA_DIR))
        if (e.is_regular_file() && data.count(e.path().extension().string()))
            fs::create_symlink(e.path(), folder / e.path().filename());
}

// `ravo --convert` of the sample to every output in `folder`, run as a host
// program would call it with LC_NUMERIC set to `numeric`; in a child process,
// so that each run starts from the program's first state. Its exit status.
int convert_in(const fs::path& folder, const char* numeric) {
    lay_out(folder);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        int status = 100;
        setenv("RAVO_TIME", "2026-01-05 08:00:00.00", 1);
        if (chdir(folder.c_str()) == 0 && std::setlocale(LC_NUMERIC, numeric)) {
            std::vector<std::string> words = {"ravo", "--convert", "in.tnf"};
            words.insert(words.end(), std::begin(kOutputs), std::end(kOutputs));
            std::vector<char*> argv;
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            status = ravo_main(static_cast<int>(words.size()), argv.data());
        }
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(HostLocale, ADecimalCommaChangesNoFileWrittenOrRead) {
    const test::CommaLocale comma;
    if (!comma.available()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
    const test::WorkFolder work("ravo-host-locale");
    ASSERT_EQ(convert_in(work / "c", "C"), 0);
    ASSERT_EQ(convert_in(work / "comma", comma.name()), 0);
    for (const char* name : kOutputs) {
        const std::string in_c = test::read_text(work / "c" / name);
        const std::string with_comma = test::read_text(work / "comma" / name);
        EXPECT_FALSE(in_c.empty()) << name;
        const auto [at, other] = std::mismatch(in_c.begin(), in_c.end(), with_comma.begin(), with_comma.end());
        EXPECT_TRUE(at == in_c.end() && other == with_comma.end())
            << name << " differs from byte " << (at - in_c.begin()) << ": "
            << std::string(at, std::min(at + 40, in_c.end())) << " | "
            << std::string(other, std::min(other + 40, with_comma.end()));
    }
}

}  // namespace
}  // namespace ravo
