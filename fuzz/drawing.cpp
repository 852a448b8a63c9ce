// The drawing of a model database and its exports: a file of the fuzzer's
// bytes converted as "ravo --convert" converts it, opened as File > Retrieve
// opens it, then drawn into the picture, the drawing and the plot and
// written as every export, all into the scratch folder. A file the opening
// refuses is the opening's concern (the dbio harness); a model it takes
// must draw and export without an internal error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/encode.h"
#include "core/message.h"
#include "core/pathname.h"
#include "core/program.h"
#include "core/report.h"
#include "db/model.h"
#include "db/libutil.h"
#include "values/bytes.h"
#include "fuzz_support.h"
#include "graphics/grafsub.h"
#include "graphics/plot.h"
#include "interchange/convert.h"
#include "interchange/interchange.h"
#include "tui/console.h"
#include "tools/file.h"

using namespace ravo;

namespace {

bool internal_error_seen = false;

// The Metric unit system has no unit tables: the File menu reports a model
// stored in it when it selects them, and that report is by design.
bool metric_units_report(const Box& box) {
    if (box.module != "file" || (box.number != 113 && box.number != 126)) return false;
    return get_u16(model().global, box.number == 113 ? gcr::kUnits : gcr::kUnits2) == kUnitsMetric;
}

// Every output the converter makes from a model but the database itself,
// whose saving the dbio harness covers.
const ConvertRequest& every_output() {
    static const ConvertRequest request = [] {
        ConvertRequest r;
        r.input = "fz.dbs";
        r.outputs = {"fz.tnf", "fz.scr", "fz.ekm", "fz.hp", "fz.png", "fz.svg", "fz.json", "fz.dxf", "fz.glb"};
        return r;
    }();
    return request;
}

// The services convert_main starts, on a fresh program state.
void start_conversion_services() {
    fuzz::fresh_model();
    program().number = kProgramNumber;
    set_program_directory(std::string(RAVO_DATA_DIR) + "/");
    vid_init(0);
    set_box_presenter([](const Box& box) {
        if (box.kind != BoxKind::Internal || metric_units_report(box)) return;
        std::fprintf(stderr, "%s\n", box.text.c_str());
        internal_error_seen = true;
    });
    if (msg_open("ravo.msg") == 0 || !lib_open()) std::abort();
    set_graphics_release(free_drawing_tables);
    set_drawing_release(free_drawing_tables);
    set_database_opener([](const std::string& path, std::string_view name, const std::string& base) {
        return retrieve_file(path, name, base, false) == RetrieveResult::Opened;
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder("drawing");
    fuzz::virtual_clock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_conversion_services();
    fuzz::write_bytes("fz.dbs", data, size);
    internal_error_seen = false;
    run_conversion(every_output());
    if (internal_error_seen) std::abort();  // the file's fault went unnoticed at opening
    return 0;
}
