// The problems found in one file read from outside. A damaged or foreign
// file could otherwise bury the user under one box per line: the first few
// problems get their boxes, the others are only counted, and one closing box
// says how many more errors and warnings the file has. That box is an error
// when an error is among them, so a hidden error still fails the work.
#pragma once

#include <string>

namespace ravo {

class FileProblems {
public:
    static constexpr int kShown = 5;

    explicit FileProblems(std::string file) : file_(std::move(file)) {}
    FileProblems(const FileProblems&) = delete;
    FileProblems& operator=(const FileProblems&) = delete;

    // An error box for this file, unless kShown boxes have been shown already.
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same for a warning.
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The one box about the problems left unshown, if there were any; then
    // counting starts again.
    void finish();

    int count() const { return count_; }

private:
    bool take();

    std::string file_;
    int count_ = 0;
    int hidden_errors_ = 0;
    int hidden_warnings_ = 0;
};

}  // namespace ravo
