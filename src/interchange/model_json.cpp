#include "interchange/model_json.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/encode.h"
#include "core/message.h"
#include "core/report.h"
#include "db/dbm.h"
#include "db/model.h"
#include "interchange/json_writer.h"
#include "interchange/tnf.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/text_format.h"
#include "values/bytes.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgCantCreate = 15502;
constexpr uint16_t kMsgWriteFailed = 15503;
constexpr int kFormatVersion = 2;

// The unit table entries of the quantities the document names.
struct UnitName {
    const char* quantity;
    int entry;
};
constexpr UnitName kUnitNames[] = {
    {"length", 0}, {"section_length", 1}, {"angle", 3}, {"force", 4},
    {"weight", 5}, {"moment", 6},         {"temperature", 12},
};

// ---- writing ----------------------------------------------------------------------------

std::string trimmed(std::string_view cp437) {
    const size_t end = cp437.find_last_not_of(' ');
    return std::string(cp437.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// A text of the model, in the code page, as a JSON string.
void model_text(JsonWriter& w, std::string_view cp437) { w.text(utf8_from_cp437(cp437)); }

// A text without the blanks that pad its field; null when nothing is left.
void field(JsonWriter& w, std::string_view cp437) {
    const std::string t = trimmed(cp437);
    if (t.empty())
        w.null();
    else
        model_text(w, t);
}

void named_text(JsonWriter& w, std::string_view name, std::string_view cp437) {
    w.key(name);
    field(w, cp437);
}

// A number as JSON writes one: a sign, digits with at most one point among
// or after them, an exponent; no blanks.
bool plain_number(const std::string& t) {
    size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
    size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        const size_t start = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        if (i == start) return false;
    }
    return i == t.size();
}

// How a value's text that is no plain number is read: a length of the
// model's coordinates in feet and inches, a section length, or not at all.
enum class Reading { None, Length, Section };

// A stored value: null when blank, a number when its text is a plain one,
// else its text and the value the program reads from it (null for none).
void value(JsonWriter& w, std::string_view cp437, Reading reading = Reading::None) {
    const size_t first = cp437.find_first_not_of(' ');
    const std::string t = first == std::string_view::npos ? std::string() : trimmed(cp437.substr(first));
    if (t.empty()) {
        w.null();
        return;
    }
    if (plain_number(t)) {
        w.real_exact(c_strtod(t.c_str(), nullptr));
        return;
    }
    w.begin_object();
    w.key("text");
    model_text(w, t);
    w.key("value");
    uint16_t error = 0;
    const double v = reading == Reading::Length    ? chtoft(t.c_str(), error)
                     : reading == Reading::Section ? chtoinch(t.c_str(), error)
                                                   : 0;
    if (reading != Reading::None && error == 0)
        w.real_exact(v);
    else
        w.null();
    w.end_object();
}

void named_value(JsonWriter& w, std::string_view name, std::string_view cp437, Reading reading = Reading::None) {
    w.key(name);
    value(w, cp437, reading);
}

// Values numbered from 1 after a stem: "support_value_1", ...
void numbered(JsonWriter& w, std::string_view stem, int count, const std::function<std::string(int)>& text) {
    for (int i = 0; i < count; ++i) named_value(w, std::string(stem) + std::to_string(i + 1), text(i));
}

// A keyword, or null where there is none.
void keyword(JsonWriter& w, std::string_view name, std::string_view word) {
    w.key(name);
    if (word.empty())
        w.null();
    else
        w.text(word);
}

void xyz(JsonWriter& w, std::string_view name, const std::function<float(int)>& coord) {
    w.key(name);
    w.begin_inline_object();
    for (int axis = 0; axis < 3; ++axis) {
        w.key(std::string(1, static_cast<char>('x' + axis)));
        w.real(coord(axis));
    }
    w.end_object();
}

// ---- the model ----------------------------------------------------------------------------

// The rows of a kind list, each once, however the links are damaged.
std::vector<int> list_rows(int head) {
    std::vector<int> rows;
    std::vector<bool> seen(static_cast<size_t>(rows_allocated()) + 1);
    for (int n = get_i16(model().global, head); n > 0 && n <= rows_allocated() && !seen[n];) {
        seen[n] = true;
        rows.push_back(n);
        const uint8_t* p = db_row(n);
        if (!p) break;
        n = ListedRow(const_cast<uint8_t*>(p)).next();
    }
    return rows;
}

std::string property_name(int n) {
    uint8_t* p = db_row(n);
    return p ? PropertyRow(p).name() : std::string();
}

// A table or detail sub-row's values, named after `stem`; null when the row
// is missing.
void sub_row(JsonWriter& w, int n, std::string_view stem, int count) {
    uint8_t* p = db_row(n);
    if (!p) {
        w.null();
        return;
    }
    const SubRow row(p);
    w.begin_inline_object();
    numbered(w, stem, count, [&](int i) { return row.value(i); });
    w.end_object();
}

void header(JsonWriter& w) {
    const uint8_t* g = model().global;
    w.key("format");
    w.text("ravo-model");
    w.key("version");
    w.integer(kFormatVersion);
    named_text(w, "name", get_text(g, gcr::kBaseName, kBaseNameLength + 1));
    w.key("titles");
    w.begin_array();
    for (int offset : gcr::kTitles) model_text(w, trimmed(get_text(g, offset, gcr::kTitleWidth)));
    w.end_array();
    const int system = get_u16(g, gcr::kUnits);
    keyword(w, "unit_system", system == kUnitsEnglish ? "English" : system == kUnitsMetric ? "Metric"
                                                     : system == kUnitsSI                 ? "SI"
                                                                                          : "");
    w.key("units");
    w.begin_object();
    for (const UnitName& u : kUnitNames) {
        w.key(u.quantity);
        w.text(unit_label(u.entry));
    }
    w.end_object();
    const int code = get_i16(g, gcr::kPipingCode);
    keyword(w, "piping_code", code >= 0 && code <= 8 ? kTnfPipingCodes[code] : "");
    w.key("vertical_axis");
    w.text(get_i16(g, gcr::kVerticalAxis) ? "Z" : "Y");
    w.key("global");
    w.begin_object();
    numbered(w, "global_value_", static_cast<int>(std::size(kTnfGlobalValues)),
             [&](int i) { return get_text(g, kTnfGlobalValues[i], kValueWidth); });
    w.end_object();
}

std::string_view row_kind_name(int kind) {
    switch (kind) {
    case kCommentLine: return "comment";
    case kPointLine: return "point";
    case kBendPointLine: return "bend";
    default: return "unknown";
    }
}

void line_entry(JsonWriter& w, int line) {
    uint8_t* p = db_row(line_row(line));
    w.begin_object();
    w.key("number");
    w.integer(line);
    w.key("kind");
    w.text(p ? row_kind_name(p[0]) : "empty");
    if (!p || (p[0] != kPointLine && p[0] != kBendPointLine)) {
        if (p && p[0] == kCommentLine) {
            w.key("text");
            model_text(w, trimmed(CommentLineRow(p).comment()));
        }
        w.end_object();
        return;
    }
    const LineRow row(p);
    w.key("starts_run");
    w.boolean(row.letter() == 'F' || row.letter() == 'f');
    w.key("commented_out");
    w.boolean(row.is_commented_out());
    named_text(w, "point", row.point_name());
    xyz(w, "coordinates", [&](int axis) { return row.coord(axis); });
    w.key("offsets");
    w.begin_inline_object();
    for (int axis = 0; axis < 3; ++axis)
        named_value(w, std::string(1, static_cast<char>('x' + axis)), row.offset_text(axis), Reading::Length);
    w.end_object();
    const int flags = row.flags();
    const struct {
        const char* name;
        int row;
        int given;
    } properties[] = {
        {"pipe_section", row.pipe_section(), kLineHasPipeSection},
        {"material", row.material(), kLineHasMaterial},
        {"load_set", row.load_set(), kLineHasLoadSet},
    };
    for (const auto& property : properties) named_text(w, property.name, property_name(property.row));
    w.key("given_here");
    w.begin_inline_array();
    for (const auto& property : properties)
        if (flags & property.given) w.text(property.name);
    w.end_array();
    w.end_object();
}

void node(JsonWriter& w, std::string_view name, int n) {
    uint8_t* p = db_row(n);
    if (!p || p[0] != kBendNodeRow) {
        w.key(name);
        w.null();
        return;
    }
    const BendNode b(p);
    xyz(w, name, [&](int axis) { return b.coord(axis); });
}

void bend_entry(JsonWriter& w, int line, const BendPointLineRow& bend) {
    w.begin_object();
    w.key("line");
    w.integer(line);
    named_text(w, "point", bend.point_name());
    w.key("computed");
    w.boolean((bend.flags() & kLineBendComputed) != 0);
    uint8_t* r = db_row(bend.radius_row());
    const bool has_radius = r && r[0] == kBendRadiusRow;
    w.key("bend_radius");
    const std::string typed = has_radius ? tnf_radius_word(BendRadius(r).radius_text()) : std::string();
    if (typed == "Long" || typed == "Short")
        w.text(typed);
    else
        value(w, typed, Reading::Section);
    w.key("radius");
    if (has_radius)
        w.real(BendRadius(r).radius());
    else
        w.null();
    node(w, "near", bend.near_node());
    node(w, "middle", bend.mid_node());
    node(w, "far", bend.far_node());
    if (has_radius) {
        xyz(w, "centre", [&](int axis) { return BendRadius(r).centre(axis); });
    } else {
        w.key("centre");
        w.null();
    }
    w.end_object();
}

void lines_runs_bends(JsonWriter& w) {
    const int count = line_count();
    w.key("lines");
    w.begin_array();
    for (int line = 1; line <= count; ++line) line_entry(w, line);
    w.end_array();
    w.key("runs");
    w.begin_array();
    for (const std::vector<int>& run : listing_runs()) {
        w.begin_inline_array();
        for (int line : run) w.integer(line);
        w.end_array();
    }
    w.end_array();
    w.key("bends");
    w.begin_array();
    for (int line = 1; line <= count; ++line) {
        uint8_t* p = db_row(line_row(line));
        if (p && p[0] == kBendPointLine && is_point_line(line)) bend_entry(w, line, BendPointLineRow(p));
    }
    w.end_array();
}

// ---- properties ----------------------------------------------------------------------

void pipe_sections(JsonWriter& w) {
    w.key("pipe_sections");
    w.begin_array();
    for (int n : list_rows(gcr::kPipeSectionHead)) {
        const PipeSection p(db_row(n));
        w.begin_object();
        named_text(w, "name", p.name());
        named_text(w, "nominal_size", p.nominal_size());
        named_text(w, "schedule", p.schedule());
        named_value(w, "outside_diameter", p.outside_diameter(), Reading::Section);
        named_value(w, "wall_thickness", p.wall_thickness(), Reading::Section);
        for (int i = 0; i < 4; ++i) named_value(w, "pipe_value_" + std::to_string(i + 5), p.value(i));
        w.key("from_library");
        w.boolean((p.flags() & kPipeSectionFromLibrary) != 0);
        w.end_object();
    }
    w.end_array();
}

void materials(JsonWriter& w) {
    w.key("materials");
    w.begin_array();
    for (int n : list_rows(gcr::kMaterialHead)) {
        const Material m(db_row(n));
        w.begin_object();
        named_text(w, "name", m.name());
        named_text(w, "code", m.code());
        numbered(w, "material_value_", 4, [&](int i) { return m.value(i); });
        w.key("properties");
        w.begin_array();
        for (int t = 0; t < 3; ++t) sub_row(w, m.table_row(t), "column_", 8);
        w.end_array();
        w.key("allowable_stresses");
        w.begin_array();
        for (int t = 3; t < 5; ++t) sub_row(w, m.table_row(t), "column_", 8);
        w.end_array();
        w.end_object();
    }
    w.end_array();
}

void load_sets(JsonWriter& w) {
    w.key("load_sets");
    w.begin_array();
    for (int n : list_rows(gcr::kLoadSetHead)) {
        const LoadSet l(db_row(n));
        w.begin_object();
        named_text(w, "name", l.name());
        w.key("cases");
        w.begin_array();
        for (int i = 0; i < 3; ++i) {
            w.begin_inline_object();
            named_value(w, "first_value", l.first(i));
            named_value(w, "second_value", l.second(i));
            w.end_object();
        }
        w.end_array();
        w.end_object();
    }
    w.end_array();
}

// ---- elements ------------------------------------------------------------------------------

std::string_view element_kind(int kind) {
    switch (kind) {
    case kAnchorRow: return "anchor";
    case kSupportRow: return "support";
    case kPipeSupportRow: return "pipe_support";
    case kSifRow: return "sif";
    case kWeightRow: return "weight";
    case kForcesRow: return "forces";
    case kMassRow: return "mass";
    case kCutRow: return "cut";
    case kValveRow: return "valve";
    case kFlangeRow: return "flange";
    case kReducerRow: return "reducer";
    case kBellowRow: return "bellow";
    case kTeeRow: return "tee";
    case kTimeHistoryRow: return "time_history";
    case kFrequencyRow: return "frequency";
    case kSpectrumRow: return "spectrum";
    default: return {};
    }
}

void support_fields(JsonWriter& w, const Support& s) {
    const int type = s.type(), direction = s.direction();
    keyword(w, "type", type >= kRigid && type <= kLimitStop ? kTnfSupportKeywords[type - 1] : "");
    std::string_view word;
    if (type == kOneWay && direction >= 1 && direction <= 6) word = kTnfDirections[direction];
    if (type == kLimitStop && direction >= 1 && direction <= 3) word = std::string_view("XYZ").substr(direction - 1, 1);
    keyword(w, "direction", word);
    numbered(w, "support_value_", 3, [&](int i) { return s.value(i); });
    for (int i = 0; i < 3; ++i)
        named_value(w, std::string("cosine_") + static_cast<char>('x' + i), s.cosine(i));
    w.key("detail");
    sub_row(w, s.detail_row(), "detail_value_", 3);
}

// The bytes the program keeps without reading them, as hexadecimal.
void preserved(JsonWriter& w, const uint8_t* p, int from) {
    std::string hex;
    for (int i = from; i < kRowSize; ++i) append_format(hex, "%02x", p[i]);
    w.key("preserved");
    w.text(hex);
}

void kind_fields(JsonWriter& w, uint8_t* p) {
    switch (p[0]) {
    case kAnchorRow: {
        const Anchor a(p);
        numbered(w, "anchor_value_", 6, [&](int i) { return a.value(i); });
        w.key("tables");
        w.begin_array();
        for (int t = 0; t < 3; ++t) sub_row(w, a.table_row(t), "value_", 6);
        w.end_array();
        w.key("free_y");
        w.boolean((a.flags() & kAnchorFreeY) != 0);
        break;
    }
    case kSupportRow: support_fields(w, Support(p)); break;
    case kSifRow: numbered(w, "sif_value_", 3, [&](int i) { return Sif(p).value(i); }); break;
    case kWeightRow: named_value(w, "weight", Weight(p).weight()); break;
    case kForcesRow: numbered(w, "force_value_", 6, [&](int i) { return Forces(p).value(i); }); break;
    case kMassRow: named_value(w, "mass", Mass(p).mass()); break;
    case kCutRow: named_value(w, "cut", Cut(p).cut()); break;
    case kValveRow: {
        const Valve v(p);
        numbered(w, "valve_value_", 3, [&](int i) { return i == 0 ? v.short_value() : v.value(i - 1); });
        break;
    }
    case kFlangeRow: {
        const Flange f(p);
        keyword(w, "type", f.type() >= 0 && f.type() <= 5 ? kTnfFlangeTypes[f.type()] : "");
        numbered(w, "flange_value_", 4, [&](int i) { return i == 0 ? f.short_value() : f.value(i - 1); });
        break;
    }
    case kReducerRow: named_value(w, "reducer_value", Reducer(p).value()); break;
    case kBellowRow: {
        const Bellow b(p);
        numbered(w, "bellow_value_", 3, [&](int i) { return b.value(i); });
        w.key("detail");
        sub_row(w, b.detail_row(), "detail_value_", 6);
        break;
    }
    case kTeeRow: {
        const Tee t(p);
        keyword(w, "type", t.type() >= 1 && t.type() <= 6 ? kTnfTeeTypes[t.type()] : kTnfTeeTypes[0]);
        numbered(w, "tee_value_", 2, [&](int i) { return t.value(i); });
        break;
    }
    default: preserved(w, p, 17); break;
    }
}

void element_entry(JsonWriter& w, int n, int line, int slot, bool on_bend) {
    uint8_t* p = db_row(n);
    if (!p || element_kind(p[0]).empty()) return;
    const AttachedRow row(p);
    w.begin_object();
    w.key("kind");
    w.text(element_kind(p[0]));
    w.key("line");
    w.integer(line);
    w.key("slot");
    w.integer(slot + 1);
    named_text(w, "point", LineRow(db_row(line_row(line))).point_name());
    std::string_view position;
    if (on_bend) {
        const int code = position_field(row.bend_position().c_str());
        position = kTnfPositions[code == 1 ? 0 : code == 2 ? 1 : 2];
    }
    keyword(w, "position", position);
    kind_fields(w, p);
    w.end_object();
}

void elements(JsonWriter& w) {
    w.key("elements");
    w.begin_array();
    for (int line = 1; line <= line_count(); ++line) {
        uint8_t* p = db_row(line_row(line));
        if (!p || (p[0] != kPointLine && p[0] != kBendPointLine)) continue;
        const LineRow row(p);
        for (int slot = 0; slot < 3; ++slot)
            if (row.attached(slot) != 0) element_entry(w, row.attached(slot), line, slot, p[0] == kBendPointLine);
    }
    w.end_array();
}

}  // namespace

std::string model_json() {
    JsonWriter w(JsonWriter::Layout::Indented);
    w.begin_object();
    header(w);
    lines_runs_bends(w);
    pipe_sections(w);
    materials(w);
    load_sets(w);
    elements(w);
    w.end_object();
    return w.document() + "\n";
}

bool write_model_json(const std::string& path) {
    const std::string document = model_json();
    const WriteResult result = dos_write_beside(path, [&](FILE* f) {
        return std::fwrite(document.data(), 1, document.size(), f) == document.size();
    });
    if (result == WriteResult::Written) return true;
    err_box("%s", write_failure_text(result == WriteResult::NotCreated ? kMsgCantCreate : kMsgWriteFailed, path).c_str());
    return false;
}

}  // namespace ravo
