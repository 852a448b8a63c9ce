// The Python module `ravo`: the library's reading and writing of models for
// scripts. Paths are converted while the interpreter lock is held; the lock
// is released while a file is read or written, so threads convert in
// parallel. Whatever goes wrong is raised as ravo.Error.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ravo/ravo.h"

namespace py = pybind11;

namespace {

using Size = std::optional<std::tuple<int, int>>;

// "FILE: text", as `ravo --convert` prints a problem after its "ravo: ".
std::string line_of(const ravo::Problem& problem) {
    return problem.file.empty() ? problem.text : problem.file + ": " + problem.text;
}

std::vector<std::string> texts_of(const std::vector<ravo::Problem>& problems) {
    std::vector<std::string> texts;
    for (const ravo::Problem& p : problems) texts.push_back(p.text);
    return texts;
}

std::vector<std::string> lines_of(const std::vector<ravo::Problem>& problems) {
    std::vector<std::string> lines;
    for (const ravo::Problem& p : problems) lines.push_back(line_of(p));
    return lines;
}

// A failure the module raises as ravo.Error, with the problems it names.
struct Failure {
    std::string message;
    std::vector<std::string> problems;
};

Failure failure_of(const ravo::Error& error) { return {error.what(), lines_of(error.problems())}; }

ravo::View view_of(const std::optional<std::string>& view) {
    if (!view) return ravo::View::Own;
    const std::pair<const char*, ravo::View> words[] = {
        {"iso", ravo::View::Iso}, {"x", ravo::View::X}, {"y", ravo::View::Y}, {"z", ravo::View::Z}};
    for (const auto& [word, value] : words)
        if (*view == word) return value;
    throw Failure{"view " + *view + ": not iso, x, y or z", {}};
}

ravo::Options options_of(const std::optional<std::string>& view, const Size& size, bool names, bool dimensions) {
    ravo::Options options;
    options.view = view_of(view);
    if (size) std::tie(options.width, options.height) = *size;
    options.names = names;
    options.dimensions = dimensions;
    return options;
}

// Runs `work` without the interpreter lock; a C++ failure becomes a Failure.
template <class Work>
auto unlocked(Work&& work) {
    py::gil_scoped_release released;
    try {
        return work();
    } catch (const ravo::Error& error) {
        throw failure_of(error);
    } catch (const Failure&) {
        throw;
    } catch (const std::exception& other) {
        throw Failure{other.what(), {}};
    }
}

std::vector<std::string> convert(const std::filesystem::path& input, const std::vector<std::filesystem::path>& outputs,
                                 const ravo::Options& options) {
    std::vector<std::string> warnings;
    const ravo::Model model = ravo::read(input);
    for (const std::string& line : lines_of(model.problems())) warnings.push_back(line);
    Failure failed{"", {}};
    for (const std::filesystem::path& output : outputs) {
        try {
            for (const std::string& line : lines_of(ravo::write(model, output, options))) warnings.push_back(line);
        } catch (const ravo::Error& error) {
            failed.message += (failed.message.empty() ? "" : "; ") + output.string() + ": " + error.what();
            for (const std::string& line : lines_of(error.problems())) failed.problems.push_back(line);
        }
    }
    if (!failed.message.empty()) throw failed;
    return warnings;
}

constexpr const char* kModuleDoc = R"(Piping models read and written as the ravo program does.

    import ravo
    model = ravo.read("pump.tnf")
    model.write("pump.glb")
    model.write("pump.svg", view="iso", size=(1280, 960), names=True)

ravo.formats() lists the files ravo reads and writes, each known by its
extension. The files are byte for byte those of `ravo --convert`.
Everything that goes wrong raises ravo.Error.)";

}  // namespace

PYBIND11_MODULE(ravo, m) {
    m.doc() = kModuleDoc;
    m.attr("__version__") = ravo::version();

    static py::exception<Failure> error_type(m, "Error", PyExc_Exception);
    error_type.doc() = "A model that could not be read or a file that could not be written.\n\n"
                       "str(error) is the program's own message; error.problems lists each\n"
                       "problem as 'FILE: text'.";
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const Failure& failure) {
            py::object error = static_cast<py::handle&>(error_type)(failure.message);
            error.attr("problems") = failure.problems;
            PyErr_SetObject(error_type.ptr(), error.ptr());
        }
    });

    py::class_<ravo::Model>(m, "Model", "A piping model as read from a file; it never changes once read.")
        .def_property_readonly("name", &ravo::Model::name, "The model name: its file's name without the extension.")
        .def_property_readonly(
            "warnings", [](const ravo::Model& model) { return texts_of(model.problems()); },
            "The warnings of reading the model, as `ravo --convert` prints them.")
        .def(
            "write",
            [](const ravo::Model& model, const std::filesystem::path& path, const std::optional<std::string>& view,
               const Size& size, bool names, bool dimensions) {
                const ravo::Options options = options_of(view, size, names, dimensions);
                return unlocked([&] { return texts_of(ravo::write(model, path, options)); });
            },
            py::arg("path"), py::arg("view") = py::none(), py::arg("size") = py::none(),
            py::arg("names") = false, py::arg("dimensions") = false,
            "Writes the model to path, the format by its extension, and returns the warnings.\n\n"
            "view: None (the model's own), 'iso', 'x', 'y' or 'z' for the drawn outputs;\n"
            "size: (width, height) of a .png or .svg page; names, dimensions: show them\n"
            "in the drawn outputs.")
        .def(
            "to_json", [](const ravo::Model& model) { return unlocked([&] { return ravo::to_json(model); }); },
            "The model as a JSON document, as a .json file holds it.")
        .def("__repr__", [](const ravo::Model& model) { return "<ravo.Model " + model.name() + ">"; });

    m.def(
        "read",
        [](const std::filesystem::path& path) { return unlocked([&] { return ravo::read(path); }); },
        py::arg("path"), "Reads a model from a file of a readable format (ravo.formats()), by its extension.");

    m.def(
        "convert",
        [](const std::filesystem::path& input, const std::vector<std::filesystem::path>& outputs,
           const std::optional<std::string>& view, const Size& size, bool names, bool dimensions) {
            const ravo::Options options = options_of(view, size, names, dimensions);
            return unlocked([&] { return convert(input, outputs, options); });
        },
        py::arg("input"), py::arg("outputs"), py::arg("view") = py::none(),
        py::arg("size") = py::none(), py::arg("names") = false, py::arg("dimensions") = false,
        "Does what `ravo --convert` does: reads input, tries every output, and then\n"
        "raises ravo.Error naming each output that failed. Returns the warnings as\n"
        "'FILE: text'.");

    m.def(
        "formats",
        [] {
            py::list list;
            for (const ravo::FormatInfo& f : ravo::formats())
                list.append(py::dict(py::arg("extension") = f.extension, py::arg("readable") = f.readable,
                                     py::arg("drawn") = f.drawn, py::arg("paged") = f.paged,
                                     py::arg("description") = f.description));
            return list;
        },
        "The file formats: a dict each with extension, readable, drawn (takes a view,\n"
        "names and dimensions), paged (takes a size) and description.");
}
