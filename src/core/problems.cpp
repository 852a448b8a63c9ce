#include "core/problems.h"

#include <cstdarg>

#include "core/message.h"
#include "core/report.h"
#include "platform/text_format.h"

namespace ravo {
namespace {
constexpr uint16_t kMsgMoreProblems = 1111;
constexpr uint16_t kMsgErrors = 1112;
constexpr uint16_t kMsgWarnings = 1113;
}  // namespace

bool FileProblems::take() { return ++count_ <= kShown; }

void FileProblems::error(const char* format, ...) {
    if (!take()) {
        ++hidden_errors_;
        return;
    }
    va_list args;
    va_start(args, format);
    const std::string text = vformat_text(format, args);
    va_end(args);
    err_box("%s", text.c_str());
}

void FileProblems::warning(const char* format, ...) {
    if (!take()) {
        ++hidden_warnings_;
        return;
    }
    va_list args;
    va_start(args, format);
    const std::string text = vformat_text(format, args);
    va_end(args);
    warn_box("%s", text.c_str());
}

void FileProblems::finish() {
    const std::string text = format_text("%s %s: %s %d, %s %d", msg_text(kMsgMoreProblems), file_.c_str(),
                                         msg_text(kMsgErrors), hidden_errors_, msg_text(kMsgWarnings),
                                         hidden_warnings_);
    if (hidden_errors_ > 0)
        err_box("%s", text.c_str());
    else if (hidden_warnings_ > 0)
        warn_box("%s", text.c_str());
    count_ = hidden_errors_ = hidden_warnings_ = 0;
}

}  // namespace ravo
