// The words the program takes from its environment and command line. The
// fuzzer's bytes are lines: the first is RAVO_TIME, the second RAVO_LPT1,
// every further line a command-line word. The clock must give dates and
// times within their ranges and stamps of their fixed widths; a printer
// setting must open, take a line and close, or be refused; the words go
// through the command-line reader as the program's own would.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/dbio.h"
#include "fuzz_support.h"
#include "platform/printer.h"
#include "core/program.h"
#include "shell/ravo.h"

using namespace ravo;

namespace {

constexpr size_t kWordsMax = 16;

std::vector<std::string> lines_of(const uint8_t* data, size_t size) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    return lines;
}

// Files named by the input stay in the scratch folder: a word keeps a "/"
// only as its first character (a DOS switch, or a model name that no file
// is opened by), every other "/" becomes "_".
std::string kept_here(std::string word, size_t from = 1) {
    for (size_t i = from; i < word.size(); ++i)
        if (word[i] == '/') word[i] = '_';
    return word;
}

void check_clock(const std::string& setting) {
    setenv("RAVO_TIME", setting.c_str(), 1);
    dos_clock_init();
    const DosDate d = dos_getdate();
    const DosTime t = dos_gettime();
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) std::abort();
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59 || t.hundredths < 0 || t.hundredths > 99)
        std::abort();
    if (date_stamp().size() != 8 || time_stamp().size() != 11) std::abort();
}

void check_printer(const std::string& setting) {
    if (setting.empty() || setting[0] == '|') return;
    // A printer file gets no "/" at all; a printer command ("|...") is never run.
    setenv("RAVO_LPT1", kept_here(setting, 0).c_str(), 1);
    if (printer_open(1) == 0) {
        printer_write("line\n", 5);
        printer_close();
    }
    unsetenv("RAVO_LPT1");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_folder_below_scratch("words");
    return 0;
}

// The files the switches opened are closed as the case ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Case run;
    fuzz::open_messages();
    fuzz::quiet_boxes();
    std::vector<std::string> lines = lines_of(data, size);
    check_clock(lines[0]);
    if (lines.size() > 1) check_printer(lines[1]);

    std::vector<std::string> words = {"ravo"};
    for (size_t i = 2; i < lines.size() && words.size() <= kWordsMax; ++i)
        words.push_back(kept_here(lines[i]));
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    fuzz::fresh_model();
    command_line(static_cast<int>(words.size()), argv.data());
    if (model_name().size() != kModelNameLength) std::abort();
    unsetenv("RAVO_TIME");
    return 0;
}
