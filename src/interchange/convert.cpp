#include "interchange/convert.h"

#include <algorithm>
#include <cctype>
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
#include "interchange/tnfin.h"
#include "platform/dos.h"
#include "platform/graphics_dump.h"
#include "platform/kit.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgPictureFailed = 15504;

struct FormatRow {
    std::string_view extension;  // ".dbs"
    FileFormat format;
    bool readable;  // can be an input
};

constexpr FormatRow kFormats[] = {
    {".dbs", FileFormat::Database, true},   {".tnf", FileFormat::Neutral, true},
    {".ekm", FileFormat::Sketchmod, true},  {".scr", FileFormat::CadScript, false},
    {".hp", FileFormat::Plot, false},       {".png", FileFormat::Picture, false},
    {".svg", FileFormat::Drawing, false},   {".json", FileFormat::Json, false},
    {".dxf", FileFormat::Dxf, false},       {".glb", FileFormat::Gltf, false},
};

// The preset views by their option words.
constexpr std::string_view kViews[] = {"iso", "x", "y", "z"};

struct ConvertState {
    DatabaseOpener open_database;
    std::string subject;
    int boxes = 0;
};

ConvertState& state() {
    static ConvertState s;
    return s;
}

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

// ---- the model between the outputs ----------------------------------------------------------

// Every output starts from the model as it was read: the drawing and the
// exports leave their window, pen, marks and orientation slots in it.
struct ModelImage {
    uint8_t global[kGlobalRecordSize];
    uint8_t screen[kScreenRecordSize];
    uint8_t graphic[kGraphicSettingsSize];
    std::vector<std::vector<uint8_t>> blocks;
    std::string model_name;

    void take() {
        const Model& m = model();
        std::memcpy(global, m.global, sizeof global);
        std::memcpy(screen, m.screen, sizeof screen);
        std::memcpy(graphic, m.graphic, sizeof graphic);
        blocks.clear();
        for (const auto& b : m.blocks) blocks.emplace_back(b.get(), b.get() + kBlockSize);
        model_name = ravo::model_name();
    }

    void put_back() const {
        Model& m = model();
        std::memcpy(m.global, global, sizeof global);
        std::memcpy(m.screen, screen, sizeof screen);
        std::memcpy(m.graphic, graphic, sizeof graphic);
        m.blocks.resize(blocks.size());
        for (size_t k = 0; k < blocks.size(); ++k) {
            if (!m.blocks[k]) m.blocks[k] = std::make_unique<uint8_t[]>(kBlockSize);
            std::memcpy(m.blocks[k].get(), blocks[k].data(), kBlockSize);
        }
        set_model_name(model_name);
    }
};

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
    case FileFormat::Database:
        return state().open_database && state().open_database(path, name, base_name_of(path));
    case FileFormat::Neutral: tnf_import_file(path, name); return true;
    case FileFormat::Sketchmod: ekm_import_file(path, name); return true;
    default: return false;
    }
}

// The graphics page every drawing is made on: the menus' 640 x 480 for the
// plot and the exports, the chosen size for the picture and the drawing.
void select_page(FileFormat format, const ConvertRequest& request) {
    const bool chosen = format == FileFormat::Picture || format == FileFormat::Drawing;
    kit_serve_page_size(chosen ? request.width : 0, chosen ? request.height : 0);
    select_adapter(kDeviceVga, 16);
}

void write_picture(const std::string& path) {
    if (!show_drawing()) return;
    show_graphic_menu();
    if (!graphics_write_png(dos_resolve(path))) err_box("%s %s", msg_text(kMsgPictureFailed), path.c_str());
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

}  // namespace

std::optional<FileFormat> format_of(std::string_view path) {
    const std::string name = lower(std::filesystem::path(path).filename().string());
    for (const FormatRow& row : kFormats)
        if (name.size() > row.extension.size() && name.ends_with(row.extension)) return row.format;
    return std::nullopt;
}

void write_converted(const std::string& path, FileFormat format, const ConvertRequest& request) {
    // The page and the view are the drawings' and the drawn exports'; the
    // others hold the model as it was read, its adapter fields too.
    const bool drawn = format == FileFormat::CadScript || format == FileFormat::Sketchmod ||
                       format == FileFormat::Plot || format == FileFormat::Picture || format == FileFormat::Drawing;
    if (drawn) select_page(format, request);
    free_drawing_tables();
    if (request.view >= 0 && drawn) choose_preset(request.view);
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
    }
    free_drawing_tables();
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
            request.view = static_cast<int>(at - std::begin(kViews));
        } else if (word == "--size" || word.starts_with("--size=")) {
            if (!option_value(words, i, "--size", value) || !parse_size(value, request.width, request.height)) {
                error = "--size " + value + ": not WIDTHxHEIGHT with each from " + std::to_string(kKitMinPage) +
                        " to " + std::to_string(kKitMaxPage);
                return std::nullopt;
            }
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
    const std::optional<FileFormat> in = format_of(request.input);
    if (!in || !std::any_of(std::begin(kFormats), std::end(kFormats),
                            [&](const FormatRow& r) { return r.format == *in && r.readable; })) {
        error = request.input + ": not a file ravo reads (.dbs, .tnf or .ekm)";
        return std::nullopt;
    }
    for (const std::string& out : request.outputs) {
        if (!format_of(out)) {
            error = out + ": not a file ravo writes (.dbs, .tnf, .scr, .ekm, .hp, .png, .svg, .json, .dxf or .glb)";
            return std::nullopt;
        }
    }
    return request;
}

std::string check_convert(const ConvertRequest& request) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string input = dos_resolve(request.input);
    if (!fs::exists(input, ec)) return request.input + ": no such file";
    if (!fs::is_regular_file(input, ec)) return request.input + ": not a regular file";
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

void set_database_opener(DatabaseOpener opener) { state().open_database = std::move(opener); }

int run_conversion(const ConvertRequest& request) {
    convert_subject(request.input);
    const int before = convert_box_count();
    const bool read = read_input(request.input, *format_of(request.input));
    if (!read || convert_box_count() != before) return 1;
    ModelImage as_read;
    as_read.take();
    int status = 0;
    for (const std::string& out : request.outputs) {
        as_read.put_back();
        convert_subject(out);
        const int boxes = convert_box_count();
        write_converted(out, *format_of(out), request);
        if (convert_box_count() != boxes) status = 1;
    }
    as_read.put_back();
    kit_serve_page_size(0, 0);
    return status;
}

void convert_presenter_install() {
    set_box_presenter([](const Box& box) {
        if (box.kind != BoxKind::Warning) ++state().boxes;
        std::fprintf(stderr, "ravo: %s: %s\n", terminal_safe(state().subject).c_str(), terminal_safe(box.text).c_str());
    });
}

void convert_subject(const std::string& file) { state().subject = file; }
int convert_box_count() { return state().boxes; }

void convert_reset() { state() = ConvertState{}; }

}  // namespace ravo
