// Files are written beside their target and take its place only when whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "work_folder.h"

namespace ravo {
namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> folder_names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

WriteResult write_text(const std::string& target, const std::string& text, bool ok = true) {
    return dos_write_beside(target, [&](FILE* f) {
        std::fwrite(text.data(), 1, text.size(), f);
        return ok;
    });
}

TEST(WriteBeside, OutcomesLeaveEitherTheNewFileOrTheOldOneWhole) {
    struct Case {
        const char* what;
        mode_t old_mode;  // 0: no old file
        bool writer_ok;
        WriteResult result;
        std::string after;  // the target's contents afterwards
    };
    const Case cases[] = {
        {"new file", 0, true, WriteResult::Written, "new"},
        {"replaced", 0640, true, WriteResult::Written, "new"},
        {"writer failed", 0644, false, WriteResult::NotWritten, "old"},
        {"read-only old file", 0444, true, WriteResult::NotCreated, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkFolder folder("write-beside");
        if (c.old_mode) {
            std::ofstream("model.tnf") << "old";
            fs::permissions("model.tnf", static_cast<fs::perms>(c.old_mode));
        }
        EXPECT_EQ(write_text("model.tnf", "new", c.writer_ok), c.result);
        EXPECT_EQ(contents("model.tnf"), c.after);
        EXPECT_EQ(folder_names(), std::vector<std::string>{"model.tnf"});
        if (c.old_mode) {
            EXPECT_EQ(mode_of("model.tnf"), c.old_mode);
        }
    }
}

// A file written piece by piece (an export that streams its records): it
// replaces the old file only when finished whole; abandoned, failed or
// dropped, it leaves the old file and nothing else.
TEST(WriteBeside, StreamedFileReplacesTheOldOneOnlyWhenFinishedWhole) {
    struct Case {
        const char* what;
        std::function<void(BesideFile&)> end;
        std::string after;
    };
    const Case cases[] = {
        {"finished", [](BesideFile& f) { EXPECT_EQ(f.finish(true), WriteResult::Written); }, "HEADnew"},
        {"failed", [](BesideFile& f) { EXPECT_EQ(f.finish(false), WriteResult::NotWritten); }, "old"},
        {"abandoned", [](BesideFile& f) { f.abandon(); }, "old"},
        {"dropped", [](BesideFile&) {}, "old"},
        {"moved, then finished",
         [](BesideFile& f) {
             BesideFile other = std::move(f);
             EXPECT_FALSE(f.is_open());
             EXPECT_EQ(other.finish(true), WriteResult::Written);
         },
         "HEADnew"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkFolder folder("write-beside");
        std::ofstream("plant.ekm") << "old";
        {
            BesideFile file;
            ASSERT_TRUE(file.open("plant.ekm"));
            std::fputs("headnew", file.file());
            std::fseek(file.file(), 0, SEEK_SET);  // a header completed at the end
            std::fputs("HEAD", file.file());
            c.end(file);
        }
        EXPECT_EQ(contents("plant.ekm"), c.after);
        EXPECT_EQ(folder_names(), std::vector<std::string>{"plant.ekm"});
    }
}

// A file that must never overwrite another (a numbered screen print) takes
// a free name only.
TEST(WriteBeside, WithoutReplaceAnExistingFileIsKept) {
    test::WorkFolder folder("write-beside");
    std::ofstream("ravo0001.png") << "old";
    for (const char* name : {"ravo0001.png", "ravo0002.png"}) {
        BesideFile file;
        ASSERT_TRUE(file.open(name));
        std::fputs("new", file.file());
        EXPECT_EQ(file.finish(true, false),
                  std::string(name) == "ravo0001.png" ? WriteResult::NotReplaced : WriteResult::Written);
    }
    EXPECT_EQ(contents("ravo0001.png"), "old");
    EXPECT_EQ(contents("ravo0002.png"), "new");
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"ravo0001.png", "ravo0002.png"}));
}

TEST(WriteBeside, NewFileGetsTheUsualPermissions) {
    test::WorkFolder folder("write-beside");
    const mode_t mask = ::umask(022);
    EXPECT_EQ(write_text("fresh.dbs", "x"), WriteResult::Written);
    ::umask(mask);
    EXPECT_EQ(mode_of("fresh.dbs"), 0644u);
}

TEST(WriteBeside, FolderOrDeviceInTheWayIsNotReplaced) {
    test::WorkFolder folder("write-beside");
    fs::create_directory("plant.tnf");
    fs::create_symlink("/dev/null", "null.tnf");
    EXPECT_EQ(write_text("plant.tnf", "x"), WriteResult::NotCreated);
    EXPECT_EQ(write_text("null.tnf", "x"), WriteResult::NotCreated);
    EXPECT_TRUE(fs::is_directory("plant.tnf"));
    EXPECT_TRUE(fs::is_symlink("null.tnf"));
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"null.tnf", "plant.tnf"}));
}

// A name that differs from the file only in letter case replaces that file.
TEST(WriteBeside, CaseBlindNameReplacesTheExistingFile) {
    test::WorkFolder folder("write-beside");
    std::ofstream("PLANT.DBS") << "old";
    EXPECT_EQ(write_text("plant.dbs", "new"), WriteResult::Written);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"PLANT.DBS"});
    EXPECT_EQ(contents("PLANT.DBS"), "new");
}

// A signal that ends the program in the middle of a write (Ctrl-C in a
// conversion, a logout, a kill) takes the hidden file with it: the old file
// stays whole and alone.
TEST(WriteBeside, AnEndingSignalRemovesTheFileInProgress) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        test::WorkFolder folder("write-beside");
        std::ofstream("model.tnf") << "old";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dos_guard_writes();
            BesideFile file;
            if (!file.open("model.tnf")) ::_exit(1);
            std::fputs("half of the n", file.file());
            ::raise(sig);
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        EXPECT_EQ(folder_names(), std::vector<std::string>{"model.tnf"});
        EXPECT_EQ(contents("model.tnf"), "old");
    }
}

// A write that fails says why, in the system's words; a writer that fails
// by itself gives no reason.
TEST(WriteBeside, AFailedWriteSaysWhy) {
    struct Case {
        const char* what;
        std::function<void()> make;
        bool writer_ok;
        std::string reason;
    };
    const Case cases[] = {
        {"a read-only file", [] { std::ofstream("model.tnf") << "old"; fs::permissions("model.tnf", fs::perms::owner_read); },
         true, "permission denied"},
        {"a folder in the way", [] { fs::create_directory("model.tnf"); }, true, "is a folder"},
        {"a device in the way", [] { fs::create_symlink("/dev/full", "model.tnf"); }, true, "not a regular file"},
        {"no such folder", [] {}, true, "no such folder"},
        {"the writer failed", [] {}, false, ""},
        {"written", [] {}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkFolder folder("write-beside");
        c.make();
        const std::string target = std::string(c.what) == "no such folder" ? "nowhere/model.tnf" : "model.tnf";
        write_text(target, "new", c.writer_ok);
        EXPECT_EQ(dos_write_failure(), c.reason);
    }
}

// A write stopped by the file-size limit is reported as too large.
TEST(WriteBeside, AFileOverTheSizeLimitIsTooLarge) {
    test::WorkFolder folder("write-beside");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dos_ignore_file_size_limit();
        const struct rlimit limit {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool failed = write_text("big.tnf", std::string(5000, 'x')) == WriteResult::NotWritten;
        ::_exit(failed && dos_write_failure() == "file too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(folder_names(), std::vector<std::string>{});
}

TEST(DosFiles, RegularAndReadOnly) {
    test::WorkFolder folder("dos-files");
    std::ofstream("plain") << "x";
    std::ofstream("locked") << "x";
    fs::permissions("locked", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory("folder");
    struct Case {
        const char* name;
        bool regular;
        bool read_only;
    };
    const Case cases[] = {
        {"plain", true, false}, {"PLAIN", true, false}, {"locked", true, true},
        {"folder", false, false}, {"missing", false, false}, {"/dev/zero", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos_is_regular_file(c.name), c.regular) << c.name;
        EXPECT_EQ(dos_read_only(c.name), c.read_only) << c.name;
    }
}

}  // namespace
}  // namespace ravo
