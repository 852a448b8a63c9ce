#include "ravo/ravo.h"

#include <filesystem>
#include <utility>

#include "api/session.h"
#include "interchange/convert.h"
#include "interchange/model_json.h"
#include "core/program.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/kit.h"

namespace ravo {

struct Model::Data {
    ModelState state;
    std::string name;
    std::vector<Problem> problems;
};

namespace {

namespace fs = std::filesystem;

Severity severity_of(BoxKind kind) {
    switch (kind) {
        case BoxKind::Error: return Severity::Error;
        case BoxKind::Warning: return Severity::Warning;
        case BoxKind::Note: return Severity::Note;
        case BoxKind::Internal: return Severity::Internal;
    }
    return Severity::Error;
}

// The program's texts are in its code page; a Problem's are UTF-8.
Problem problem_of(const Box& box) {
    return Problem{severity_of(box.kind), box.number, utf8_from_cp437(box.text), box.file, 0};
}

std::vector<Problem> problems_of(const std::vector<Box>& boxes) {
    std::vector<Problem> problems;
    for (const Box& box : boxes) problems.push_back(problem_of(box));
    return problems;
}

std::vector<Problem> warnings_of(const std::vector<Box>& boxes) {
    std::vector<Problem> warnings;
    for (const Box& box : boxes)
        if (box.kind == BoxKind::Warning) warnings.push_back(problem_of(box));
    return warnings;
}

// The error of a piece of work that failed: the text of its first failure.
[[noreturn]] void fail(const std::vector<Box>& boxes) {
    std::vector<Problem> problems = problems_of(boxes);
    std::string what = "failed";
    for (const Problem& p : problems)
        if (p.severity != Severity::Warning) {
            what = p.text;
            break;
        }
    throw Error(what, std::move(problems));
}

[[noreturn]] void refuse(const std::string& file, const std::string& text) {
    throw Error(text, {Problem{Severity::Error, 0, text, file, 0}});
}

void start_or_fail(const Session& session) {
    if (!session.started()) fail(session.start_boxes());
}

// A path as the program's own code takes it.
std::string file_of(const fs::path& path) { return path.string(); }

int preset_of(View view) {
    switch (view) {
        case View::Own: return -1;
        case View::Iso: return 0;
        case View::X: return 1;
        case View::Y: return 2;
        case View::Z: return 3;
    }
    return -1;
}

void check_input(const std::string& file) {
    const FormatRow* row = format_of(file);
    if (!row || !row->readable) refuse(file, file + ": not a file ravo reads (" + extension_list(true) + ")");
    std::error_code ec;
    const fs::path resolved = dos_resolve(file);
    if (!fs::exists(resolved, ec)) refuse(file, file + ": no such file");
    if (!fs::is_regular_file(resolved, ec)) refuse(file, file + ": not a regular file");
}

// What cannot be written (a folder, a folder that is not there) the
// writer itself reports, as the menus do.
void check_output(const std::string& file) {
    if (!format_of(file)) refuse(file, file + ": not a file ravo writes (" + extension_list(false) + ")");
}

}  // namespace

Error::Error(const std::string& what, std::vector<Problem> problems)
    : std::runtime_error(what), problems_(std::move(problems)) {}

Error::~Error() = default;

std::string version() {
    return std::to_string(RAVO_VERSION_MAJOR) + "." + std::to_string(RAVO_VERSION_MINOR) + "." +
           std::to_string(RAVO_VERSION_PATCH);
}

std::vector<FormatInfo> formats() {
    std::vector<FormatInfo> list;
    for (const FormatRow& row : file_formats())
        list.push_back({std::string(row.extension), row.readable, row.drawn, row.paged, std::string(row.description)});
    return list;
}

const std::string& Model::name() const { return data_->name; }
const std::vector<Problem>& Model::problems() const { return data_->problems; }

Model read(const fs::path& path) {
    const std::string file = file_of(path);
    check_input(file);
    Session session;
    start_or_fail(session);
    ProblemLog log;
    set_box_file(file);
    if (!read_model_file(file) || log.failed()) fail(log.boxes());
    auto data = std::make_shared<Model::Data>();
    data->state = session.capture();
    data->name = model_name_trimmed();
    data->problems = warnings_of(session.start_boxes());
    for (const Problem& p : problems_of(log.boxes())) data->problems.push_back(p);
    return Model(std::move(data));
}

std::vector<Problem> write(const Model& model, const fs::path& path, const Options& options) {
    const std::string file = file_of(path);
    check_output(file);
    for (const int side : {options.width, options.height})
        if (side < kKitMinPage || side > kKitMaxPage)
            refuse(file, "a page of " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                             ": not WIDTHxHEIGHT with each from " + std::to_string(kKitMinPage) + " to " +
                             std::to_string(kKitMaxPage));
    Session session;
    start_or_fail(session);
    session.install(model.data().state);
    ProblemLog log;
    set_box_file(file);
    write_model_file(file, DrawOptions{preset_of(options.view), options.width, options.height, options.names,
                                       options.dimensions});
    if (log.failed()) fail(log.boxes());
    return problems_of(log.boxes());
}

std::string to_json(const Model& model) {
    Session session;
    session.install(model.data().state);
    return model_json();
}

}  // namespace ravo
