// The Python module against the program: reading the largest model and
// writing it as a .dxf, timed inside Python after `import ravo`, beside the
// whole process of `ravo --convert` doing the same (goal: at most 1.5 times);
// and 100 models converted by 4 Python threads beside one thread (goal: at
// least 3 times faster, on a machine with 4 free cores). Prints the figures;
// fails when a conversion or the interpreter fails.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "largest_model.h"
#include "processes.h"

namespace {

constexpr int kWarmUps = 2;
constexpr int kRuns = 15;

// The median whole-process time of a command, in seconds.
double median_seconds(const ravo::bench::Command& command) {
    for (int i = 0; i < kWarmUps; ++i) ravo::bench::run(command);
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) times.push_back(ravo::bench::run(command).seconds);
    return ravo::bench::median(times);
}

// Given the folder and the program's time, prints the module's figures.
constexpr const char* kScript = R"py(
import statistics, sys, threading, time
sys.path.insert(0, sys.argv[1])
import ravo
folder, program = sys.argv[2], float(sys.argv[3])
times = []
for i in range(17):
    start = time.perf_counter()
    ravo.read(folder + "/large.tnf").write(folder + "/py.dxf")
    times.append(time.perf_counter() - start)
inside = statistics.median(times[2:])
print(f"read + write of the largest model to .dxf: ravo.read and write {inside * 1e3:.1f} ms, "
      f"ravo --convert {program * 1e3:.1f} ms, {inside / program:.2f} times (goal: at most 1.5)")
if open(folder + "/py.dxf", "rb").read() != open(folder + "/cli.dxf", "rb").read():
    sys.exit("the module's .dxf differs from the program's")

def convert(names):
    for n in names:
        ravo.convert(folder + "/pump.tnf", [f"{folder}/m{n}.dxf", f"{folder}/m{n}.png", f"{folder}/m{n}.glb"])

def timed(threads):
    start = time.perf_counter()
    workers = [threading.Thread(target=convert, args=(range(t, 100, threads),)) for t in range(threads)]
    for w in workers: w.start()
    for w in workers: w.join()
    return time.perf_counter() - start

one = min(timed(1) for _ in range(3))
four = min(timed(4) for _ in range(3))
print(f"100 models to .dxf, .png and .glb: 1 thread {one * 1e3:.0f} ms, 4 threads {four * 1e3:.0f} ms, "
      f"{one / four:.2f} times faster (goal: at least 3 with 4 free cores)")
)py";

}  // namespace

int main() {
    ravo::bench::Scratch scratch("python");
    try {
        ravo::bench::write_largest_model("large.tnf");
        std::filesystem::copy_file(std::string(RAVO_SOURCE_DIR) + "/examples/pump.tnf", "pump.tnf");
        const double program =
            median_seconds({std::string(RAVO_DATA_DIR) + "/ravo", "--convert", "large.tnf", "cli.dxf"});
        ravo::bench::run(
            {RAVO_PYTHON_EXECUTABLE, "-c", kScript, RAVO_DATA_DIR, scratch.dir.string(), std::to_string(program)},
            true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_python_module: %s\n", e.what());
        return 1;
    }
}
