// What every benchmark shares so that it cannot succeed without doing its
// work: checks that end a benchmark with an error when its product is
// missing, and a main that, unlike BENCHMARK_MAIN, ends with status 1 and
// names the benchmarks that ended so.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace ravo::bench {

// The size of a file the benchmark wrote; without the file (or with an empty
// one) the benchmark ends with an error and the size is 0.
inline double written_size(benchmark::State& state, const std::string& name) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(name, ec);
    if (ec || size == 0) {
        state.SkipWithError((name + " was not written").c_str());
        return 0;
    }
    return static_cast<double>(size);
}

// Ends the benchmark with an error unless `done` holds.
inline void require(benchmark::State& state, bool done, const char* what) {
    if (!done) state.SkipWithError(what);
}

// The console reporter as BENCHMARK_MAIN sets it up (colours on a terminal
// only), noting the runs that ended with an error.
class CheckedReporter : public benchmark::ConsoleReporter {
public:
    CheckedReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred) failed.push_back(run.benchmark_name() + ": " + run.error_message);
        ConsoleReporter::ReportRuns(runs);
    }
    std::vector<std::string> failed;
};

inline int checked_main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CheckedReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string& failure : reporter.failed) std::fprintf(stderr, "FAILED %s\n", failure.c_str());
    return reporter.failed.empty() ? 0 : 1;
}

}  // namespace ravo::bench

#define RAVO_BENCHMARK_MAIN() \
    int main(int argc, char** argv) { return ravo::bench::checked_main(argc, argv); }
