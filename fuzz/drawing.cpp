// The drawing of a model database and its exports: a file of the fuzzer's
// bytes converted as "ravo --convert" converts it, read as File > Retrieve
// opens it, then drawn into the picture, the drawing and the plot and
// written as every export, all into the scratch folder. A file the opening
// refuses is the opening's concern (the dbio harness); a model it takes
// must draw and export without an internal error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/encode.h"
#include "db/model.h"
#include "fuzz_support.h"
#include "ravo/ravo.h"
#include "values/bytes.h"

using namespace ravo;

namespace {

// Every output a conversion makes from a model but the database itself,
// whose saving the dbio harness covers.
constexpr const char* kOutputs[] = {"fz.tnf", "fz.scr", "fz.ekm", "fz.hp", "fz.png",
                                    "fz.svg", "fz.json", "fz.dxf", "fz.glb"};

// A conversion looks for the product files in the current folder before
// its own (the harness's, which holds none): the build's are copied there.
void copy_product_files() {
    static const char* const kFiles[] = {"ravo.msg", "flexaris.cnf", "flexaris.lib", "cadblock.dxf"};
    for (const char* name : kFiles)
        std::filesystem::copy_file(std::filesystem::path(RAVO_DATA_DIR) / name, name);
}

// The Metric unit system has no unit tables: the opening reports a model
// stored in it as an internal error, and refuses it, by design.
bool metric_units_report(const Problem& problem, const uint8_t* data, size_t size) {
    if (problem.number != 113 && problem.number != 126) return false;
    if (size < kFileGlobal + kGlobalRecordSize) return false;
    const uint8_t* global = data + kFileGlobal;
    return get_u16(global, problem.number == 113 ? gcr::kUnits : gcr::kUnits2) == kUnitsMetric;
}

// Any internal error but the metric units report is a fault the opening
// should have found.
void check(const std::vector<Problem>& problems, const uint8_t* data, size_t size) {
    for (const Problem& p : problems) {
        if (p.severity != Severity::Internal || metric_units_report(p, data, size)) continue;
        std::fprintf(stderr, "%s: %s\n", p.file.c_str(), p.text.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("drawing");
    fuzz::fix_clock_time();
    copy_product_files();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Case run;
    fuzz::write_bytes("fz.dbs", data, size);
    std::optional<Model> model;
    try {
        model = ravo::read("fz.dbs");
    } catch (const Error& refused) {
        check(refused.problems(), data, size);
        return 0;
    }
    check(model->problems(), data, size);
    for (const char* output : kOutputs) {
        try {
            check(ravo::write(*model, output), data, size);
        } catch (const Error& failed) {
            check(failed.problems(), data, size);
        }
    }
    return 0;
}
