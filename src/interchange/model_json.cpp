#include "interchange/model_json.h"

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
#include "values/bytes.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgCantCreate = 15502;
constexpr uint16_t kMsgWriteFailed = 15503;
constexpr int kFormatVersion = 1;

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

// An array on one line for as long as it lives.
class InlineArray {
public:
    explicit InlineArray(JsonWriter& w) : w_(w) { w.begin_inline_array(); }
    ~InlineArray() { w_.end_array(); }
    InlineArray(const InlineArray&) = delete;
    InlineArray& operator=(const InlineArray&) = delete;

private:
    JsonWriter& w_;
};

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

void values(JsonWriter& w, std::string_view name, int count, const std::function<std::string(int)>& value) {
    w.key(name);
    InlineArray a(w);
    for (int i = 0; i < count; ++i) field(w, value(i));
}

// The texts of a table or detail sub-row; null when the row is missing.
void sub_row(JsonWriter& w, int n, int count) {
    uint8_t* p = db_row(n);
    if (!p) {
        w.null();
        return;
    }
    InlineArray a(w);
    const SubRow row(p);
    for (int i = 0; i < count; ++i) field(w, row.value(i));
}

void header(JsonWriter& w) {
    const uint8_t* g = model().global;
    w.key("format");
    w.text("ravo model");
    w.key("format_version");
    w.integer(kFormatVersion);
    w.key("name");
    field(w, get_text(g, gcr::kBaseName, kBaseNameLength + 1));
    w.key("titles");
    w.begin_array();
    for (int offset : gcr::kTitles) model_text(w, trimmed(get_text(g, offset, gcr::kTitleWidth)));
    w.end_array();
    const int units = get_u16(g, gcr::kUnits);
    w.key("units");
    w.begin_object();
    w.key("code");
    w.integer(units);
    w.key("system");
    if (units == kUnitsEnglish)
        w.text("English");
    else if (units == kUnitsMetric)
        w.text("Metric");
    else if (units == kUnitsSI)
        w.text("SI");
    else
        w.null();
    w.end_object();
    const int code = get_i16(g, gcr::kPipingCode);
    w.key("piping_code");
    w.begin_object();
    w.key("code");
    w.integer(code);
    w.key("name");
    field(w, code >= 0 && code <= 8 ? kTnfPipingCodes[code] : "");
    w.end_object();
    w.key("vertical_axis");
    w.text(get_i16(g, gcr::kVerticalAxis) ? "Z" : "Y");
    values(w, "analysis_values", static_cast<int>(std::size(kTnfGlobalValues)),
           [&](int i) { return get_text(g, kTnfGlobalValues[i], kValueWidth); });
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
    w.key("letter");
    field(w, std::string(1, row.letter()));
    w.key("commented_out");
    w.boolean(row.is_commented_out());
    w.key("point");
    field(w, row.point_name());
    w.key("coordinates");
    {
        InlineArray a(w);
        for (int axis = 0; axis < 3; ++axis) w.real(row.coord(axis));
    }
    values(w, "offsets", 3, [&](int axis) { return row.offset_text(axis); });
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
    for (const auto& property : properties) {
        w.key(property.name);
        field(w, property_name(property.row));
    }
    w.key("given_here");
    {
        InlineArray a(w);
        for (const auto& property : properties)
            if (flags & property.given) w.text(property.name);
    }
    w.key("elements");
    {
        InlineArray a(w);
        for (int slot = 0; slot < 3; ++slot)
            if (row.attached(slot) != 0) w.integer(row.attached(slot));
    }
    w.end_object();
}

void node(JsonWriter& w, std::string_view name, int n) {
    w.key(name);
    uint8_t* p = db_row(n);
    if (!p || p[0] != kBendNodeRow) {
        w.null();
        return;
    }
    const BendNode b(p);
    InlineArray a(w);
    for (int axis = 0; axis < 3; ++axis) w.real(b.coord(axis));
}

void bend_entry(JsonWriter& w, int line, const BendPointLineRow& bend) {
    w.begin_object();
    w.key("line");
    w.integer(line);
    w.key("point");
    field(w, bend.point_name());
    w.key("computed");
    w.boolean((bend.flags() & kLineBendComputed) != 0);
    uint8_t* r = db_row(bend.radius_row());
    const bool has_radius = r && r[0] == kBendRadiusRow;
    w.key("radius_text");
    if (has_radius)
        field(w, BendRadius(r).radius_text());
    else
        w.null();
    w.key("radius");
    if (has_radius)
        w.real(BendRadius(r).radius());
    else
        w.null();
    node(w, "near", bend.near_node());
    node(w, "middle", bend.mid_node());
    node(w, "far", bend.far_node());
    w.key("centre");
    if (has_radius) {
        InlineArray a(w);
        for (int axis = 0; axis < 3; ++axis) w.real(BendRadius(r).centre(axis));
    } else {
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
        InlineArray a(w);
        for (int line : run) w.integer(line);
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
        w.key("name");
        field(w, p.name());
        w.key("nominal_size");
        field(w, p.nominal_size());
        w.key("schedule");
        field(w, p.schedule());
        w.key("outside_diameter");
        field(w, p.outside_diameter());
        w.key("wall_thickness");
        field(w, p.wall_thickness());
        values(w, "values", 4, [&](int i) { return p.value(i); });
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
        w.key("name");
        field(w, m.name());
        w.key("code");
        field(w, m.code());
        values(w, "values", 4, [&](int i) { return m.value(i); });
        w.key("properties");
        w.begin_array();
        for (int t = 0; t < 3; ++t) sub_row(w, m.table_row(t), 8);
        w.end_array();
        w.key("allowable_stresses");
        w.begin_array();
        for (int t = 3; t < 5; ++t) sub_row(w, m.table_row(t), 8);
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
        w.key("name");
        field(w, l.name());
        w.key("cases");
        w.begin_array();
        for (int i = 0; i < 3; ++i) {
            InlineArray a(w);
            field(w, l.first(i));
            field(w, l.second(i));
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
    const int type = s.type();
    w.key("type");
    w.integer(type);
    w.key("type_name");
    if (type >= kRigid && type <= kLimitStop)
        w.text(kTnfSupportKeywords[type - 1]);
    else
        w.null();
    w.key("direction");
    w.integer(s.direction());
    values(w, "values", 3, [&](int i) { return s.value(i); });
    values(w, "cosines", 3, [&](int i) { return s.cosine(i); });
    w.key("detail");
    sub_row(w, s.detail_row(), 3);
}

// The bytes the program keeps without reading them, as hexadecimal.
void preserved(JsonWriter& w, const uint8_t* p, int from) {
    std::string hex;
    char two[3];
    for (int i = from; i < kRowSize; ++i) {
        std::snprintf(two, sizeof two, "%02x", p[i]);
        hex += two;
    }
    w.key("preserved");
    w.text(hex);
}

void kind_fields(JsonWriter& w, uint8_t* p) {
    switch (p[0]) {
    case kAnchorRow: {
        const Anchor a(p);
        values(w, "values", 6, [&](int i) { return a.value(i); });
        w.key("tables");
        w.begin_array();
        for (int t = 0; t < 3; ++t) sub_row(w, a.table_row(t), 6);
        w.end_array();
        w.key("free_y");
        w.boolean((a.flags() & kAnchorFreeY) != 0);
        break;
    }
    case kSupportRow: support_fields(w, Support(p)); break;
    case kSifRow: values(w, "values", 3, [&](int i) { return Sif(p).value(i); }); break;
    case kWeightRow:
        w.key("weight");
        field(w, Weight(p).weight());
        break;
    case kForcesRow: values(w, "values", 6, [&](int i) { return Forces(p).value(i); }); break;
    case kMassRow:
        w.key("mass");
        field(w, Mass(p).mass());
        break;
    case kCutRow:
        w.key("cut");
        field(w, Cut(p).cut());
        break;
    case kValveRow: {
        const Valve v(p);
        values(w, "values", 3, [&](int i) { return i == 0 ? v.short_value() : v.value(i - 1); });
        break;
    }
    case kFlangeRow: {
        const Flange f(p);
        w.key("type");
        w.integer(f.type());
        w.key("type_name");
        field(w, f.type() >= 0 && f.type() <= 5 ? kTnfFlangeTypes[f.type()] : "");
        values(w, "values", 4, [&](int i) { return i == 0 ? f.short_value() : f.value(i - 1); });
        break;
    }
    case kReducerRow:
        w.key("value");
        field(w, Reducer(p).value());
        break;
    case kBellowRow: {
        const Bellow b(p);
        values(w, "values", 3, [&](int i) { return b.value(i); });
        w.key("detail");
        sub_row(w, b.detail_row(), 6);
        break;
    }
    case kTeeRow: {
        const Tee t(p);
        w.key("type");
        w.integer(t.type());
        w.key("type_name");
        w.text(t.type() >= 1 && t.type() <= 6 ? kTnfTeeTypes[t.type()] : kTnfTeeTypes[0]);
        values(w, "values", 2, [&](int i) { return t.value(i); });
        break;
    }
    default: preserved(w, p, 17); break;
    }
}

void element_entry(JsonWriter& w, int n, int line, bool on_bend) {
    uint8_t* p = db_row(n);
    if (!p || element_kind(p[0]).empty()) return;
    const AttachedRow row(p);
    w.begin_object();
    w.key("row");
    w.integer(n);
    w.key("kind");
    w.text(element_kind(p[0]));
    w.key("line");
    w.integer(line);
    w.key("point");
    field(w, LineRow(db_row(line_row(line))).point_name());
    w.key("position");
    if (on_bend) {
        const int code = position_field(row.bend_position().c_str());
        w.text(kTnfPositions[code == 1 ? 0 : code == 2 ? 1 : 2]);
    } else {
        w.null();
    }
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
            if (row.attached(slot) != 0) element_entry(w, row.attached(slot), line, p[0] == kBendPointLine);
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
