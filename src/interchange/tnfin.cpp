#include "interchange/tnfin.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "values/bytes.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/libutil.h"
#include "db/model.h"
#include "graphics/plot.h"
#include "interchange/interchange.h"
#include "engine/bends.h"
#include "interchange/tnf.h"
#include "engine/lines.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "core/alloc.h"
#include "core/settings.h"
#include "core/debug.h"
#include "core/program.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "core/message.h"
#include "core/report.h"
#include "tui/paint.h"
#include "core/compare.h"
#include "core/encode.h"
#include "core/problems.h"

namespace ravo {

namespace {

constexpr uint16_t kMsgCantOpen = 15000;
constexpr uint16_t kMsgReading = 15001;
constexpr uint16_t kMsgNoPipe = 15002;
constexpr uint16_t kMsgNoMaterial = 15003;
constexpr uint16_t kMsgNoLoad = 15004;
constexpr uint16_t kMsgSlotsFull = 15005;
constexpr uint16_t kMsgNoPoint = 15006;
constexpr uint16_t kMsgUnknown = 15007;
constexpr uint16_t kMsgListingFull = 15008;
constexpr uint16_t kMsgModelFull = 15009;
constexpr uint16_t kMsgLineCut = 15010;
constexpr uint16_t kMsgBadRadius = 15011;
constexpr uint16_t kMsgBendNamedAgain = 15012;

constexpr int kLineBufferSize = 256;

// Field widths of the records as read.
constexpr int kPointWidth = 5;
constexpr int kPositionWidth = 4;
constexpr int kPropertyWidth = 3;
constexpr int kValue = 8;
constexpr int kWordWidth = 12;  // unit word and piping code
constexpr int kShortWidth = 4;  // valve and flange value 1, material's second token
constexpr int kDirectionWidth = 2;
constexpr int kFlangeTypeWidth = 7;
constexpr int kTeeTypeWidth = 12;
constexpr int kScheduleWidth = 3;

// The nominal size of a pipe section is stored without trailing blanks.

// Rows a line record may take: the line row and, for a bend, its two nodes
// and its radius row.
constexpr int kRowsPerLine = 4;
constexpr int kRowsPerMaterial = 6;  // the material row and five table rows

// Lines above the bottom of the listing that the current line is kept from
// while elements are attached.
constexpr int kScrollMargin = 6;

constexpr int kTitleFieldWidth = 41;

struct Import {
    explicit Import(const std::string& name) : path(name), problems(name) {}
    Import(const Import&) = delete;
    Import& operator=(const Import&) = delete;
    // Also when the import is left early (Ctrl-C ends the program from
    // inside the reading loop).
    ~Import() {
        if (file) std::fclose(file);
    }

    std::string path;
    FileProblems problems;  // the boxes about the file's records
    FILE* file = nullptr;
    TracedArray<char> buffer;  // the line being read
    int pass = 0;
    int line_number = 0;  // in the current pass
    int titles = 0;
    bool listing_full = false;
    bool model_full = false;
};

using Fields = std::vector<TnfField>;

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

Fields fields_of(std::initializer_list<int> widths) {
    Fields f;
    for (int w : widths) f.push_back(tnf_field(w));
    return f;
}

// Rows the model can still hand out: those of blocks not yet allocated and
// those on the free list.
int rows_left() {
    int left = kMaxRows - rows_allocated();
    int n = get_i16(model().global, gcr::kFreeHead);
    for (int steps = 0; n > 0 && steps < kMaxRows; ++steps) {
        uint8_t* p = db_ptr(n);
        if (!p) break;
        ++left;
        n = FreeRowView(p).next_free();
    }
    return left;
}

// False, after one error for the whole import, when fewer rows are left
// than a record may need: the rest of the file is not read.
bool rows_available(Import& im, int needed) {
    if (im.model_full) return false;
    if (rows_left() >= needed) return true;
    im.model_full = true;
    im.problems.error("%s %d", msg_text(kMsgModelFull), im.line_number);
    return false;
}

// A new table or detail sub-row with `count` blank texts.
int new_sub_row(int kind, int count) {
    int n = db_next();
    if (n == 0) return 0;
    SubRow row(db_ptr(n));
    row.set_kind(kind);
    for (int i = 0; i < count; ++i) row.set_value(i, "");
    return n;
}

void set_sub_value(int n, int i, const std::string& text) {
    if (uint8_t* p = n > 0 ? db_ptr(n) : nullptr) SubRow(p).set_value(i, text);
}

std::string sub_value(int n, int i) {
    uint8_t* p = n > 0 ? db_ptr(n) : nullptr;
    return p ? SubRow(p).value(i) : std::string();
}

// ---- pass 1: header and property records ---------------------------------

void read_title(Import& im, std::string_view line) {
    // A model has six title lines; further TITLE records are passed over.
    if (im.titles >= 6) return;
    put_text_padded(model().global, gcr::kTitles[im.titles++], kTitleFieldWidth,
                    tnf_title_text(line).substr(0, kTnfTitleWidth));
}

void read_unit(std::string_view line) {
    Fields f = fields_of({kWordWidth});
    tnf_split(line, f);
    select_units(kUnitsEnglish, kUnitsEnglish);
    if (!equal_nocase(tnf_trim(f[0].text), "SI")) return;
    put_i16(model().global, gcr::kUnits, kUnitsSI);
    put_i16(model().global, gcr::kUnits2, kUnitsSI);
    select_units(kUnitsSI, kUnitsSI);
}

void read_global(std::string_view line) {
    uint8_t* g = model().global;
    Fields f = fields_of({kWordWidth});
    for (int offset : kTnfGlobalValues) f.push_back(tnf_field(kValue, get_text(g, offset, kValueWidth)));
    tnf_split(line, f);
    for (size_t i = 0; i < std::size(kTnfGlobalValues); ++i)
        put_text_padded(g, kTnfGlobalValues[i], kValueWidth, f[i + 1].text);
    const std::string code = tnf_trim(f[0].text);
    for (int c = 0; c < static_cast<int>(std::size(kTnfPipingCodes)); ++c) {
        if (equal_nocase(code, kTnfPipingCodes[c])) {
            put_i16(g, gcr::kPipingCode, c);
            return;
        }
    }
}

// The name of a property record; blank ends the record.
std::string property_name(std::string_view line) {
    Fields f = fields_of({kPropertyWidth});
    tnf_split(line, f);
    return f[0].text;
}

void read_pipe(Import& im, std::string_view line) {
    const std::string name = property_name(line);
    if (blank(name)) return;
    int n = find_named(gcr::kPipeSectionHead, name.c_str());
    const bool created = n == 0;
    if (created) {
        if (!rows_available(im, 1) || (n = db_next()) == 0) return;
        PipeSection p(db_ptr(n));
        p.set_kind(kPipeSectionRow);
        p.set_flags(kPipeSectionFromLibrary);
        p.set_prev(0);
        p.set_next(0);
        p.set_name(name);
        p.set_nominal_size("");
        p.set_schedule("");
        p.set_outside_diameter("");
        p.set_wall_thickness("");
        for (int i = 0; i < 4; ++i) p.set_value(i, "");
    }
    PipeSection p(db_ptr(n));
    Fields f = {tnf_field(kPropertyWidth, name),
                tnf_field(kValue, p.nominal_size()),
                tnf_field(kScheduleWidth, p.schedule()),
                tnf_field(kValue, p.outside_diameter()),
                tnf_field(kValue, p.wall_thickness())};
    for (int i = 0; i < 4; ++i) f.push_back(tnf_field(kValue, p.value(i)));
    tnf_split(line, f);
    p.set_nominal_size_over_blanks(tnf_trim(f[1].text));
    p.set_schedule(f[2].text);
    p.set_outside_diameter(f[3].text);
    p.set_wall_thickness(f[4].text);
    for (int i = 0; i < 4; ++i) p.set_value(i, f[5 + i].text);
    // A schedule takes the diameter and wall from the library; without one
    // the section is the user's own.
    lib_pipe_section(p);
    if (created) add_named(gcr::kPipeSectionHead, n);
}

int new_material(Import& im, const std::string& name) {
    if (!rows_available(im, kRowsPerMaterial)) return 0;
    int n = db_next();
    if (n == 0) return 0;
    Material m(db_ptr(n));
    m.set_kind(kMaterialRow);
    m.set_name(name);
    m.set_code("");
    for (int i = 0; i < 4; ++i) m.set_value(i, "");
    m.set_spare_word(0);
    for (int t = 0; t < 5; ++t) m.set_table_row(t, new_sub_row(kTableRow, 8));
    add_named(gcr::kMaterialHead, n);
    return n;
}

// Texts of `tables` table rows from `first`, column by column.
void columns_into(Fields& f, const Material& m, int first, int tables) {
    for (int column = 0; column < 8; ++column)
        for (int t = first; t < first + tables; ++t)
            f.push_back(tnf_field(kValue, sub_value(m.table_row(t), column)));
}

void columns_from(const Fields& f, size_t at, const Material& m, int first, int tables) {
    for (int column = 0; column < 8; ++column)
        for (int t = first; t < first + tables; ++t) set_sub_value(m.table_row(t), column, f[at++].text);
}

void read_material(Import& im, std::string_view line, bool allowable) {
    Fields head = fields_of({kPropertyWidth, kShortWidth});
    tnf_split(line, head);
    const std::string name = head[0].text;
    if (blank(name)) return;
    int n = find_named(gcr::kMaterialHead, name.c_str());
    if (n == 0 && (n = new_material(im, name)) == 0) return;
    Material m(db_ptr(n));
    Fields f = {tnf_field(kPropertyWidth, name)};
    if (allowable) {
        columns_into(f, m, 3, 2);
        tnf_split(line, f);
        columns_from(f, 1, m, 3, 2);
    } else if (!equal_nocase(tnf_trim(head[1].text), kTnfNonStandard)) {
        f.push_back(tnf_field(kScheduleWidth, m.code()));
        tnf_split(line, f);
        m.set_code(f[1].text);
    } else {
        f.push_back(tnf_field(kShortWidth));
        f.push_back(tnf_field(kValue, m.value(0)));
        f.push_back(tnf_field(kValue, m.value(1)));
        columns_into(f, m, 0, 3);
        tnf_split(line, f);
        m.set_value(0, f[2].text);
        m.set_value(1, f[3].text);
        columns_from(f, 4, m, 0, 3);
    }
}

void read_load(Import& im, std::string_view line) {
    const std::string name = property_name(line);
    if (blank(name)) return;
    int n = find_named(gcr::kLoadSetHead, name.c_str());
    if (n == 0) {
        if (!rows_available(im, 1) || (n = db_next()) == 0) return;
        LoadSet l(db_ptr(n));
        l.set_kind(kLoadSetRow);
        l.set_name(name);
        for (int i = 0; i < 3; ++i) {
            l.set_first(i, "");
            l.set_second(i, "");
        }
        add_named(gcr::kLoadSetHead, n);
    }
    LoadSet l(db_ptr(n));
    Fields f = {tnf_field(kPropertyWidth, name)};
    for (int i = 0; i < 3; ++i) {
        f.push_back(tnf_field(kValue, l.first(i)));
        f.push_back(tnf_field(kValue, l.second(i)));
    }
    tnf_split(line, f);
    for (int i = 0; i < 3; ++i) {
        l.set_first(i, f[1 + 2 * i].text);
        l.set_second(i, f[2 + 2 * i].text);
    }
}

void pass1(Import& im, const std::string& keyword, std::string_view line) {
    if (keyword == "TITLE") read_title(im, line);
    else if (keyword == "UNIT") read_unit(line);
    else if (keyword == "GLOBAL") read_global(line);
    else if (keyword == "PIPE") read_pipe(im, line);
    else if (keyword == "MATERIAL") read_material(im, line, false);
    else if (keyword == "ALLOWABLE") read_material(im, line, true);
    else if (keyword == "LOAD") read_load(im, line);
}

// ---- pass 2: line records ------------------------------------------------

struct PropertyRef {
    int head;
    int flag;
    uint16_t message;
    bool named;  // the error names the property
};
constexpr PropertyRef kPipeRef = {gcr::kPipeSectionHead, kLineHasPipeSection, kMsgNoPipe, true};
constexpr PropertyRef kMaterialRef = {gcr::kMaterialHead, kLineHasMaterial, kMsgNoMaterial, true};
constexpr PropertyRef kLoadRef = {gcr::kLoadSetHead, kLineHasLoadSet, kMsgNoLoad, false};

void give_property(Import& im, LineRow row, const PropertyRef& ref, const std::string& name) {
    if (blank(name)) return;
    int n = find_named(ref.head, name.c_str());
    if (n == 0) {
        if (ref.named)
            im.problems.error("%s %s", msg_text(ref.message), tnf_trim(name).c_str());
        else
            im.problems.error("%s", msg_text(ref.message));
        return;
    }
    if (ref.flag == kLineHasPipeSection) row.set_pipe_section(n);
    if (ref.flag == kLineHasMaterial) row.set_material(n);
    if (ref.flag == kLineHasLoadSet) row.set_load_set(n);
    row.set_flags(row.flags() | ref.flag);
}

bool readable_radius(const std::string& text) {
    uint16_t error = 0;
    return radius_field(text.c_str(), error) != 0.0 && error == 0;
}

// Names the engine leaves unlinked: blank, or beginning with ".".
bool unnamed_point(const std::string& name) { return blank(name) || name[0] == '.'; }

void read_point_line(Import& im, std::string_view line, bool from) {
    uint8_t* p = line_ptr(current_line());
    if (!p) return;
    LineRow row(p);
    Fields f = {tnf_field(kPointWidth, row.point_name())};
    for (int axis = 0; axis < 3; ++axis) f.push_back(tnf_field(kValue, row.offset_text(axis)));
    if (!from) f.push_back(tnf_field(kValue));
    for (int i = 0; i < 3; ++i) f.push_back(tnf_field(kPropertyWidth));
    tnf_split(line, f);
    row.set_point_name(f[0].text);
    for (int axis = 0; axis < 3; ++axis) row.set_offset_text(axis, f[1 + axis].text);
    const size_t names = from ? 4 : 5;

    // A bend radius is a length, Long or Short; a bend point cannot be
    // named again further on. Either fault is the file's: reported with
    // its line, and the line is read without it.
    std::string radius = from ? "" : f[4].text;
    if (!blank(radius) && !readable_radius(radius)) {
        im.problems.error("%s %s (%s, line %d)", msg_text(kMsgBadRadius), tnf_trim(radius).c_str(),
                          im.path.c_str(), im.line_number);
        radius.clear();
    }
    if (const int earlier = earlier_named_line(current_line(), row.point_name());
        earlier != 0 && !unnamed_point(row.point_name()) && line_ptr(earlier)[0] == kBendPointLine) {
        im.problems.error("%s %s (%s, line %d)", msg_text(kMsgBendNamedAgain),
                          tnf_trim(row.point_name()).c_str(), im.path.c_str(), im.line_number);
        row.set_point_name("");
    }
    set_current_column(kColumnRadius);
    store_cell(radius.c_str());
    // The row may have become a bend point line: look at it afresh.
    row = LineRow(line_ptr(current_line()));
    give_property(im, row, kPipeRef, f[names].text);
    give_property(im, row, kMaterialRef, f[names + 1].text);
    give_property(im, row, kLoadRef, f[names + 2].text);

    set_current_column(kColumnName);
    finish_cell();
    settle_line();
}

void read_comment(std::string_view line) {
    std::string text = tnf_comment_text(line).substr(0, kTnfCommentWidth);
    text.resize(kTnfCommentWidth, ' ');
    set_current_column(kColumnComment);
    store_cell(text.c_str());
}

// The listing holds kLineLimit lines: once the last one is filled, the line
// records after it are left out with one note, rather than each written
// over the last line in turn.
bool listing_full(Import& im) {
    if (current_line() < kLineLimit || line_row(current_line()) == 0) return false;
    if (!im.listing_full) note_box("%s", msg_text(kMsgListingFull));
    im.listing_full = true;
    return true;
}

void pass2(Import& im, const std::string& keyword, std::string_view line) {
    const bool from = keyword == "FROM";
    if (!from && keyword != "TO" && keyword != "COMMENT") return;
    if (listing_full(im) || !rows_available(im, kRowsPerLine)) return;
    set_current_column(kColumnLetter);
    store_cell(from ? "F" : keyword == "TO" ? " " : "C");
    if (keyword == "COMMENT")
        read_comment(line);
    else
        read_point_line(im, line, from);
    if (current_line() < kLineLimit) cursor_down();
}

// ---- pass 3: element records ---------------------------------------------

// Fills a new row from its record; the row is already on its host line.
using Fill = void (*)(int row, std::string_view line);

// The value fields of an element record, after its point name and (where
// the record has one) its position: each field starts blank, or with the
// default given, and keeps it when the record has no token for it.
Fields element_values(std::string_view line, bool positioned, std::vector<TnfField> values) {
    Fields f = fields_of({kPointWidth});
    if (positioned) f.push_back(tnf_field(kPositionWidth));
    const size_t skip = f.size();
    f.insert(f.end(), values.begin(), values.end());
    tnf_split(line, f);
    return Fields(f.begin() + static_cast<long>(skip), f.end());
}

Fields blank_values(std::string_view line, bool positioned, int count) {
    return element_values(line, positioned, Fields(static_cast<size_t>(count), tnf_field(kValue)));
}

void fill_anchor(int n, std::string_view line) {
    Anchor a(db_ptr(n));
    a.set_kind(kAnchorRow);
    for (int i = 0; i < 6; ++i) a.set_value(i, "");
    for (int t = 0; t < 3; ++t) a.set_table_row(t, new_sub_row(kTableRow, 6));
    const Fields f = blank_values(line, true, 6 + 18 + 1);
    for (int i = 0; i < 6; ++i) a.set_value(i, f[i].text);
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 6; ++i) set_sub_value(a.table_row(t), i, f[6 + 6 * t + i].text);
    const bool free_y = equal_nocase(tnf_trim(f[24].text), kTnfFreeY);
    a.set_flags(free_y ? a.flags() | kAnchorFreeY : a.flags() & ~kAnchorFreeY);
}

int direction_code(const std::string& word) {
    const std::string w = tnf_trim(word);
    for (int d = 1; d < static_cast<int>(std::size(kTnfDirections)); ++d)
        if (equal_nocase(w, kTnfDirections[d])) return d;
    return 4;
}

void set_cosines(Support& s, const Fields& f, size_t from) {
    for (int i = 0; i < 3; ++i) s.set_cosine(i, f[from + static_cast<size_t>(i)].text);
}

void fill_support(int n, std::string_view line, int type) {
    Support s(db_ptr(n));
    s.set_kind(kSupportRow);
    s.set_type(type);
    s.set_detail_row(new_sub_row(kDetailRow, 3));
    s.set_direction(4);
    for (int i = 0; i < 3; ++i) {
        s.set_value(i, "");
        s.set_cosine(i, "");
    }
    const int detail = s.detail_row();
    switch (type) {
        case kRigid: s.set_value(2, blank_values(line, true, 1)[0].text); break;
        case kSpring: {
            const Fields f = blank_values(line, true, 2);
            s.set_value(0, f[0].text);
            s.set_value(1, f[1].text);
            break;
        }
        case kConstant: s.set_value(1, blank_values(line, true, 1)[0].text); break;
        case kSnubber:
        case kRotation: {
            const Fields f = blank_values(line, true, 4);
            s.set_value(0, f[0].text);
            set_cosines(s, f, 1);
            break;
        }
        case kInclined: {
            const Fields f = blank_values(line, true, 6);
            for (int i = 0; i < 3; ++i) s.set_value(i, f[static_cast<size_t>(i)].text);
            set_cosines(s, f, 3);
            break;
        }
        case kOneWay: {
            const Fields f = element_values(line, true, {tnf_field(kDirectionWidth), tnf_field(kValue)});
            s.set_direction(direction_code(f[0].text));
            set_sub_value(detail, 0, f[1].text);
            break;
        }
        case kLimitStop: {
            // An axis written as "0 1 0" splits into the three cosines.
            const Fields f = blank_values(line, true, 7);
            s.set_value(0, f[0].text);
            set_sub_value(detail, 1, f[1].text);
            set_sub_value(detail, 2, f[2].text);
            set_sub_value(detail, 0, f[3].text);
            set_cosines(s, f, 4);
            s.set_direction(4);
            break;
        }
        default: break;  // hanger, guide, line stop: position only
    }
}

void fill_sif(int n, std::string_view line) {
    Sif s(db_ptr(n));
    s.set_kind(kSifRow);
    const Fields f = element_values(
        line, false, {tnf_field(kValue, "1.00"), tnf_field(kValue, "1.00"), tnf_field(kValue)});
    for (int i = 0; i < 3; ++i) s.set_value(i, f[static_cast<size_t>(i)].text);
}

void fill_weight(int n, std::string_view line) {
    Weight w(db_ptr(n));
    w.set_kind(kWeightRow);
    w.set_weight(blank_values(line, true, 1)[0].text);
}

void fill_mass(int n, std::string_view line) {
    Mass m(db_ptr(n));
    m.set_kind(kMassRow);
    m.set_mass(blank_values(line, true, 1)[0].text);
}

void fill_cut(int n, std::string_view line) {
    Cut c(db_ptr(n));
    c.set_kind(kCutRow);
    c.set_cut(blank_values(line, false, 1)[0].text);
}

void fill_force(int n, std::string_view line) {
    Forces forces(db_ptr(n));
    forces.set_kind(kForcesRow);
    const Fields f = blank_values(line, true, 6);
    for (int i = 0; i < 6; ++i) forces.set_value(i, f[static_cast<size_t>(i)].text);
}

void fill_valve(int n, std::string_view line) {
    Valve v(db_ptr(n));
    v.set_kind(kValveRow);
    const Fields f =
        element_values(line, false, {tnf_field(kShortWidth), tnf_field(kValue), tnf_field(kValue)});
    v.set_short_value(f[0].text);
    v.set_value(0, f[1].text);
    v.set_value(1, f[2].text);
}

int flange_type(const std::string& word) {
    for (int t = 1; t < static_cast<int>(std::size(kTnfFlangeTypes)); ++t)
        if (prefix_match(word, kTnfFlangeTypes[t])) return t;
    return 1;
}

void fill_flange(int n, std::string_view line) {
    Flange fl(db_ptr(n));
    fl.set_kind(kFlangeRow);
    fl.set_type(1);
    for (int i = 0; i < 3; ++i) fl.set_value(i, "");
    const Fields f = element_values(line, true,
                                    {tnf_field(kFlangeTypeWidth), tnf_field(kShortWidth),
                                     tnf_field(kValue), tnf_field(kValue)});
    fl.set_short_value(f[1].text);
    fl.set_value(0, f[2].text);
    fl.set_value(2, f[3].text);
    fl.set_type(flange_type(f[0].text));
}

void fill_reducer(int n, std::string_view line) {
    Reducer r(db_ptr(n));
    r.set_kind(kReducerRow);
    r.set_marker(1);
    r.set_value(blank_values(line, false, 1)[0].text);
}

void fill_bellow(int n, std::string_view line) {
    Bellow b(db_ptr(n));
    b.set_kind(kBellowRow);
    for (int i = 0; i < 3; ++i) b.set_value(i, "");
    b.set_detail_row(new_sub_row(kDetailRow, 6));
    const Fields f = blank_values(line, false, 8);
    b.set_value(0, f[0].text);
    b.set_value(2, f[1].text);
    for (size_t i = 0; i < std::size(kTnfBellowDetailOrder); ++i)
        set_sub_value(b.detail_row(), kTnfBellowDetailOrder[i], f[2 + i].text);
}

// Types 1 to 5 are told by the word they begin with; anything else,
// "Other" and "Branch" among them, is Other.
int tee_type(const std::string& word) {
    for (int t = 1; t <= 5; ++t)
        if (prefix_match(word, kTnfTeeTypes[t])) return t;
    return kTeeOther;
}

void fill_tee(int n, std::string_view line) {
    Tee t(db_ptr(n));
    t.set_kind(kTeeRow);
    t.set_type(kTeeOther);
    const Fields f = element_values(line, false,
                                    {tnf_field(kTeeTypeWidth), tnf_field(kValue), tnf_field(kValue)});
    const int type = tee_type(f[0].text);
    t.set_type(type);
    t.set_value(0, "");
    t.set_value(1, "");
    if (type == kTeeOther || type == kTeeReinforced) t.set_value(0, f[1].text);
    if (type == kTeeOther) t.set_value(1, f[2].text);
    if (type == kTeeExtruded) t.set_value(1, f[1].text);
}

template <int Type>
void fill_support_of(int n, std::string_view line) {
    fill_support(n, line, Type);
}

struct ElementKeyword {
    std::string_view keyword;
    bool positioned;  // the record has a position field
    int rows;         // rows it takes, sub-rows included
    Fill fill;
};

constexpr ElementKeyword kElements[] = {
    {"ANCHOR", true, 4, fill_anchor},
    {"RIGID", true, 2, fill_support_of<kRigid>},
    {"SPRING", true, 2, fill_support_of<kSpring>},
    {"CONSTANT", true, 2, fill_support_of<kConstant>},
    {"HANGER", true, 2, fill_support_of<kHanger>},
    {"SNUBBER", true, 2, fill_support_of<kSnubber>},
    {"GUIDE", true, 2, fill_support_of<kGuide>},
    {"LINESTOP", true, 2, fill_support_of<kLineStop>},
    {"ROTATION", true, 2, fill_support_of<kRotation>},
    {"INCLINED", true, 2, fill_support_of<kInclined>},
    {"ONEWAY", true, 2, fill_support_of<kOneWay>},
    {"LIMITSTOP", true, 2, fill_support_of<kLimitStop>},
    {"SIF", false, 1, fill_sif},
    {"WEIGHT", true, 1, fill_weight},
    {"MASS", true, 1, fill_mass},
    {"CUT", false, 1, fill_cut},
    {"FORCE", true, 1, fill_force},
    {"VALVE", false, 1, fill_valve},
    {"FLANGE", true, 1, fill_flange},
    {"REDUCER", false, 1, fill_reducer},
    {"BELLOW", false, 2, fill_bellow},
    {"TEE", false, 1, fill_tee},
};

constexpr std::string_view kOtherRecords[] = {
    "TITLE", "UNIT", "GLOBAL", "FROM", "TO", "PIPE", "MATERIAL", "ALLOWABLE", "LOAD", "COMMENT",
};

std::string padded_name(std::string text) {
    text.resize(kPointWidth, ' ');
    return text;
}

// The host of an element: the first point line from the current line on,
// wrapping round once, that names the point and has a free slot. Returns the
// line and slot (0 to 2), or line 0 and whether the name was found at all.
struct Host {
    int line = 0;
    int slot = 0;
    bool named = false;
};

Host find_host(const std::string& name) {
    Host host;
    const int count = line_count();
    if (count < 1) return host;
    const std::string wanted = padded_name(name);
    int line = current_line();
    if (line < 1 || line > count) line = 1;
    for (int step = 0; step < count; ++step, line = line % count + 1) {
        uint8_t* p = line_ptr(line);
        if (!p || p[0] == kCommentLine) continue;
        LineRow row(p);
        if (!equal_nocase(padded_name(row.point_name()), wanted)) continue;
        host.named = true;
        for (int slot = 0; slot < 3; ++slot) {
            if (row.attached(slot) == 0) {
                host.line = line;
                host.slot = slot;
                return host;
            }
        }
    }
    return host;
}

// An element at Mid needs the bend's middle node.
void add_mid_node(int line, const AttachedRow& element) {
    uint8_t* p = line_ptr(line);
    if (!p || p[0] != kBendPointLine) return;
    if (position_field(element.bend_position().c_str()) != kNodeMiddle) return;
    BendPointLineRow bend(p);
    if (bend.mid_node() != 0) return;
    const int n = db_next();
    if (n == 0) return;
    BendNode node(db_ptr(n));
    node.set_kind(kBendNodeRow);
    node.set_position(kNodeMiddle);
    node.set_line_row(line_row(line));
    bend = BendPointLineRow(line_ptr(line));
    bend.set_mid_node(n);
    bend_geometry(line, true);
}

// Keeps the current line within the upper part of the listing, moving the
// first line shown one line at a time so that the listing scrolls. The
// first line shown goes down while the line lies below the part and then
// up while it lies above the first line shown, so that a listing of six
// rows or fewer, whose part is empty, ends with the line at its top. A step,
// and the place the line comes to, is drawn and shown only when the display
// is due to show a frame; the first line shown is kept either way, brought
// within the lines the listing can show.
void scroll_to_current() {
    const int line = current_line();
    const int span = settings().l_tot - kScrollMargin;
    int top = first_line_shown();
    auto step = [&top](int by) {
        top += by;
        put_i16(model().screen, scr::kFirstShown, top);
        if (!display_frame_due()) return;
        repaint_listing(1, 0);
        display_present();
    };
    while (line > top + span) step(1);
    while (line < top) step(-1);
    if (!display_frame_due()) {
        settle_first_shown();
        return;
    }
    repaint_listing(1, 0);
    display_present();
}

void read_element(Import& im, const ElementKeyword& e, std::string_view line) {
    Fields head = fields_of({kPointWidth, kPositionWidth});
    tnf_split(line, head);
    // A Mid position may add the bend's middle node.
    if (!rows_available(im, e.rows + 1)) return;
    const int n = db_next();
    if (n == 0) return;
    const Host host = find_host(head[0].text);
    if (host.line == 0) {
        im.problems.error("%s %s", msg_text(host.named ? kMsgSlotsFull : kMsgNoPoint),
                          tnf_trim(head[0].text).c_str());
        db_free(n);
        return;
    }
    LineRow(line_ptr(host.line)).set_attached(host.slot, n);
    set_current_line(host.line);
    set_current_column(10 + host.slot);
    // Records without a position field put their first value where the
    // position stands; such elements sit at Near.
    AttachedRow element(db_ptr(n));
    element.set_bend_position(e.positioned ? head[1].text : std::string());
    e.fill(n, line);
    element = AttachedRow(db_ptr(n));
    link_row(n);
    element.set_line_row(line_row(host.line));
    add_mid_node(host.line, element);
    scroll_to_current();
}

void pass3(Import& im, const std::string& keyword, std::string_view line) {
    for (const ElementKeyword& e : kElements) {
        if (keyword == e.keyword) {
            read_element(im, e, line);
            return;
        }
    }
    for (std::string_view other : kOtherRecords)
        if (keyword == other) return;
    im.problems.error("%s %d: %s", msg_text(kMsgUnknown), im.line_number, std::string(line).c_str());
}

// ---- passes --------------------------------------------------------------

constexpr const char* kPassSwitches[] = {"tnfpass1", "tnfpass2", "tnfpass3"};

void run_pass(Import& im, int pass) {
    im.pass = pass;
    im.line_number = 0;
    std::rewind(im.file);
    const bool trace = debug_on(kPassSwitches[pass - 1]);
    bool cut = false;
    while (tnf_read_line(im.file, std::span<char>(im.buffer.get(), kLineBufferSize), &cut)) {
        dos_check_break();  // a long file can be left with Ctrl-C
        ++im.line_number;
        const std::string_view line(im.buffer.get());
        if (cut && pass == 1) im.problems.warning("%s %d", msg_text(kMsgLineCut), im.line_number);
        if (trace) note_box("TNF%d %s", pass, im.buffer.get());
        if (im.model_full) continue;
        const std::string keyword = tnf_keyword(line);
        if (pass == 1) pass1(im, keyword, line);
        if (pass == 2) pass2(im, keyword, line);
        if (pass == 3) pass3(im, keyword, line);
    }
}

// The import from an open stream, which it closes; faults name `path`, and
// the status line shows message `reading` with it. True when the model was
// replaced.
bool import_stream(FILE* file, const std::string& path, std::string_view name, uint16_t reading) {
    scr_push();
    wait_on();
    free_drawing_tables();
    Import im(path);
    im.file = file;
    im.buffer = traced_malloc<char>(kLineBufferSize);
    if (!im.buffer) {
        internal_error("tnfin", 80);
        scr_pop();
        return false;
    }
    db_new(name);
    status_line("%s %s", msg_text(reading), path.c_str());
    run_pass(im, 1);
    run_pass(im, 2);
    wait_seconds(2);
    run_pass(im, 3);
    wait_seconds(2);
    name_points();
    im.problems.finish();
    put_i16(model().global, gcr::kChanges, 1);
    scr_pop();
    return true;
}

}  // namespace

bool tnf_import(std::string_view name) { return tnf_import_file(tnf_trim(name) + ".tnf", tnf_trim(name)); }

bool tnf_import_file(const std::string& path, std::string_view name) {
    bool not_regular = false;
    FILE* file = dos_open_regular(path, not_regular);
    if (!file) {
        scr_push();
        wait_on();
        free_drawing_tables();
        report_unopened_input(path, kMsgCantOpen, not_regular);
        scr_pop();
        return false;
    }
    return import_stream(file, path, name, kMsgReading);
}

bool tnf_import_text(const std::string& text, const std::string& shown_path, std::string_view name,
                     uint16_t reading) {
    FILE* file = dos_open_text(text);
    if (!file) {
        internal_error("tnfin", 81);
        return false;
    }
    return import_stream(file, shown_path, name, reading);
}

}  // namespace ravo
