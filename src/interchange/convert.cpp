#include "interchange/convert.h"
#include "platform/context.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "core/message.h"
#include "core/program.h"
#include "core/report.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "graphics/graphic.h"
#include "graphics/plot.h"
#include "graphics/svg.h"
#include "graphics/view.h"
#include "interchange/ekmin.h"
#include "interchange/interchange.h"
#include "interchange/model_json.h"
#include "interchange/pcfin.h"
#include "interchange/tnfin.h"
#include "platform/dos.h"
#include "platform/graphics_dump.h"
#include "platform/kit.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgPictureFailed = 15504;

constexpr FormatRow kFormats[] = {
    {".dbs", FileFormat::Database, true, false, false, "model database, as File > Save writes it"},
    {".tnf", FileFormat::Neutral, true, false, false, "neutral file, as Export > Neutral writes it"},
    {".ekm", FileFormat::Sketchmod, true, true, false, "Sketchmod model file, as Export > Sketchmod writes it"},
    {".scr", FileFormat::CadScript, false, true, false, "AutoCAD script, as Export > AutoCAD script writes it"},
    {".hp", FileFormat::Plot, false, true, false, "HP-GL plot, as the graphic command's H key writes it"},
    {".png", FileFormat::Picture, false, true, true, "the graphics screen as the graphic command first shows it"},
    {".svg", FileFormat::Drawing, false, true, true, "the same drawing as vector graphics on a white page"},
    {".json", FileFormat::Json, false, false, false, "the model as data, described by model.schema.json"},
    {".dxf", FileFormat::Dxf, false, false, false, "3D DXF drawing, as Export > DXF writes it"},
    {".glb", FileFormat::Gltf, false, false, false, "glTF model, as Export > glTF writes it"},
    {".pcf", FileFormat::Pcf, true, false, false, "piping component file, as Export > PCF file writes it"},
};

// The preset views by their option words.
constexpr std::string_view kViews[] = {"iso", "x", "y", "z"};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "640x480" as a page size within the kit's limits.
bool parse_size(std::string_view text, int& width, int& height) {
    const size_t x = lower(text).find('x');
    if (x == std::string_view::npos || x == 0 || x + 1 == text.size()) return false;
    auto whole = [](std::string_view digits, int& value) {
        if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        value = std::stoi(std::string(digits));
        return value >= kKitMinPage && value <= kKitMaxPage;
    };
    return whole(text.substr(0, x), width) && whole(text.substr(x + 1), height);
}

// The option's value: after "=" in the same word, else the next word.
bool option_value(std::span<const std::string> words, size_t& i, std::string_view name, std::string& value) {
    const std::string& word = words[i];
    if (word.size() > name.size()) {
        value = word.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= words.size()) return false;
    value = words[++i];
    return true;
}

// The name a file gives a model: its file name without the extension, as
// long as a model name may be.
std::string model_name_of(const std::string& path) {
    std::string stem = std::filesystem::path(path).stem().string();
    if (stem.size() > kModelNameLength) stem.resize(kModelNameLength);
    return stem;
}

std::string base_name_of(const std::string& path) {
    std::string stem = model_name_of(path);
    return getnam(stem);
}

bool read_input(const std::string& path, FileFormat format) {
    const std::string name = model_name_of(path);
    switch (format) {
    case FileFormat::Database: {
        const RetrieveResult retrieved = db_retrieve(path, name, base_name_of(path), false);
        if (retrieved != RetrieveResult::NotOpened) free_drawing_tables();
        return retrieved == RetrieveResult::Opened;
    }
    case FileFormat::Neutral: tnf_import_file(path, name); return true;
    case FileFormat::Sketchmod: ekm_import_file(path, name); return true;
    case FileFormat::Pcf: pcf_import_file(path, name); return true;
    default: return false;
    }
}

// The graphics page every drawing is made on: the menus' 640 x 480 for the
// plot and the exports, the chosen size for the picture and the drawing.
void select_page(const FormatRow& row, const DrawOptions& options) {
    kit_serve_page_size(row.paged ? options.width : 0, row.paged ? options.height : 0);
    select_adapter(kDeviceVga, 16);
}

// The view and the items shown that a drawn output asks for; its window
// takes in the dimension texts, which the screen's fit may leave outside.
void prepare_drawing(const DrawOptions& options) {
    fit_dimension_texts(true);
    if (options.view >= 0) choose_preset(options.view);
    GraphicSettings g = graphic_settings();
    if (options.names) g.set_item_shown(kItemNames, 1);
    if (options.dimensions) g.set_item_shown(kItemDimensions, 1);
}

void write_picture(const std::string& path) {
    if (!show_drawing()) return;
    show_graphic_menu();
    if (!graphics_write_png(dos_resolve(path))) err_box("%s", write_failure_text(kMsgPictureFailed, path).c_str());
    leave_graphics();
}

void write_drawing(const std::string& path) {
    if (!svg_open(path)) return;
    const bool drawn = show_drawing();
    if (drawn) leave_graphics();
    if (drawn)
        svg_close();
    else
        svg_reset();
}

void write_plot(const std::string& path) {
    if (!show_drawing()) return;
    plot_to(path);
    leave_graphics();
}

void write_output(const std::string& path, FileFormat format) {
    switch (format) {
    case FileFormat::Database:
        set_model_name(model_name_of(path));
        db_save_file(path, base_name_of(path), true);
        break;
    case FileFormat::Neutral: export_to('N', path); break;
    case FileFormat::CadScript: export_to('A', path); break;
    case FileFormat::Sketchmod: export_to('S', path); break;
    case FileFormat::Plot: write_plot(path); break;
    case FileFormat::Picture: write_picture(path); break;
    case FileFormat::Drawing: write_drawing(path); break;
    case FileFormat::Json: write_model_json(path); break;
    case FileFormat::Dxf: export_to('D', path); break;
    case FileFormat::Gltf: export_to('L', path); break;
    case FileFormat::Pcf: export_to('P', path); break;
    }
}

}  // namespace

std::span<const FormatRow> file_formats() { return kFormats; }

const FormatRow* format_of(std::string_view path) {
    const std::string name = lower(std::filesystem::path(path).filename().string());
    for (const FormatRow& row : kFormats)
        if (name.size() > row.extension.size() && name.ends_with(row.extension)) return &row;
    return nullptr;
}

std::string extension_list(bool readable_only) {
    std::vector<std::string_view> listed;
    for (const FormatRow& row : kFormats)
        if (row.readable || !readable_only) listed.push_back(row.extension);
    std::string text;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (i > 0) text += i + 1 == listed.size() ? " or " : ", ";
        text += listed[i];
    }
    return text;
}

bool read_model_file(const std::string& path) {
    const FormatRow* row = format_of(path);
    return row && row->readable && read_input(path, row->format);
}

void write_model_file(const std::string& path, const DrawOptions& options) {
    const FormatRow* row = format_of(path);
    if (!row) return;
    // The page and the view are the drawn outputs' own; the others hold the
    // model as it was read, its adapter fields too.
    if (row->drawn) select_page(*row, options);
    // Only the picture is made of the page's pixels.
    kit_draw_unseen(row->drawn && row->format != FileFormat::Picture);
    free_drawing_tables();
    if (row->drawn) prepare_drawing(options);
    write_output(path, row->format);
    free_drawing_tables();
    kit_draw_unseen(false);
    kit_serve_page_size(0, 0);
}

std::optional<ConvertRequest> parse_convert(std::span<const std::string> words, std::string& error) {
    ConvertRequest request;
    std::vector<std::string> files;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        std::string value;
        if (word == "--view" || word.starts_with("--view=")) {
            if (!option_value(words, i, "--view", value)) {
                error = "--view needs iso, x, y or z";
                return std::nullopt;
            }
            const auto* at = std::find(std::begin(kViews), std::end(kViews), lower(value));
            if (at == std::end(kViews)) {
                error = "--view " + value + ": not iso, x, y or z";
                return std::nullopt;
            }
            request.options.view = static_cast<int>(at - std::begin(kViews));
        } else if (word == "--size" || word.starts_with("--size=")) {
            if (!option_value(words, i, "--size", value) || !parse_size(value, request.options.width, request.options.height)) {
                error = "--size " + value + ": not WIDTHxHEIGHT with each from " + std::to_string(kKitMinPage) +
                        " to " + std::to_string(kKitMaxPage);
                return std::nullopt;
            }
        } else if (word == "--names") {
            request.options.names = true;
        } else if (word == "--dimensions") {
            request.options.dimensions = true;
        } else if (word.starts_with("-") && word.size() > 1) {
            error = "unknown option " + word;
            return std::nullopt;
        } else {
            files.push_back(word);
        }
    }
    if (files.size() < 2) {
        error = files.empty() ? "no input file and no output file given" : "no output file given";
        return std::nullopt;
    }
    request.input = files[0];
    request.outputs.assign(files.begin() + 1, files.end());
    const FormatRow* in = format_of(request.input);
    if (!in || !in->readable) {
        error = request.input + ": not a file ravo reads (" + extension_list(true) + ")";
        return std::nullopt;
    }
    for (const std::string& out : request.outputs) {
        if (!format_of(out)) {
            error = out + ": not a file ravo writes (" + extension_list(false) + ")";
            return std::nullopt;
        }
    }
    return request;
}

std::string check_convert(const ConvertRequest& request) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string input = dos_resolve(request.input);
    // Paths compared as the files they name: absolute, links resolved, and
    // the case-blind lookup of DOS names applied.
    auto file_of = [&](const std::string& path) { return fs::weakly_canonical(fs::absolute(dos_resolve(path), ec), ec); };
    std::vector<fs::path> seen{file_of(input)};
    for (const std::string& out : request.outputs) {
        const fs::path target = file_of(out);
        const fs::path folder = fs::path(out).parent_path();
        if (!folder.empty() && !fs::is_directory(dos_resolve(folder.string()), ec))
            return out + ": no such folder " + folder.string();
        if (target == seen.front()) return out + ": the input cannot be an output";
        if (std::find(seen.begin(), seen.end(), target) != seen.end()) return out + ": given twice";
        seen.push_back(target);
    }
    return {};
}

std::string check_convert_input(const std::string& input) {
    bool not_regular = false;
    FILE* file = dos_open_regular(input, not_regular);
    if (file) {
        std::fclose(file);
        return {};
    }
    const int error = errno;
    std::error_code ec;
    std::string reason = "not a regular file";
    if (!not_regular)
        reason = dos_error_text(error);
    else if (std::filesystem::is_directory(dos_resolve(input), ec))
        reason = dos_error_text(EISDIR);
    return "cannot read " + input + ": " + reason;
}

}  // namespace ravo
