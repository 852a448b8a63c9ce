// ravo as a library: read a piping model from any file ravo reads, write it
// to any file ravo writes. The files are the ones `ravo --convert` makes,
// byte for byte.
//
//     ravo::Model model = ravo::read("pump.tnf");
//     ravo::write(model, "pump.dxf");
//     ravo::write(model, "pump.svg", {.view = ravo::View::Iso, .names = true});
//
// A Model is a value: it copies cheaply, never changes once read, and may be
// read and written from several threads at once. Each call works in a
// context of its own, so different models in different threads give the same
// files as one after the other. The library shows no screen, reads no key,
// installs no signal handler and never ends the process.
//
// The data files (ravo.msg, flexaris.cnf, flexaris.lib, cadblock.dxf) are
// looked up in the current folder, then beside the library.
//
// The interface may change in any release before 1.0.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#define RAVO_VERSION_MAJOR 0
#define RAVO_VERSION_MINOR 1
#define RAVO_VERSION_PATCH 0

namespace ravo {

// "0.1.0": the library's version, as the macros give it.
std::string version();

enum class Severity { Error, Warning, Note, Internal };

// One problem met while reading or writing a file: its severity, its
// message number where it has one (the internal errors' numbers), the
// program's own text, the file, and the line of that file where known (else 0).
struct Problem {
    Severity severity = Severity::Error;
    int number = 0;
    std::string text;
    std::string file;
    int line = 0;
};

// Thrown when reading brings up an error or a note (the file was not read
// whole), or when a file cannot be written (the old file is left whole).
// what() is the program's own message text.
class Error : public std::runtime_error {
public:
    Error(const std::string& what, std::vector<Problem> problems);
    ~Error() override;
    const std::vector<Problem>& problems() const { return problems_; }

private:
    std::vector<Problem> problems_;
};

// The view of the drawn outputs: the model's own, or a preset one.
enum class View { Own, Iso, X, Y, Z };

struct Options {
    View view = View::Own;
    int width = 640;  // the page of a .png or .svg, in pixels
    int height = 480;
    bool names = false;       // show the point names in the drawn outputs
    bool dimensions = false;  // show the dimensions in the drawn outputs
};

// A file format, by extension.
struct FormatInfo {
    std::string extension;  // ".dbs"
    bool readable = false;
    bool drawn = false;  // takes a view, names and dimensions
    bool paged = false;  // takes a page size
    std::string description;
};

std::vector<FormatInfo> formats();

class Model {
public:
    // The model name: the name of the file it was read from, without its
    // extension.
    const std::string& name() const;
    // The warnings of reading it.
    const std::vector<Problem>& problems() const;

    struct Data;
    explicit Model(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    const Data& data() const { return *data_; }

private:
    std::shared_ptr<const Data> data_;
};

// Reads a model from a file of a readable format, by its extension in any
// letter case.
Model read(const std::filesystem::path& path);

// Writes every format ravo writes, by extension; returns the warnings.
std::vector<Problem> write(const Model& model, const std::filesystem::path& path, const Options& options = {});

// The model as a JSON document, as a .json file holds it.
std::string to_json(const Model& model);

}  // namespace ravo
