// Batch conversion without a screen: one input file (a model database, a
// neutral file or a Sketchmod file) read as the menus read it, and one or
// more output files, each chosen by its extension and made as its menu
// command makes it. No terminal is touched and no key is read; every box
// goes to standard error as "ravo: FILE: text".
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravo {

// The file formats, by extension (any letter case).
enum class FileFormat { Database, Neutral, Sketchmod, CadScript, Plot, Picture, Drawing, Json, Dxf, Gltf };

// The format of a file name by its extension; nothing for an unknown one.
std::optional<FileFormat> format_of(std::string_view path);

// What the command line asks for.
constexpr int kDefaultPageWidth = 640;
constexpr int kDefaultPageHeight = 480;
struct ConvertRequest {
    std::string input;
    std::vector<std::string> outputs;
    int view = -1;  // a preset view (0 isometric, 1 to 3 the X, Y, Z views), -1 the stored view
    int width = kDefaultPageWidth, height = kDefaultPageHeight;  // of the picture and the drawing
};

// The words after --convert: options (--view iso|x|y|z, --size WIDTHxHEIGHT,
// either as "--view x" or "--view=x"), the input, then the outputs. A
// usage error leaves its text in `error`.
std::optional<ConvertRequest> parse_convert(std::span<const std::string> words, std::string& error);

// What must hold before anything is read or written: the input exists as a
// regular file, every output's folder exists, no path is given twice and no
// output is the input. The usage error's text, or "" when all holds.
std::string check_convert(const ConvertRequest& request);

// How a model database is opened as File > Retrieve opens it: true when
// the model was taken. The File menu's code is installed by start-up.
using DatabaseOpener = std::function<bool(const std::string& path, std::string_view name, const std::string& base)>;
void set_database_opener(DatabaseOpener opener);

// Reads the input and writes every output: 0 when each was written, 1 when
// the input could not be read whole (nothing is written then) or an output
// failed (the others are still written). The program's start-up services
// (message file, configuration, component library) are in place.
int run_conversion(const ConvertRequest& request);

// Makes one output of the model in memory by its format's menu command:
// File > Save, an Export command, the graphic command's drawing, plot or
// picture, or the JSON document; `request` gives the view and the page.
// The model is left as that command leaves it.
void write_converted(const std::string& path, FileFormat format, const ConvertRequest& request);

// The presenter of a conversion's boxes: "ravo: FILE: text" on standard
// error for the file being worked on. Counts every box but the warnings,
// which only inform (a model near its size limit, two points at one place):
// an error, an internal error or a note (a refusal, a truncated listing)
// means the file was not read or written whole.
void convert_presenter_install();
void convert_subject(const std::string& file);
int convert_box_count();

// Hooks and counters back to their defaults (tests, program-state reset).
void convert_reset();

}  // namespace ravo
