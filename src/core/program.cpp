#include "core/program.h"
#include "platform/context.h"

#include <cmath>

#include "core/clock_text.h"
#include "platform/dos.h"

namespace ravo {
namespace {

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;
// Hundredths a virtual clock can move on by in one wait and still count.
constexpr double kLongestJump = 0x1p62;

// The clock's step from one reading to the next; a step past midnight
// carries into the next day.
long step_between(const DosTime& before, const DosTime& after) {
    long step = hundredths_of(after) - hundredths_of(before);
    if (step < 0) step += kHundredthsPerDay;
    return step;
}

}  // namespace

Program& program() {
    return context_state<Program>();
}

void set_model_name(std::string_view name) {
    std::string& text = program().model_name;
    text.assign(name.substr(0, kModelPathLength));
    if (text.size() < kModelNameLength) text.resize(kModelNameLength, ' ');
}

const std::string& model_name() { return program().model_name; }

std::string model_name_trimmed() {
    const std::string& text = program().model_name;
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A virtual clock jumps to the first hundredth that reaches the time. On the
// real clock the time waited is summed reading by reading, so a wait of a
// day or more ends as well: the time of day alone comes round again every
// 24 hours.
void wait_seconds(double t) {
    dos_before_wait();
    const double hundredths = t > 0 ? std::ceil(t * 100.0) : 0;
    // A wait too long for the clock to count is not jumped.
    if (hundredths < kLongestJump && dos_skip_wait(static_cast<long long>(hundredths))) return;
    DosTime last = dos_gettime();
    long waited = 0;
    while (waited < t * 100.0) {
        dos_idle_tick();
        const DosTime now = dos_gettime();
        waited += step_between(last, now);
        last = now;
    }
}

}  // namespace ravo
