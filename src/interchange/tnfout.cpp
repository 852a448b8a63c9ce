#include "interchange/tnfout.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "values/bytes.h"
#include "db/dbm.h"
#include "db/model.h"
#include "interchange/tnf.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/text_format.h"
#include "core/debug.h"
#include "core/program.h"
#include "tui/fkey.h"
#include "core/message.h"
#include "core/report.h"
#include "core/encode.h"

namespace ravo {

namespace {

constexpr uint16_t kMsgExporting = 15100;
constexpr uint16_t kMsgCantCreate = 15101;
constexpr uint16_t kMsgWriteFailed = 15102;

// The eight global values of the GLOBAL record, in the order they are written.

using Fields = std::vector<std::string>;

struct Output {
    FILE* file;
    bool sequence;  // line keywords carry their line number
};

void put(Output& out, const std::string& keyword, const Fields& fields) {
    std::string record = tnf_format(keyword, fields);
    record += "\r\n";
    std::fwrite(record.data(), 1, record.size(), out.file);
}

// The keyword of a line record, numbered under the "sequence" switch.
std::string line_keyword(const Output& out, const char* keyword, int line) {
    if (!out.sequence) return keyword;
    return format_text("%03d%s", line % 1000, keyword);
}

// The texts of a sub-row (table or detail row), blank when it is missing.
std::string sub_value(int n, int i) {
    uint8_t* p = db_row(n);
    return p ? SubRow(p).value(i) : std::string();
}

std::string property_name(int n) {
    uint8_t* p = db_row(n);
    return p ? PropertyRow(p).name() : std::string();
}

// ---- header --------------------------------------------------------------

void write_header(Output& out) {
    const uint8_t* g = model().global;
    for (int offset : gcr::kTitles) put(out, "TITLE", {get_text(g, offset, gcr::kTitleWidth)});
    put(out, "UNIT", {get_u16(g, gcr::kUnits) == kUnitsEnglish ? "English" : "SI"});
    int code = get_i16(g, gcr::kPipingCode);
    Fields global = {code >= 0 && code <= 8 ? std::string(kTnfPipingCodes[code]) : std::string()};
    for (int offset : kTnfGlobalValues) global.push_back(get_text(g, offset, kValueWidth));
    put(out, "GLOBAL", global);
}

// ---- property records ----------------------------------------------------

void write_pipe(Output& out, PipeSection p) {
    Fields f = {p.name(), p.nominal_size(), p.schedule(), p.outside_diameter(),
                p.wall_thickness()};
    for (int i = 0; i < 4; ++i) f.push_back(p.value(i));
    put(out, "PIPE", f);
}

// Table rows 0 to 2 of a material hold its properties, 3 and 4 its
// allowable stresses; both records list them column by column.
void add_columns(Fields& f, const Material& m, int first_table, int tables) {
    for (int column = 0; column < 8; ++column)
        for (int t = first_table; t < first_table + tables; ++t)
            f.push_back(sub_value(m.table_row(t), column));
}

void write_material(Output& out, Material m) {
    if (tnf_trim(m.code()).empty()) {
        Fields f = {m.name(), std::string(kTnfNonStandard), m.value(0), m.value(1)};
        add_columns(f, m, 0, 3);
        put(out, "MATERIAL", f);
    } else {
        put(out, "MATERIAL", {m.name(), m.code()});
    }
    Fields allowable = {m.name()};
    add_columns(allowable, m, 3, 2);
    put(out, "ALLOWABLE", allowable);
}

void write_load(Output& out, LoadSet l) {
    Fields f = {l.name()};
    for (int i = 0; i < 3; ++i) {
        f.push_back(l.first(i));
        f.push_back(l.second(i));
    }
    put(out, "LOAD", f);
}

// Writes a property row's record the first time a line gives it.
template <typename View>
void write_once(Output& out, int n, void (*write)(Output&, View)) {
    uint8_t* p = db_row(n);
    if (!p) return;
    View view(p);
    if (view.flags() & kWrittenMark) return;
    view.set_flags(view.flags() | kWrittenMark);
    write(out, view);
}

// ---- element records -----------------------------------------------------

// Near, Mid or Far on a bend point line; blank on a straight line.
std::string position_text(const AttachedRow& row, bool on_bend) {
    if (!on_bend) return {};
    int code = position_field(row.bend_position().c_str());
    return std::string(kTnfPositions[code == 1 ? 0 : code == 2 ? 1 : 2]);
}

void write_anchor(Output& out, Anchor a, const Fields& head) {
    Fields f = head;
    for (int i = 0; i < 6; ++i) f.push_back(a.value(i));
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 6; ++i) f.push_back(sub_value(a.table_row(t), i));
    f.push_back((a.flags() & kAnchorFreeY) ? std::string(kTnfFreeY) : std::string());
    put(out, "ANCHOR", f);
}

void add_cosines(Fields& f, const Support& s) {
    for (int i = 0; i < 3; ++i) f.push_back(s.cosine(i));
}

void write_support(Output& out, Support s, const Fields& head) {
    const int type = s.type();
    if (type < kRigid || type > kLimitStop) return;
    Fields f = head;
    switch (type) {
        case kRigid: f.push_back(s.value(2)); break;
        case kSpring: f.insert(f.end(), {s.value(0), s.value(1)}); break;
        case kConstant: f.push_back(s.value(1)); break;
        case kSnubber:
        case kRotation:
            f.push_back(s.value(0));
            add_cosines(f, s);
            break;
        case kInclined:
            f.insert(f.end(), {s.value(0), s.value(1), s.value(2)});
            add_cosines(f, s);
            break;
        case kOneWay: {
            int d = s.direction();
            f.push_back(d >= 0 && d <= 6 ? std::string(kTnfDirections[d]) : std::string());
            f.push_back(sub_value(s.detail_row(), 0));
            break;
        }
        case kLimitStop: {
            f.push_back(s.value(0));
            for (int i : {1, 2, 0}) f.push_back(sub_value(s.detail_row(), i));
            int d = s.direction();
            if (d == 4)
                add_cosines(f, s);
            else
                f.push_back(d >= 1 && d <= 3 ? std::string(kTnfAxes[d - 1]) : std::string());
            break;
        }
        default: break;  // hanger, guide, line stop: position only
    }
    put(out, std::string(kTnfSupportKeywords[type - 1]), f);
}

void write_tee(Output& out, Tee t, const std::string& name) {
    const int type = t.type();
    if (type == kTeeOther) {
        put(out, "TEE", {name, std::string(kTnfTeeTypes[0]), t.value(0), t.value(1)});
        return;
    }
    // Types without a word of their own are written like type 0.
    std::string word(type >= 0 && type <= 6 ? kTnfTeeTypes[type] : kTnfTeeTypes[0]);
    Fields f = {name, word};
    if (type == kTeeReinforced) f.push_back(t.value(0));
    if (type == kTeeExtruded) f.push_back(t.value(1));
    put(out, "TEE", f);
}

void write_bellow(Output& out, Bellow b, const std::string& name) {
    Fields f = {name, b.value(0), b.value(2)};
    for (int i : kTnfBellowDetailOrder) f.push_back(sub_value(b.detail_row(), i));
    put(out, "BELLOW", f);
}

void write_element(Output& out, int n, bool on_bend, const std::string& name) {
    uint8_t* p = db_row(n);
    if (!p) return;
    const AttachedRow row(p);
    const Fields head = {name, position_text(row, on_bend)};
    switch (row.kind()) {
        case kAnchorRow: write_anchor(out, Anchor(p), head); break;
        case kSupportRow: write_support(out, Support(p), head); break;
        case kSifRow: {
            Sif s(p);
            put(out, "SIF", {name, s.value(0), s.value(1), s.value(2)});
            break;
        }
        case kWeightRow: put(out, "WEIGHT", {name, head[1], Weight(p).weight()}); break;
        case kForcesRow: {
            Fields f = head;
            for (int i = 0; i < 6; ++i) f.push_back(Forces(p).value(i));
            put(out, "FORCE", f);
            break;
        }
        case kMassRow: put(out, "MASS", {name, head[1], Mass(p).mass()}); break;
        case kCutRow: put(out, "CUT", {name, Cut(p).cut()}); break;
        case kValveRow: {
            Valve v(p);
            put(out, "VALVE", {name, v.short_value(), v.value(0), v.value(1)});
            break;
        }
        case kFlangeRow: {
            Flange fl(p);
            int type = fl.type();
            std::string word(type >= 0 && type <= 5 ? kTnfFlangeTypes[type] : "");
            put(out, "FLANGE", {name, head[1], word, fl.short_value(), fl.value(0), fl.value(2)});
            break;
        }
        case kReducerRow: put(out, "REDUCER", {name, Reducer(p).value()}); break;
        case kBellowRow: write_bellow(out, Bellow(p), name); break;
        case kTeeRow: write_tee(out, Tee(p), name); break;
        case kPipeSupportRow:
        case kTimeHistoryRow:
        case kFrequencyRow:
        case kSpectrumRow: break;  // not carried by the neutral file
        default: internal_error("tnfout", 310); break;
    }
}

// ---- line records --------------------------------------------------------

std::string radius_text(const LineRow& line) {
    if (line.kind() != kBendPointLine) return {};
    uint8_t* p = db_row(BendPointLineRow(line.bytes()).radius_row());
    if (!p) return {};
    return tnf_radius_word(BendRadius(p).radius_text());
}

// Point name, coordinates, optionally the radius, then the three property
// names, each only where the line gives it.
Fields point_fields(const LineRow& line, bool with_radius) {
    Fields f = {line.point_name()};
    for (int axis = 0; axis < 3; ++axis) f.push_back(line.offset_text(axis));
    if (with_radius) f.push_back(radius_text(line));
    const int flags = line.flags();
    f.push_back(flags & kLineHasPipeSection ? property_name(line.pipe_section()) : "");
    f.push_back(flags & kLineHasMaterial ? property_name(line.material()) : "");
    f.push_back(flags & kLineHasLoadSet ? property_name(line.load_set()) : "");
    return f;
}

void write_properties(Output& out, const LineRow& line) {
    const int flags = line.flags();
    if (flags & kLineHasPipeSection) write_once<PipeSection>(out, line.pipe_section(), write_pipe);
    if (flags & kLineHasMaterial) write_once<Material>(out, line.material(), write_material);
    if (flags & kLineHasLoadSet) write_once<LoadSet>(out, line.load_set(), write_load);
}

void write_line(Output& out, int line) {
    uint8_t* p = db_row(line_row(line));
    if (!p) return;
    if (p[0] == kCommentLine) {
        put(out, "COMMENT", {CommentLineRow(p).comment()});
        return;
    }
    if (p[0] != kPointLine && p[0] != kBendPointLine) {
        internal_error("tnfout", 280);
        return;
    }
    const LineRow row(p);
    if (row.is_commented_out()) {
        put(out, line_keyword(out, "COMMENT", line), point_fields(row, false));
        return;
    }
    if (row.is_from())
        put(out, line_keyword(out, "FROM", line), point_fields(row, false));
    else
        put(out, line_keyword(out, "TO", line), point_fields(row, true));
    write_properties(out, row);
    const std::string name = row.point_name();
    for (int slot = 0; slot < 3; ++slot)
        if (row.attached(slot) != 0)
            write_element(out, row.attached(slot), row.kind() == kBendPointLine, name);
}

}  // namespace

// The file takes the base name in UTF-8, as Linux names files.
void tnf_export() {
    tnf_export_file(utf8_from_cp437(tnf_trim(get_text(model().global, gcr::kBaseName, 9))) + ".tnf");
}

void tnf_export_file(const std::string& path) {
    const std::string name = tnf_trim(get_text(model().global, gcr::kBaseName, 9));
    const WriteResult result = dos_write_beside(path, [&](FILE* file) {
        status_line("%s%s.TNF", msg_text(kMsgExporting), name.c_str());
        Output out{file, debug_on("sequence")};
        write_header(out);
        clear_marks();
        const int count = line_count();
        for (int line = 1; line <= count; ++line) write_line(out, line);
        return std::ferror(file) == 0;
    });
    if (result == WriteResult::NotCreated) {
        err_box("%s", write_failure_text(kMsgCantCreate, path).c_str());
        return;
    }
    if (result != WriteResult::Written) err_box("%s", write_failure_text(kMsgWriteFailed, path).c_str());
    wait_seconds(2);
}

}  // namespace ravo
