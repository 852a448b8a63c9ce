// genlib OUTPUT pipe_dimensions.tsv materials.tsv
//
// Builds the component library flexaris.lib from two tab-separated tables,
// each with a header line:
//   pipe dimensions: nominal_size, outside_diameter_in, schedule, wall_in
//     (one line per size and schedule; the lines of a size give it one record)
//   materials:       code, name, density_lb_per_cuin, further columns ignored
// The library is a 4068-byte index (header and up to 200 entries of 20
// bytes) followed by the records: one of 269 bytes per nominal size (type 1)
// and one of 620 bytes per material (type 2). All integers little-endian.
// A malformed table or more entries than the index holds ends the run with
// status 1 and a message naming file and line; no output is written then.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "image_file.h"

namespace {

// Index layout.
constexpr size_t kIndexSize = 4068;
constexpr size_t kIndexCount = 2;
constexpr size_t kIndexEnd = 4;         // offset at which the next record would go
constexpr size_t kIndexTypeCounts = 8;  // records of type 1 ... 8, 2 bytes each
constexpr size_t kIndexEntries = 68;
constexpr size_t kEntrySize = 20;
constexpr size_t kMaxEntries = (kIndexSize - kIndexEntries) / kEntrySize;
constexpr size_t kEntryType = 0;
constexpr size_t kEntrySequence = 2;
constexpr size_t kEntryKey = 6;
constexpr size_t kEntryKeyWidth = 10;
constexpr size_t kEntryOffset = 16;

// Records.
constexpr int kPipeType = 1;
constexpr size_t kPipeLength = 269;
constexpr size_t kPipeDiameter = 0;
constexpr size_t kPipeSchedules = 9;
constexpr size_t kPipeWalls = 89;
constexpr size_t kPipeSlots = 20;
constexpr size_t kScheduleWidth = 4;
constexpr size_t kValueWidth = 9;  // 8 characters, blank-padded, and NUL
constexpr int kMaterialType = 2;
constexpr size_t kMaterialLength = 620;
constexpr size_t kMaterialName = 0;
constexpr size_t kMaterialNameWidth = 61;
constexpr size_t kMaterialDensity = 61;
constexpr size_t kMaterialCodeWidth = 4;  // codes of up to 3 characters

const char kPipeHeader[] = "nominal_size\toutside_diameter_in\tschedule\twall_in";
const char kMaterialHeader[] = "code\tname\tdensity_lb_per_cuin";

struct Schedule {
    std::string name;
    std::string wall;
};

struct PipeSize {
    std::string key;
    std::string diameter;
    std::vector<Schedule> schedules;
    std::string where;  // file:line of its first table line
};

struct Material {
    std::string code;
    std::string name;
    std::string density;
};

struct Record {
    int type;
    std::string key;
    std::vector<uint8_t> bytes;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    std::cerr << "genlib: " << where << ": " << what << "\n";
    std::exit(1);
}

void put_u16(uint8_t* p, size_t off, size_t v) {
    p[off] = static_cast<uint8_t>(v & 0xFF);
    p[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void put_u32(uint8_t* p, size_t off, size_t v) {
    for (size_t i = 0; i < 4; ++i) p[off + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// A text and its NUL in a field of `width` bytes, the rest zero.
void put_text(std::vector<uint8_t>& bytes, size_t off, size_t width, const std::string& text) {
    std::memcpy(bytes.data() + off, text.data(), std::min(text.size(), width - 1));
}

// A value text as a model field holds it: blank-padded to 8 characters, NUL.
void put_value(std::vector<uint8_t>& bytes, size_t off, const std::string& text) {
    std::string padded = text;
    padded.resize(kValueWidth - 1, ' ');
    put_text(bytes, off, kValueWidth, padded);
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// A positive decimal number that fits a value field.
std::string value_text(const std::string& text, const std::string& where, const char* what) {
    char* end = nullptr;
    double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v > 0.0) ||
        text.find_first_not_of("0123456789.") != std::string::npos)
        fail(where, std::string(what) + " \"" + text + "\" is not a positive decimal number");
    if (text.size() > kValueWidth - 1)
        fail(where, std::string(what) + " \"" + text + "\" is longer than 8 characters");
    return text;
}

// The nominal size as an engineer types it: no trailing zeros after the point.
std::string size_key(const std::string& text, const std::string& where) {
    std::string key = value_text(text, where, "nominal size");
    if (key.find('.') != std::string::npos) {
        key.erase(key.find_last_not_of('0') + 1);
        if (key.back() == '.') key.pop_back();
    }
    if (key.size() > kEntryKeyWidth - 1) fail(where, "nominal size key too long");
    return key;
}

// Calls `row` with the fields and place of every line after the header.
template <typename RowFn>
void read_table(const std::string& path, const char* header, size_t columns, RowFn row) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot open");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string where = path + ":" + std::to_string(number);
        if (number == 1) {
            if (line.rfind(header, 0) != 0) fail(where, std::string("expected header ") + header);
            continue;
        }
        if (line.empty()) continue;
        std::vector<std::string> fields = split_tabs(line);
        if (fields.size() < columns)
            fail(where, "expected " + std::to_string(columns) + " tab-separated columns");
        row(fields, where);
    }
    if (number == 0) fail(path, "empty table");
}

PipeSize& pipe_size(std::vector<PipeSize>& sizes, const std::string& key,
                    const std::string& diameter, const std::string& where) {
    for (PipeSize& p : sizes) {
        if (p.key != key) continue;
        if (p.diameter != diameter) fail(where, "outside diameter differs from " + p.where);
        return p;
    }
    sizes.push_back(PipeSize{key, diameter, {}, where});
    return sizes.back();
}

std::vector<PipeSize> read_pipes(const std::string& path) {
    std::vector<PipeSize> sizes;
    read_table(path, kPipeHeader, 4, [&](const std::vector<std::string>& f,
                                         const std::string& where) {
        std::string key = size_key(f[0], where);
        std::string diameter = value_text(f[1], where, "outside diameter");
        const std::string& name = f[2];
        std::string wall = value_text(f[3], where, "wall thickness");
        if (name.empty() || name.size() > kScheduleWidth - 1 || name.find(' ') != std::string::npos)
            fail(where, "schedule \"" + name + "\" is not 1 to 3 characters");
        PipeSize& size = pipe_size(sizes, key, diameter, where);
        for (const Schedule& s : size.schedules)
            if (s.name == name) fail(where, "schedule " + name + " given twice for size " + key);
        if (size.schedules.size() == kPipeSlots)
            fail(where, "more than 20 schedules for size " + key);
        size.schedules.push_back(Schedule{name, wall});
    });
    return sizes;
}

std::vector<Material> read_materials(const std::string& path) {
    std::vector<Material> materials;
    read_table(path, kMaterialHeader, 3, [&](const std::vector<std::string>& f,
                                             const std::string& where) {
        const std::string& code = f[0];
        if (code.empty() || code.size() > kMaterialCodeWidth - 1 ||
            code.find(' ') != std::string::npos)
            fail(where, "material code \"" + code + "\" is not 1 to 3 characters");
        for (const Material& m : materials)
            if (m.code == code) fail(where, "material code " + code + " given twice");
        if (f[1].size() > kMaterialNameWidth - 1)
            fail(where, "material name longer than 60 characters");
        materials.push_back(Material{code, f[1], value_text(f[2], where, "density")});
    });
    return materials;
}

// Type 1: outside diameter, then the schedule names and, slot for slot, their
// wall thicknesses; unused slots stay zero.
Record pipe_record(const PipeSize& size) {
    Record r{kPipeType, size.key, std::vector<uint8_t>(kPipeLength)};
    put_value(r.bytes, kPipeDiameter, size.diameter);
    for (size_t k = 0; k < size.schedules.size(); ++k) {
        put_text(r.bytes, kPipeSchedules + kScheduleWidth * k, kScheduleWidth,
                 size.schedules[k].name);
        put_value(r.bytes, kPipeWalls + kValueWidth * k, size.schedules[k].wall);
    }
    return r;
}

// Type 2: the material's name and its density (lb/cu.inch) as a value text.
Record material_record(const Material& material) {
    Record r{kMaterialType, material.code, std::vector<uint8_t>(kMaterialLength)};
    put_text(r.bytes, kMaterialName, kMaterialNameWidth, material.name);
    put_value(r.bytes, kMaterialDensity, material.density);
    return r;
}

// The index followed by the records in table order.
std::vector<uint8_t> build_library(const std::vector<Record>& records, const std::string& output) {
    if (records.size() > kMaxEntries)
        fail(output, std::to_string(records.size()) + " records, the index holds at most 200");
    std::vector<uint8_t> image(kIndexSize);
    size_t type_count[8] = {};
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        uint8_t* e = image.data() + kIndexEntries + kEntrySize * i;
        put_u16(e, kEntryType, static_cast<size_t>(r.type));
        put_u16(e, kEntrySequence, ++type_count[r.type - 1]);
        std::memcpy(e + kEntryKey, r.key.data(), std::min(r.key.size(), kEntryKeyWidth - 1));
        put_u32(e, kEntryOffset, image.size());
        image.insert(image.end(), r.bytes.begin(), r.bytes.end());
    }
    put_u16(image.data(), kIndexCount, records.size());
    put_u32(image.data(), kIndexEnd, image.size());
    for (size_t t = 0; t < 8; ++t) put_u16(image.data(), kIndexTypeCounts + 2 * t, type_count[t]);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: genlib OUTPUT pipe_dimensions.tsv materials.tsv\n";
        return 1;
    }
    const std::string output = argv[1];
    std::vector<Record> records;
    for (const PipeSize& size : read_pipes(argv[2])) records.push_back(pipe_record(size));
    for (const Material& m : read_materials(argv[3])) records.push_back(material_record(m));
    std::vector<uint8_t> image = build_library(records, output);
    write_image_file("genlib", output, image);
    return 0;
}
