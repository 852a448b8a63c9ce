// Whole ravo processes against the floors of their work, each figure beside
// its goal: the wall time of a command divided by that of a floor command,
// the median over 15 alternating pairs (A B A B ...) after 2 warm-ups, both
// started directly, without a shell; the peak memory of the conversion to
// all ten outputs; and, under valgrind when it is installed, the instructions
// of the plot of the largest model.
//   bench_process [RAVO_BINARY]
// The commands run in a scratch folder under $TMPDIR (else /tmp): ravo syncs
// every file it writes before renaming it into place, so on a disk the
// conversions wait for it; TMPDIR=/dev/shm measures the work itself.
// A command that fails ends the benchmark with a message and status 1.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "largest_model.h"
#include "processes.h"

namespace {

namespace fs = std::filesystem;
using ravo::bench::Command;
using ravo::bench::median;
using ravo::bench::run;
using ravo::bench::Run;

constexpr int kWarmUps = 2;
constexpr int kPairs = 15;
const char* const kTenOutputs[] = {"o.dbs", "o.tnf", "o.ekm", "o.scr", "o.hp",
                                   "o.png", "o.svg", "o.json", "o.dxf", "o.glb"};

struct Pairs {
    double ratio;   // the median of a / b over the pairs
    double a_ms;    // the medians of each
    double b_ms;
    long a_peak_kb;  // the most a took
};

Pairs pairs(const Command& a, const Command& b) {
    for (int i = 0; i < kWarmUps; ++i) {
        run(a);
        run(b);
    }
    std::vector<double> ratios, as, bs;
    long peak = 0;
    for (int i = 0; i < kPairs; ++i) {
        const Run ra = run(a), rb = run(b);
        ratios.push_back(ra.seconds / rb.seconds);
        as.push_back(ra.seconds * 1e3);
        bs.push_back(rb.seconds * 1e3);
        peak = std::max(peak, ra.peak_kb);
    }
    return {median(ratios), median(as), median(bs), peak};
}

void print(const char* figure, double value, const char* unit, double goal, bool at_least = false) {
    const bool met = at_least ? value >= goal : value <= goal;
    std::printf("%-58s %9.2f %-3s goal %s %g%s\n", figure, value, unit, at_least ? "at least" : "at most", goal,
                met ? "" : "  MISSED");
}

void print_ratio(const char* figure, const Pairs& p, double goal) {
    print(figure, p.ratio, "x", goal);
    std::printf("%-58s (%.2f ms against %.2f ms)\n", "", p.a_ms, p.b_ms);
}

// A file of `bytes` bytes, for the copy to stand against the outputs.
void write_filler(const char* name, uintmax_t bytes) {
    std::ofstream out(name, std::ios::binary);
    const std::string block(1 << 16, 'x');
    for (uintmax_t left = bytes; left > 0;) {
        const uintmax_t n = std::min<uintmax_t>(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

std::string on_path(const char* program) {
    std::istringstream dirs(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// The instructions callgrind counts inside the plot command, or -1 without
// valgrind.
double plot_instructions(const std::string& ravo) {
    const std::string valgrind = on_path("valgrind");
    if (valgrind.empty()) return -1;
    run({valgrind, "--tool=callgrind", "--toggle-collect=ravo::plot_to(*", "--callgrind-out-file=plot.cg", ravo,
         "--convert", "large.tnf", "o.hp"});
    std::ifstream profile("plot.cg");
    for (std::string line; std::getline(profile, line);)
        if (line.starts_with("summary:")) return std::stod(line.substr(8));
    throw std::runtime_error("no summary in the callgrind profile");
}

void measure(const std::string& ravo) {
    ravo::bench::write_largest_model("large.tnf");
    ::setenv("RAVO_TIME", "2026-01-05 08:00:00.00", 1);
    fs::copy_file(RAVO_SOURCE_DIR "/examples/pump.tnf", "pump.tnf");
    Command ten = {ravo, "--convert", "large.tnf"};
    ten.insert(ten.end(), std::begin(kTenOutputs), std::end(kTenOutputs));
    run(ten);
    uintmax_t total = 0;
    for (const char* out : kTenOutputs) total += fs::file_size(out);
    write_filler("filler", total);

    std::printf("ravo: %s, in %s\n", ravo.c_str(), fs::current_path().c_str());
    const Pairs all = pairs(ten, {"/bin/cp", "filler", "filler.copy"});
    print_ratio("all ten outputs of the largest model / cp of their size", all, 8);
    const Pairs read = pairs({ravo, "--convert", "large.tnf", "read.dbs"}, {"/bin/true"});
    print_ratio("reading the largest model (.tnf to .dbs) / /bin/true", read, 5);
    const Pairs small = pairs({ravo, "--convert", "pump.tnf", "pump.dbs"}, {"/bin/true"});
    print_ratio("converting the 18-line sample to .dbs / /bin/true", small, 2.5);
    print("peak memory, all ten outputs of the largest model", static_cast<double>(all.a_peak_kb) / 1024.0, "MB",
          12);
    const double plot = plot_instructions(ravo);
    if (plot < 0)
        std::printf("%-58s not measured: valgrind is not installed\n", "the plot of the largest model");
    else
        print("the plot of the largest model, instructions (callgrind)", plot / 1e6, "M", 70);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string ravo = fs::absolute(argc > 1 ? argv[1] : RAVO_DATA_DIR "/ravo");
    ravo::bench::Scratch scratch("process");
    try {
        measure(ravo);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_process: %s\n", e.what());
        return 1;
    }
}
