#include "core/problems.h"

#include <cstdarg>

#include "core/message.h"
#include "core/report.h"
#include "platform/text_format.h"

namespace ravo {
namespace {
constexpr uint16_t kMsgMoreProblems = 1111;
}  // namespace

bool FileProblems::take() { return ++count_ <= kShown; }

void FileProblems::error(const char* format, ...) {
    if (!take()) return;
    va_list args;
    va_start(args, format);
    const std::string text = vformat_text(format, args);
    va_end(args);
    err_box("%s", text.c_str());
}

void FileProblems::warning(const char* format, ...) {
    if (!take()) return;
    va_list args;
    va_start(args, format);
    const std::string text = vformat_text(format, args);
    va_end(args);
    warn_box("%s", text.c_str());
}

void FileProblems::finish() {
    if (count_ > kShown) warn_box("%s %s: %d", msg_text(kMsgMoreProblems), file_.c_str(), count_ - kShown);
    count_ = 0;
}

}  // namespace ravo
