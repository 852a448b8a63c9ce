#include "engine/lines.h"
#include "platform/context.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "values/bytes.h"
#include "db/dbm.h"
#include "engine/bends.h"
#include "engine/reducers.h"
#include "engine/bend_points.h"
#include "core/settings.h"
#include "core/message.h"
#include "core/report.h"
#include "core/compare.h"
#include "core/encode.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgSameAsPrevious = 17100;
constexpr uint16_t kMsgSameAsNext = 17101;

// Internal errors of this module.
constexpr int kErrColumn = 210;         // a cell beyond the last column
constexpr int kErrLine = 211;           // the cursor outside the listing
constexpr int kErrChainLink = 220;      // a same-name link to a line that is no point line
constexpr int kErrChainOrder = 221;     // a same-name chain whose links disagree
constexpr int kErrNamedNonPoint = 222;  // a bend point line found by name

// The sum of the changes of X, Y and Z beyond which the following lines are
// brought up to date.
constexpr double kChangeThreshold = 0.0001;
// A point that no line can have: taken as the old point of a linked line so
// that the following lines are always brought up to date.
constexpr float kChangedLink = 98765.43f;

// The lines that carry each point name, filed by the key same_name compares
// by, so that finding the lines of a name does not read the whole listing.
// Built from the model when the model was replaced; kept up to date
// wherever this module changes a line's row, kind or name.
struct NameIndex {
    std::optional<uint64_t> model;  // the model generation it describes
    std::unordered_map<std::string, std::set<int>> lines;
    std::vector<std::string> key_of = std::vector<std::string>(kLineTableEntries);  // "" for none
};

struct EngineState {
    std::function<void(int)> redraw_line;
    std::function<void()> redraw_listing;
    std::function<void()> show_busy;
    NameIndex names;
};

EngineState& state() {
    return context_state<EngineState>();
}

uint8_t* screen() { return model().screen; }

void redraw_line(int line) {
    if (state().redraw_line) state().redraw_line(line);
}

void redraw_listing() {
    if (state().redraw_listing) state().redraw_listing();
}

bool is_blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// A point is unnamed when its name is blank or begins with ".".
bool unnamed(const std::string& name) { return is_blank(name) || name[0] == '.'; }

bool same_name(const std::string& a, const std::string& b) {
    return same_text(a.c_str(), b.c_str());
}

bool offset_mode() { return get_i16(model().global, gcr::kCoordinateMode) == 0; }

void set_line_entry(int line, int row) { put_i16(screen(), scr::line_entry(line), row); }
void set_line_count(int count) { put_i16(screen(), scr::kLineCount, count); }

// ---- lines by point name ----------------------------------------------------------

// What same_name compares of a point name: up to a NUL, without trailing
// blanks, ASCII letters in one case.
std::string name_key(const std::string& name) {
    std::string key(name.c_str());
    key.erase(key.find_last_not_of(' ') + 1);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// The key a line is filed under: none for no row, a comment line or an
// unnamed point (no name is looked up for those).
std::string key_of_line(int line) {
    uint8_t* bytes = line_ptr(line);
    if (!bytes || bytes[0] == kCommentLine) return {};
    const std::string name = LineRow(bytes).point_name();
    return unnamed(name) ? std::string() : name_key(name);
}

void file_line(NameIndex& index, int line) {
    if (line < 1 || line >= kLineTableEntries) return;
    std::string key = key_of_line(line);
    std::string& filed = index.key_of[line];
    if (key == filed) return;
    if (!filed.empty()) {
        auto it = index.lines.find(filed);
        it->second.erase(line);
        if (it->second.empty()) index.lines.erase(it);
    }
    if (!key.empty()) index.lines[key].insert(line);
    filed = std::move(key);
}

NameIndex& name_index() {
    NameIndex& index = state().names;
    if (index.model != model_generation()) {
        index = NameIndex{};
        index.model = model_generation();
        for (int l = 1; l <= line_count(); ++l) file_line(index, l);
    }
    return index;
}

// This module changed the line's row, kind or name.
void refile_line(int line) { file_line(name_index(), line); }

// The lines filed under the name, in listing order (empty for none).
const std::set<int>& lines_named(const std::string& name) {
    static const std::set<int> kNone;
    const NameIndex& index = name_index();
    auto it = index.lines.find(name_key(name));
    return it == index.lines.end() ? kNone : it->second;
}

// ---- rows of new lines -------------------------------------------------------

// A new line row at `line`: a comment line with a blank text, or a point line
// that carries on the pipe section, load set and material of the point above.
int new_line_row(int line, bool comment) {
    const int n = db_next();
    if (n == 0) return 0;
    uint8_t* bytes = db_ptr(n);
    if (comment) {
        CommentLineRow row(bytes);
        row.set_kind(kCommentLine);
        row.set_comment("");
    } else {
        LineRow row(bytes);
        row.set_kind(kPointLine);
        row.blank_typed_fields();
        if (const int above = prev_point_line(line)) {
            const LineRow from(line_ptr(above));
            row.set_pipe_section(from.pipe_section());
            row.set_load_set(from.load_set());
            row.set_material(from.material());
        }
    }
    LineRow(bytes).set_line_number(line);
    set_line_entry(line, n);
    if (line_count() < line) set_line_count(line);
    refile_line(line);
    return n;
}

// Column 6: a blank radius makes a bend straight again; any other text makes
// the line a bend and becomes its radius text.
void store_radius(int line, const char* text) {
    uint8_t* bytes = line_ptr(line);
    if (is_blank(text)) {
        if (bytes[0] == kBendPointLine) make_straight(line);
        return;
    }
    if (bytes[0] == kPointLine) make_bend(line);
    if (bytes[0] != kBendPointLine) return;  // a comment line has no radius
    if (uint8_t* radius = db_row(BendPointLineRow(bytes).radius_row()))
        BendRadius(radius).store_radius_text(text);
}

// ---- same-name chains ----------------------------------------------------------

// The point line (kind 1) at a line that a same-name link names; an
// internal error when there is none.
std::optional<PointLineRow> chained(int line) {
    uint8_t* bytes = line_ptr(line);
    if (!bytes || bytes[0] != kPointLine) {
        internal_error("wh_save", kErrChainLink);
        return std::nullopt;
    }
    return PointLineRow(bytes);
}

// Puts point line `line` into the chain right after point line `found`.
void link_after(int found, int line) {
    PointLineRow before(line_ptr(found));
    PointLineRow self(line_ptr(line));
    int after = before.next_same();
    if (after != 0) {
        if (std::optional<PointLineRow> next = chained(after)) {
            if (next->prev_same() != found) internal_error("wh_save", kErrChainOrder);
            next->set_prev_same(line);
        } else {
            after = 0;
        }
    }
    self.set_prev_same(found);
    self.set_next_same(after);
    before.set_next_same(line);
}

// Rewrites a line's X, Y and Z texts from its point: the point itself on a
// FROM line or when there is no point before it, otherwise the offsets from
// `base`, whatever the coordinate mode.
void rewrite_texts(LineRow row, const std::optional<vec3>& base) {
    const vec3 p = row_point(row);
    const bool absolute = row.is_from() || !base;
    const double v[3] = {p.x, p.y, p.z};
    const double b[3] = {absolute ? 0.0 : base->x, absolute ? 0.0 : base->y,
                         absolute ? 0.0 : base->z};
    for (int axis = 0; axis < 3; ++axis) {
        char text[kValueWidth];
        format_real(text, v[axis] - b[axis], kValueWidth - 1, 3);
        row.set_offset_text(axis, text);
    }
}

std::optional<vec3> point_of_line(int line) {
    if (line == 0) return std::nullopt;
    return row_point(LineRow(line_ptr(line)));
}

// A line whose name is `name` at a line that has a row, skipping comment
// lines (their text is no point name).
bool names_point(int line, const std::string& name) {
    uint8_t* bytes = line_ptr(line);
    return bytes && bytes[0] != kCommentLine && same_name(LineRow(bytes).point_name(), name);
}

// Line l when it is a point line of `name`; nullptr when it is not of that
// name, and (with the internal error) when a line of that name holds no point.
uint8_t* point_line_named(int l, const std::string& name) {
    if (!names_point(l, name)) return nullptr;
    uint8_t* found = line_ptr(l);
    if (found[0] != kPointLine) {
        internal_error("wh_save", kErrNamedNonPoint);
        return nullptr;
    }
    return found;
}

// A newly named point: the nearest earlier point line of the same name
// gives this line its point (and takes it into its chain).
bool take_earlier_point(int line, const std::string& name) {
    uint8_t* bytes = line_ptr(line);
    const std::set<int>& named = lines_named(name);
    for (auto it = std::make_reverse_iterator(named.upper_bound(prev_point_line(line))); it != named.rend(); ++it) {
        const int l = *it;
        uint8_t* found = point_line_named(l, name);
        if (!found) continue;
        if (bytes[0] == kPointLine) link_after(l, line);
        LineRow row(bytes);
        set_row_point(row, row_point(LineRow(found)));
        rewrite_texts(row, point_of_line(prev_point_line(line)));
        return true;
    }
    return false;
}

// A newly named point: the first later point line of the same name
// follows this one in the chain.
void link_later_point(int line, const std::string& name) {
    const int first = next_point_line(line);
    if (first < 1) return;
    const std::set<int>& named = lines_named(name);
    for (auto it = named.lower_bound(first); it != named.end() && *it <= line_count(); ++it) {
        const int l = *it;
        uint8_t* found = point_line_named(l, name);
        if (!found) continue;
        PointLineRow(line_ptr(line)).set_next_same(l);
        PointLineRow(found).set_prev_same(line);
        return;
    }
}

// ---- coordinates ------------------------------------------------------------------

// The point a line's texts give: absolute on a FROM line, in absolute
// coordinate mode and when there is no point before it; otherwise the texts
// are offsets from `base`.
vec3 point_from_texts(const LineRow& row, const std::optional<vec3>& base) {
    double v[3];
    for (int axis = 0; axis < 3; ++axis) {
        uint16_t error = 0;  // a text that cannot be read counts as 0
        v[axis] = chtoft(row.offset_text(axis).c_str(), error);
    }
    if (!row.is_from() && base && offset_mode()) {
        v[0] += base->x;
        v[1] += base->y;
        v[2] += base->z;
    }
    return vec3{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

bool moved(const vec3& a, const vec3& b) {
    const double change =
        std::fabs(double(a.x) - b.x) + std::fabs(double(a.y) - b.y) + std::fabs(double(a.z) - b.z);
    return change > kChangeThreshold;
}

void warn_repeated_name(int line, const LineRow& row) {
    const std::string name = row.point_name();
    if (unnamed(name)) return;
    const int prev = prev_point_line(line);
    if (prev && !row.is_from() && same_name(LineRow(line_ptr(prev)).point_name(), name))
        warn_box("%s", msg_text(kMsgSameAsPrevious));
    const int next = next_point_line(line);
    if (next) {
        const LineRow after(line_ptr(next));
        if (!after.is_from() && same_name(after.point_name(), name))
            warn_box("%s", msg_text(kMsgSameAsNext));
    }
}

// Settling an active point line: its repeated name is warned about, its
// point and its links to the lines of the same name brought up to date.
void settle_point(int line, uint8_t* bytes) {
    LineRow row(bytes);
    warn_repeated_name(line, row);
    const vec3 marker{kChangedLink, kChangedLink, kChangedLink};
    const bool point_line = bytes[0] == kPointLine;
    vec3 old = row_point(row);
    if (point_line && PointLineRow(bytes).prev_same() != 0) {
        old = marker;  // finish_cell has set the point already
    } else {
        set_row_point(row, point_from_texts(row, point_of_line(prev_point_line(line))));
        if (point_line && PointLineRow(bytes).next_same() != 0) old = marker;
    }
    if (moved(old, row_point(row))) recompute_following(true);
}

// A point line that holds nothing a user typed.
bool is_empty_line(uint8_t* bytes) {
    if (bytes[0] != kPointLine) return false;
    const LineRow row(bytes);
    if (row.letter() != ' ' || !unnamed(row.point_name())) return false;
    for (int axis = 0; axis < 3; ++axis)
        if (!is_blank(row.offset_text(axis))) return false;
    if (row.flags() & (kLineHasPipeSection | kLineHasMaterial | kLineHasLoadSet)) return false;
    for (int i = 0; i < 3; ++i)
        if (row.attached(i) != 0) return false;
    return true;
}

void remove_line(int line) {
    unlink_same_name(line);
    db_free(line_row(line));
    set_line_entry(line, 0);
    refile_line(line);
    redraw_line(line);
    int count = line_count();
    while (count > 0 && line_row(count) == 0) --count;
    set_line_count(count);
}

// A linked point line takes the point of the earlier line of its name.
void take_linked_point(int line, uint8_t* bytes, const vec3& q) {
    PointLineRow row(bytes);
    if (std::optional<PointLineRow> earlier = chained(row.prev_same())) {
        set_row_point(row, row_point(*earlier));
        rewrite_texts(row, q);
        redraw_line(line);
    }
}

void update_reducers(int line) {
    const LineRow row(line_ptr(line));
    for (int i = 0; i < 3; ++i) {
        const int n = row.attached(i);
        uint8_t* bytes = n ? db_ptr(n) : nullptr;
        if (!bytes || bytes[0] != kReducerRow) continue;
        Reducer reducer(bytes);
        if (!is_blank(reducer.value()) && reducer.marker() != 1) continue;
        char value[kValueWidth];
        if (reducer_weight(line, value)) reducer.set_value(value);
    }
}

}  // namespace

int earlier_named_line(int line, const std::string& name) {
    const std::set<int>& named = lines_named(name);
    for (auto it = std::make_reverse_iterator(named.upper_bound(prev_point_line(line))); it != named.rend(); ++it)
        if (names_point(*it, name)) return *it;
    return 0;
}

// ---- the cursor -------------------------------------------------------------------

int current_line() { return get_i16(screen(), scr::kCurrentLine); }
int current_column() { return get_i16(screen(), scr::kColumn); }
void set_current_line(int line) { put_i16(screen(), scr::kCurrentLine, line); }
void set_current_column(int column) { put_i16(screen(), scr::kColumn, column); }
int first_line_shown() { return get_i16(screen(), scr::kFirstShown); }

vec3 row_point(const LineRow& row) { return vec3{row.coord(0), row.coord(1), row.coord(2)}; }

void set_row_point(LineRow row, const vec3& p) {
    row.set_coord(0, p.x);
    row.set_coord(1, p.y);
    row.set_coord(2, p.z);
}

void set_line_redraw(std::function<void(int line)> redraw) {
    state().redraw_line = std::move(redraw);
}
void set_listing_redraw(std::function<void()> redraw) {
    state().redraw_listing = std::move(redraw);
}
void set_busy_indicator(std::function<void()> show) { state().show_busy = std::move(show); }

// ---- the operations -----------------------------------------------------------------

void store_cell(const char* text) {
    const int line = current_line();
    const int column = current_column();
    if (column < 0 || column > kColumnLast) {
        internal_error("wh_save", kErrColumn);
        return;
    }
    if (line < 1 || line > kLineLimit) {
        internal_error("wh_save", kErrLine);
        return;
    }
    const bool comment =
        column == kColumnLetter && std::toupper(static_cast<unsigned char>(text[0])) == 'C';
    if (column == kColumnLetter && !comment && is_comment_line(line)) {
        db_free(line_row(line));
        set_line_entry(line, 0);
        refile_line(line);
    }
    if (line_row(line) == 0 && new_line_row(line, comment) == 0) return;
    uint8_t* bytes = line_ptr(line);
    const bool comment_row = bytes[0] == kCommentLine;
    switch (column) {
    case kColumnComment:
    case kColumnName:
        // On a comment line the comment lies where a point line has its name.
        if (comment_row)
            CommentLineRow(bytes).store_comment(text);
        else
            LineRow(bytes).store_point_name(text);
        break;
    case kColumnLetter:
        LineRow(bytes).set_letter(text[0] != '\0' ? text[0] : ' ');
        break;
    case kColumnX:
    case kColumnX + 1:
    case kColumnX + 2:
        if (!comment_row)  // a comment line's text lies there
            LineRow(bytes).store_offset_text(column - kColumnX, text);
        break;
    case kColumnRadius:
        store_radius(line, text);
        break;
    default:
        break;  // pipe, material, load set and attached rows are filled by the importers
    }
    refile_line(line);
}

void finish_cell() {
    if (current_column() != kColumnName) return;
    const int line = current_line();
    refile_line(line);  // an importer may have written the name itself
    if (!is_point_line(line)) return;
    uint8_t* bytes = line_ptr(line);
    // A bend point line keeps its bend rows where a point line keeps its
    // links: it is never linked.
    const bool point_line = bytes[0] == kPointLine;
    if (point_line) unlink_same_name(line);
    const std::string name = LineRow(bytes).point_name();
    if (unnamed(name)) return;
    if (take_earlier_point(line, name)) return;
    if (point_line) link_later_point(line, name);
}

void unlink_same_name(int line) {
    uint8_t* bytes = line_ptr(line);
    if (!bytes || bytes[0] != kPointLine) return;
    PointLineRow row(bytes);
    const int prev = row.prev_same();
    const int next = row.next_same();
    if (prev != 0)
        if (std::optional<PointLineRow> before = chained(prev)) before->set_next_same(next);
    if (next != 0)
        if (std::optional<PointLineRow> after = chained(next)) after->set_prev_same(prev);
    row.set_prev_same(0);
    row.set_next_same(0);
}

void settle_line() {
    const int line = current_line();
    uint8_t* bytes = line_ptr(line);
    if (!bytes) return;
    if (bytes[0] != kCommentLine) {
        LineRow row(bytes);
        if (row.is_commented_out()) {
            set_row_point(row, vec3{});
            recompute_following(true);
        } else {
            settle_point(line, bytes);
        }
    }
    if (is_empty_line(bytes))
        remove_line(line);
    else
        redraw_line(line);
}

void recompute_following(bool report) {
    if (state().show_busy) state().show_busy();
    const int line = current_line();
    const int before = prev_point_line(line);
    int start = line;
    std::optional<vec3> q = point_of_line(before);
    if (before == 0) {
        const int after = is_point_line(line) ? line : next_point_line(line);
        start = after != 0 ? after + 1 : line_count() + 1;
        q = point_of_line(after);
    }
    for (int l = start; l <= line_count(); ++l) {
        if (!is_point_line(l)) continue;
        uint8_t* bytes = line_ptr(l);
        if (bytes[0] == kPointLine && PointLineRow(bytes).prev_same() != 0)
            take_linked_point(l, bytes, *q);
        else
            set_row_point(LineRow(bytes), point_from_texts(LineRow(bytes), q));
        q = row_point(LineRow(bytes));
    }
    // Commented-out lines are no points: their bends and reducers wait
    // until they are points again.
    const int from = before != 0 ? before : line;
    for (int l = from; l <= line_count(); ++l)
        if (is_point_line(l) && line_ptr(l)[0] == kBendPointLine) bend_geometry(l, report);
    for (int l = from; l <= line_count(); ++l)
        if (is_point_line(l) && line_ptr(l)[0] == kPointLine) update_reducers(l);
}

void cursor_down() {
    const int line = current_line();
    if (line >= kLineLimit) {
        display_beep();
        return;
    }
    set_current_line(line + 1);
    const int rows = settings().l_tot;
    const int first = first_line_shown();
    if (line + 1 >= first + rows) {
        put_i16(screen(), scr::kFirstShown, std::min(first + 1, kLineLimit - rows + 1));
        redraw_listing();
    }
}

void name_points() {
    for (int l = 1; l <= line_count(); ++l) {
        if (!is_point_line(l)) continue;
        uint8_t* bytes = line_ptr(l);
        if (!unnamed(LineRow(bytes).point_name())) continue;
        char name[16];
        std::snprintf(name, sizeof name, ".%-4d", l);
        LineRow(bytes).store_point_name(name);
        redraw_line(l);
    }
}

}  // namespace ravo
