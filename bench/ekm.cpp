// Import of a Sketchmod file of 1260 entities (the most the import takes)
// and export of the largest model the listing holds (999 lines), with the
// pauses of both completed at once by the virtual clock. Goals: import
// 50 ms, export 20 ms, the long run's export 12 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "checked.h"
#include "largest_model.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/model.h"
#include "graphics/graphic.h"
#include "interchange/ekm.h"
#include "interchange/ekmin.h"
#include "interchange/ekmout.h"
#include "interchange/interchange.h"
#include "platform/dos.h"

namespace {

using namespace ravo;

vec3 along(const vec3& p, const vec3& d, float s) { return {p.x + d.x * s, p.y + d.y * s, p.z + d.z * s}; }

// Runs of straight pipes 10 long turning by square bends of radius 1, the
// turns going round X, Y and Z; `entities` lines and arcs in all, a new run
// every `run` corners.
std::vector<uint8_t> staircase(int entities, int run) {
    static const vec3 kDirections[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    constexpr float kLength = 10, kRadius = 1;
    std::vector<uint8_t> bytes = ekm_header_image(EkmHeader{});
    int written = 0, corners = 0;
    vec3 start{0, 0, 0};
    while (written < entities) {
        const vec3 d1 = kDirections[corners % 3], d2 = kDirections[(corners + 1) % 3];
        const vec3 corner = along(start, d1, kLength);
        const vec3 near_node = along(corner, d1, -kRadius), far_node = along(corner, d2, kRadius);
        ekm_append(bytes, EkmLine{{7, 0, 0}, start, near_node});
        ++written;
        ++corners;
        if (corners % run == 0 || written == entities) {
            // The run ends at the corner; the next starts apart from it.
            start = along(corner, {0, 0, 1}, 100);
            continue;
        }
        EkmArc arc;
        arc.centre = along(near_node, d2, kRadius);
        arc.first_axis = along({0, 0, 0}, d2, -kRadius);
        arc.second_axis = along({0, 0, 0}, d1, kRadius);
        arc.radius_field = -kRadius;
        arc.swept_angle = 1.5707964f;
        ekm_append(bytes, arc);
        ++written;
        start = far_node;
    }
    return bytes;
}

void quiet_setup() {
    bench::start_virtual_clock();
    bench::open_messages();
}

void write(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

void BM_ImportMostEntities(benchmark::State& state) {
    bench::Scratch scratch("ekm");
    bench::FreshContext fresh;
    quiet_setup();
    write("MOST.ekm", staircase(1260, 40));
    for (auto _ : state) ekm_import("MOST");
    bench::require(state, line_count() > 0, "the import read no lines");
    state.counters["lines"] = line_count();
    state.counters["goal_ms"] = 50;
}
BENCHMARK(BM_ImportMostEntities)->Unit(benchmark::kMillisecond);

void BM_ExportLargest(benchmark::State& state) {
    bench::Scratch scratch("ekm");
    bench::FreshContext fresh;
    quiet_setup();
    // Runs of two pipes and a bend: the import fills all 999 listing lines.
    write("LARGE.ekm", staircase(1260, 2));
    ekm_import("LARGE");
    std::filesystem::remove("LARGE.ekm");  // the export writes it again
    for (auto _ : state) export_command('S');
    state.counters["lines"] = line_count();
    state.counters["file_kB"] = bench::written_size(state, "LARGE.ekm") / 1024.0;
    state.counters["goal_ms"] = 20;
}
BENCHMARK(BM_ExportLargest)->Unit(benchmark::kMillisecond);

// One run through all the entities: the same file size, drawn as one long
// staircase (the screen's line drawing takes most of the time here).
void BM_ExportLongRun(benchmark::State& state) {
    bench::Scratch scratch("ekm");
    bench::FreshContext fresh;
    quiet_setup();
    write("LONG.ekm", staircase(1260, 1000));
    ekm_import("LONG");
    std::filesystem::remove("LONG.ekm");  // the export writes it again
    for (auto _ : state) export_command('S');
    bench::written_size(state, "LONG.ekm");
    state.counters["lines"] = line_count();
    state.counters["goal_ms"] = 12;
}
BENCHMARK(BM_ExportLongRun)->Unit(benchmark::kMillisecond);

}  // namespace

RAVO_BENCHMARK_MAIN()
