// Error, warning and note boxes and the internal-error report. Every part of
// the program reports to the user through these calls; how a box is shown
// (a window, the message line, the graphics screen, standard error) is up to
// the box presenter installed at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ravo {

enum class BoxKind { Error, Warning, Note, Internal };

// A box to show: its kind and formatted text. For an internal error the text
// is "Code %s-%d, please notify us" and module/number are set.
struct Box {
    BoxKind kind;
    std::string text;
    std::string module;
    int number = 0;
    std::string file;  // the file the box is about, "" when none
};

void err_box(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warn_box(const char* format, ...) __attribute__((format(printf, 1, 2)));
void note_box(const char* format, ...) __attribute__((format(printf, 1, 2)));
void internal_error(const char* module, int number);

// The presenter shows a box and returns when the user has dismissed it.
// The default presenter writes each box to standard error as one line.
using BoxPresenter = std::function<void(const Box&)>;
void set_box_presenter(BoxPresenter presenter);
void reset_box_presenter();

// Every box is also handed to the observer, if one is set (tests read the
// boxes a call produced). Without one, a box shown while the headless display
// is open is echoed to standard error.
using BoxObserver = std::function<void(const Box&)>;
void set_box_observer(BoxObserver observer);

// The file the boxes that follow are about ("" for none); each box carries
// it.
void set_box_file(std::string file);

// The boxes shown while it stands, in the order shown, whoever shows them:
// the outcome of one piece of work, such as reading a file or writing one.
// Logs nest; a box goes to the innermost.
class ProblemLog {
public:
    ProblemLog();
    ~ProblemLog();
    ProblemLog(const ProblemLog&) = delete;
    ProblemLog& operator=(const ProblemLog&) = delete;

    void add(const Box& box) { boxes_.push_back(box); }
    const std::vector<Box>& boxes() const { return boxes_; }
    // An error, a note (a refusal, a cut listing) or an internal error among
    // them: the work was not done whole. Warnings only inform.
    bool failed() const;

private:
    std::vector<Box> boxes_;
};

// The text of a box about a file that could not be written: the message, the
// file and why, as the system said it ("(permission denied)", "(is a
// folder)"), or the guess "(disk full?)" when it gave no reason.
std::string write_failure_text(uint16_t message, const std::string& path);

// One line for a box as written to standard error: "ravo: error: text",
// with control characters escaped ("\x1B") and the code page's characters
// in UTF-8.
std::string box_line(const Box& box);

// A box text for a line of standard error, which may be a terminal: text
// from a user's file must not drive it, so control characters are written
// as "\xHH"; the code page's other characters go out as UTF-8.
std::string terminal_safe(const std::string& text);

// UTF-8 text for such a line: its control characters written as "\xHH".
std::string controls_escaped(const std::string& utf8);

}  // namespace ravo
