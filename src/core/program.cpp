#include "core/program.h"

#include <cstdio>

#include "core/clock_text.h"
#include "platform/dos.h"

namespace ravo {
namespace {

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;

// The time from start to now as a time text; a wait that runs past midnight
// keeps counting.
std::string elapsed_time_text(const DosTime& start, const DosTime& now) {
    long elapsed = hundredths_of(now) - hundredths_of(start);
    if (elapsed < 0) elapsed += kHundredthsPerDay;
    return time_text(elapsed);
}

}  // namespace

Program& program() {
    static Program state;
    return state;
}

void program_reset() { program() = Program{}; }

void set_model_name(std::string_view name) {
    std::string& text = program().model_name;
    text.assign(name.substr(0, kModelNameLength));
    text.resize(kModelNameLength, ' ');
}

const std::string& model_name() { return program().model_name; }

std::string model_name_trimmed() {
    const std::string& text = program().model_name;
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

void wait_seconds(double t) {
    dos_before_wait();
    const DosTime start = dos_gettime();
    for (;;) {
        std::string elapsed = elapsed_time_text(start, dos_gettime());
        int hours = 0, minutes = 0;
        float seconds = 0;
        std::sscanf(elapsed.c_str(), "%d:%d:%f", &hours, &minutes, &seconds);
        if ((hours * 60.0 + minutes) * 60.0 + seconds >= t) return;
        dos_idle_tick();
    }
}

}  // namespace ravo
