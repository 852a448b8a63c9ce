// The model files ravo reads and writes without a screen: the table of
// formats by extension, the command line of a conversion, and each format's
// reader and writer, which run the menus' own code on the model of the
// current context: a reader as File > Retrieve or Import reads, a writer as
// its menu command writes. No terminal is touched and no key is read; what
// goes wrong is reported through the boxes, which the caller collects.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravo {

enum class FileFormat { Database, Neutral, Sketchmod, CadScript, Plot, Picture, Drawing, Json, Dxf, Gltf, Pcf };

// How a drawn output is drawn: the view, the page of the picture and the
// drawing, and whether names and dimensions are shown.
constexpr int kDefaultPageWidth = 640;
constexpr int kDefaultPageHeight = 480;
struct DrawOptions {
    int view = -1;  // a preset view (0 isometric, 1 to 3 the X, Y, Z views), -1 the stored view
    int width = kDefaultPageWidth, height = kDefaultPageHeight;
    bool names = false;       // the point names, as the N key first shows them
    bool dimensions = false;  // the dimensions, as the D key shows them
};

// One row of the table of formats.
struct FormatRow {
    std::string_view extension;  // ".dbs"
    FileFormat format;
    bool readable;  // can be an input
    bool drawn;     // made by the draw pass: takes a view, names and dimensions
    bool paged;     // takes a page size
    std::string_view description;
};

std::span<const FormatRow> file_formats();

// The row of a file name by its extension (any letter case); nothing for a
// name ravo neither reads nor writes.
const FormatRow* format_of(std::string_view path);

// The extensions of the readable formats, or of all: ".dbs, .tnf or .ekm".
std::string extension_list(bool readable_only);

// Reads `path` into the model of the current context as its menu command
// does. False when the file was not taken (its boxes have been shown).
bool read_model_file(const std::string& path);

// Writes the model of the current context to `path` as its menu command
// does; what fails is shown in a box. The drawn outputs leave what the
// drawing changes (view, window, marks) in the model, as the menus do.
void write_model_file(const std::string& path, const DrawOptions& options);

// What the command line asks for.
struct ConvertRequest {
    std::string input;
    std::vector<std::string> outputs;
    DrawOptions options;
};

// The words after --convert: options (--view iso|x|y|z, --size WIDTHxHEIGHT,
// either as "--view x" or "--view=x", --names, --dimensions), the input,
// then the outputs. A usage error leaves its text in `error`.
std::optional<ConvertRequest> parse_convert(std::span<const std::string> words, std::string& error);

// What the command line must hold before anything is read or written: every
// output's folder exists, no path is given twice and no output is the input.
// The usage error's text, or "" when all holds.
std::string check_convert(const ConvertRequest& request);

// Whether the input can be read, a regular file that may be opened:
// "cannot read INPUT: reason", or "" when it can.
std::string check_convert_input(const std::string& input);

}  // namespace ravo
