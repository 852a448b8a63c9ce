#include "interchange/ekmin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "core/debug.h"
#include "core/encode.h"
#include "core/message.h"
#include "core/program.h"
#include "core/report.h"
#include "db/dbio.h"
#include "db/model.h"
#include "engine/lines.h"
#include "interchange/ekm.h"
#include "graphics/plot.h"
#include "interchange/interchange.h"
#include "platform/dos.h"
#include "platform/text_format.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "values/bytes.h"

namespace ravo {

namespace {

constexpr uint16_t kMsgReading = 16000;
constexpr uint16_t kMsgCantOpen = 16001;
constexpr uint16_t kMsgCantRead = 16002;
constexpr uint16_t kMsgNoPipeMemory = 16003;
constexpr uint16_t kMsgNoTextMemory = 16004;
constexpr uint16_t kMsgListingFull = 16005;
constexpr uint16_t kMsgDamaged = 16007;
constexpr uint16_t kMsgNotABend = 16008;
constexpr uint16_t kMsgNotANumber = 16009;
constexpr uint16_t kMsgTooManyEntities = 16010;

// Internal errors of this module.
constexpr int kErrMoreThanCounted = 120;
constexpr int kErrPointTable = 130;  // no point table, or one beyond its limit
constexpr int kErrPointsFull = 131;

constexpr int kMaxPipeEntities = 1260;
constexpr int kMaxPoints = 5461;

constexpr double kTolerance = 0.0005;
constexpr double kZeroThreshold = 0.00005;
constexpr float kPlaceholder = -0.01234f;
// The smallest sine by which a bend's corner distance is divided: an arc
// swept through 180 degrees, or nearly, has no corner.
constexpr double kMinCornerSine = 1.0e-6;

constexpr int kCellWidth = 8;
constexpr int kCellDecimals = 4;
constexpr int kNameMultiplier = 10;
constexpr int kShortLengthEntry = 2;

// One line or arc entity of the file, with the numbers of its points.
struct PipeEntity {
    uint8_t type = 0;
    EkmAttributes attributes;
    vec3 start, end;
    vec3 corner;         // arcs: where the tangents at the two ends meet
    float radius = 0.0f;  // arcs
    int start_number = 0;  // 0 until numbered
    int end_number = 0;
    int corner_number = 0;
};

// The tables read from the file; they are given back when it goes, the text
// records first (in order), then their table, then the pipe entities.
struct Tables {
    int lines = 0, arcs = 0, texts = 0;
    TracedArray<PipeEntity> pipes;
    int pipe_count = 0;
    TracedArray<TracedArray<uint8_t>> text_records;
    int text_count = 0;
};

// ---- reading the file ---------------------------------------------------------

class Reader {
public:
    Reader(FILE* file, std::string path) : file_(file), path_(std::move(path)), buffer_(kEkmMaxRecord) {}
    ~Reader() { std::fclose(file_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    const std::string& path() const { return path_; }
    long record_offset() const { return record_at_; }

    // Reads the header length and passes over the header.
    bool skip_header() {
        uint8_t word[2];
        if (std::fread(word, 1, 2, file_) != 2) return header_fault();
        const size_t length = get_u16(word, 0);
        if (std::fread(buffer_.data(), 1, length, file_) != length) return header_fault();
        first_record_ = static_cast<long>(2 + length);
        return true;
    }

    void rewind_records() {
        std::fseek(file_, first_record_, SEEK_SET);
        at_ = first_record_;
    }

    // The next record: 1 when read, 0 at the end of the file, -1 when the
    // file ends inside a record or a record's length does not fit its type.
    int next(EkmRecord& record) {
        record_at_ = at_;
        uint8_t* b = buffer_.data();
        const size_t got = std::fread(b, 1, 2, file_);
        if (got == 0) return 0;
        if (got != 2) return damaged();
        const size_t length = ekm_record_length(b);
        if (length < kEkmRecordHead) return damaged();
        if (std::fread(b + 2, 1, length - 2, file_) != length - 2) return damaged();
        at_ += static_cast<long>(length);
        record = EkmRecord(b, length);
        const uint8_t type = ekm_record_type(record);
        if (type == kEkmLine && !ekm_line(record)) return damaged();
        if (type == kEkmArc && !ekm_arc(record)) return damaged();
        if (type == kEkmText && !ekm_text(record)) return damaged();
        return 1;
    }

    // A record whose values cannot be taken.
    void refuse(uint16_t why) const {
        err_box("%s %s: %s %ld", msg_text(kMsgCantRead), path_.c_str(), msg_text(why), record_at_);
    }
    // A file too large for the import: its count, what it counts and the
    // limit.
    void refuse_count(int count, uint16_t what, int limit) const {
        err_box("%s %s: %d %s %d", msg_text(kMsgCantRead), path_.c_str(), count, msg_text(what), limit);
    }

private:
    bool header_fault() const {
        err_box("%s %s", msg_text(kMsgCantRead), path_.c_str());
        return false;
    }
    int damaged() const {
        refuse(kMsgDamaged);
        return -1;
    }

    FILE* file_;
    std::string path_;
    std::vector<uint8_t> buffer_;
    long first_record_ = 0;
    long at_ = 0;
    long record_at_ = 0;
};

bool finite(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

vec3 add(const vec3& c, const vec3& u, double a, const vec3& v, double b) {
    return vec3{static_cast<float>(c.x + u.x * a + v.x * b), static_cast<float>(c.y + u.y * a + v.y * b),
                static_cast<float>(c.z + u.z * a + v.z * b)};
}

// An arc's end points from its centre, axes and angles, and the corner
// where the tangents at its ends meet. It runs from its start angle s to
// s + swept, either way round; it is no bend when it does not turn or turns
// by half a circle or more.
bool arc_entity(const EkmArc& arc, PipeEntity& e) {
    const double s = arc.start_angle;
    const double swept = arc.swept_angle;
    const double radius = std::fabs(static_cast<double>(arc.radius_field));
    if (!finite(arc.centre) || !finite(arc.first_axis) || !finite(arc.second_axis) || !std::isfinite(s) ||
        !std::isfinite(swept) || !std::isfinite(radius))
        return false;
    const double turn = std::fabs(swept);
    const double sine = std::sin((std::numbers::pi - turn) / 2);
    if (!(radius > 0) || !(turn > 0) || !(turn < std::numbers::pi) || sine < kMinCornerSine) return false;
    const double end = s + swept;
    e.start = add(arc.centre, arc.first_axis, std::cos(s), arc.second_axis, std::sin(s));
    e.end = add(arc.centre, arc.first_axis, std::cos(end), arc.second_axis, std::sin(end));
    const vec3 middle{(e.start.x + e.end.x) / 2, (e.start.y + e.end.y) / 2, (e.start.z + e.end.z) / 2};
    vec3 m;
    vdir3(arc.centre, middle, m);
    vnorm3(m);
    vaxpy3(arc.centre, m, radius / sine, e.corner);
    e.radius = static_cast<float>(radius);
    return finite(e.start) && finite(e.end) && finite(e.corner);
}

void trace_arc(const EkmArc& a) {
    FILE* t = trace_stream();
    if (!t || !debug_on("ekmread")) return;
    std::fputs(format_text("pts=%8.3f %8.3f %8.3f   %8.3f %8.3f %8.3f  %8.3f %8.3f %8.3f  %8.3f %8.3f %8.3f\n",
                           a.centre.x, a.centre.y, a.centre.z, a.first_axis.x, a.first_axis.y, a.first_axis.z,
                           a.second_axis.x, a.second_axis.y, a.second_axis.z, a.radius_field, a.start_angle,
                           a.start_angle + a.swept_angle)
                   .c_str(),
               t);
}

void trace_tables(const Tables& t) {
    FILE* out = trace_stream();
    if (!out || !debug_on("ekmread")) return;
    for (int i = 0; i < t.pipe_count; ++i) {
        const PipeEntity& e = t.pipes[i];
        std::fputs(format_text("%3d type=%d pts=%8.3f %8.3f %8.3f   %8.3f %8.3f %8.3f  %8.3f %8.3f %8.3f  %8.3f\n",
                               i + 1, e.type, e.start.x, e.start.y, e.start.z, e.end.x, e.end.y, e.end.z,
                               e.corner.x, e.corner.y, e.corner.z, e.radius)
                       .c_str(),
                   out);
    }
    for (int i = 0; i < t.text_count; ++i) {
        const uint8_t* r = t.text_records[i].get();
        const auto text = ekm_text(EkmRecord(r, ekm_record_length(r)));
        std::fputs(format_text("%3d type=%d pts=%8.3f %8.3f %8.3f   %d  >%s<\n", i + 1, kEkmText,
                               text->insertion.x, text->insertion.y, text->insertion.z,
                               static_cast<int>(text->text.size()), text->text.c_str())
                       .c_str(),
                   out);
    }
}

// First scan: the counts of lines, arcs and texts.
bool count_records(Reader& in, Tables& t) {
    in.rewind_records();
    EkmRecord r;
    int got;
    while ((got = in.next(r)) > 0) {
        dos_check_break();  // a long file can be left with Ctrl-C
        if (FILE* trace = trace_stream()) std::fprintf(trace, "%d %d %d\n", r[5], r[7], r[3]);
        const uint8_t type = ekm_record_type(r);
        if (type == kEkmLine) ++t.lines;
        if (type == kEkmArc) ++t.arcs;
        if (type == kEkmText) ++t.texts;
    }
    return got == 0;
}

bool allocate_tables(const Reader& in, Tables& t) {
    if (t.lines + t.arcs > kMaxPipeEntities) {
        in.refuse_count(t.lines + t.arcs, kMsgTooManyEntities, kMaxPipeEntities);
        return false;
    }
    t.pipes = traced_calloc<PipeEntity>(static_cast<size_t>(std::max(t.lines + t.arcs, 1)));
    if (!t.pipes) {
        note_box("%s, npipe=%d %d", msg_text(kMsgNoPipeMemory), t.lines, t.arcs);
        return false;
    }
    t.text_records = traced_calloc<TracedArray<uint8_t>>(static_cast<size_t>(std::max(t.texts, 1)));
    if (!t.text_records) {
        note_box("%s, ntext=%d", msg_text(kMsgNoTextMemory), t.texts);
        return false;
    }
    return true;
}

// Second scan: the pipe entities and copies of the text records. Records
// beyond the first scan's counts are passed over after one internal error.
bool fill_tables(Reader& in, Tables& t) {
    in.rewind_records();
    const int pipes = t.lines + t.arcs;
    bool surplus = false;
    auto beyond = [&surplus]() {
        if (!surplus) internal_error("ekmin", kErrMoreThanCounted);
        surplus = true;
    };
    EkmRecord r;
    int got;
    while ((got = in.next(r)) > 0) {
        dos_check_break();
        const uint8_t type = ekm_record_type(r);
        if (type == kEkmLine || type == kEkmArc) {
            if (t.pipe_count >= pipes) {
                beyond();
                continue;
            }
            PipeEntity e;
            e.type = type;
            e.attributes = ekm_record_attributes(r);
            if (type == kEkmLine) {
                const EkmLine line = *ekm_line(r);
                e.start = line.start;
                e.end = line.end;
                if (!finite(e.start) || !finite(e.end)) {
                    in.refuse(kMsgNotANumber);
                    return false;
                }
            } else {
                const EkmArc arc = *ekm_arc(r);
                trace_arc(arc);
                if (!arc_entity(arc, e)) {
                    in.refuse(kMsgNotABend);
                    return false;
                }
            }
            t.pipes[t.pipe_count++] = e;
        } else if (type == kEkmText) {
            if (t.text_count >= t.texts) {
                beyond();
                continue;
            }
            TracedArray<uint8_t> copy = traced_malloc<uint8_t>(r.size());
            if (!copy) {
                note_box("%s, ntext=%d", msg_text(kMsgNoTextMemory), t.texts);
                return false;
            }
            std::memcpy(copy.get(), r.data(), r.size());
            t.text_records[t.text_count++] = std::move(copy);
        }
    }
    return got == 0;
}

bool read_tables(const std::string& path, Tables& t) {
    FILE* file = open_import_input(path, kMsgCantOpen);
    if (!file) return false;
    Reader in(file, path);
    if (!in.skip_header() || !count_records(in, t) || !allocate_tables(in, t) || !fill_tables(in, t))
        return false;
    trace_tables(t);
    return true;
}

// ---- building the listing -------------------------------------------------------

std::string name_text(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%-5d", number * kNameMultiplier);
    return text;
}

std::string real_text(double v) {
    char text[kCellWidth + 1];
    format_real(text, v, kCellWidth, kCellDecimals);
    return text;
}

// A coordinate or offset; blank below the zero threshold.
std::string value_text(double v) {
    return std::fabs(v) < kZeroThreshold ? std::string(kCellWidth, ' ') : real_text(v);
}

void put_cell(int column, const std::string& text) {
    set_current_column(column);
    store_cell(text.c_str());
}

// Enters the pipe entities as listing lines, run by run. A point is given
// by name alone once it stands on a line; until then with its coordinates
// (FROM) or offsets (TO), so a point first met as a tangent point of a bend,
// which has no line of its own, still gets its place.
class ListingBuilder {
public:
    ListingBuilder(Tables& t, EkmPointNumbers& points, int capacity)
        : e_(t.pipes.get()), n_(t.pipe_count), points_(points), entered_(static_cast<size_t>(capacity) + 1) {}

    void build() {
        set_current_line(1);
        int previous_end = 0;
        for (int k = next_handled(-1); k >= 0 && !stopped_;) {
            PipeEntity& x = e_[k];
            if (previous_end == 0 || x.start_number != previous_end) from_line(x);
            if (x.type == kEkmArc && !stopped_) corner_line(x);
            const int next = next_handled(k);
            // A bend stands for its own tangent points: the end point of an
            // entity that runs on into or out of an arc has no line.
            const bool runs_on = next >= 0 && (x.type == kEkmArc || e_[next].type == kEkmArc) &&
                                 e_[next].start_number == x.end_number;
            if (!runs_on && !stopped_) point_line(x.end_number, x.end);
            previous_end = x.end_number;
            k = next;
        }
    }

private:
    // Numbers an entity's start and end point the first time it is reached.
    void number(PipeEntity& x) {
        if (x.start_number != 0) return;
        bool is_new;
        x.start_number = points_.number(x.start, is_new);
        x.end_number = points_.number(x.end, is_new);
        if (x.start_number == 0 || x.end_number == 0) fail();
    }

    // The entity after k to handle: entities whose two points have the same
    // number are passed over, numbered all the same. -1 when none is left.
    int next_handled(int k) {
        for (int j = k + 1; j < n_ && !stopped_; ++j) {
            number(e_[j]);
            if (e_[j].start_number != e_[j].end_number) return j;
        }
        return -1;
    }

    void fail() {
        internal_error("ekmin", kErrPointsFull);
        stopped_ = true;
    }

    // False, after the note, when the listing has no line left.
    bool room() {
        if (!full_) return true;
        note_box("%s", msg_text(kMsgListingFull));
        stopped_ = true;
        return false;
    }

    void name_cell(int number) {
        put_cell(kColumnName, name_text(number));
        finish_cell();
    }

    void value_cells(const vec3& v) {
        put_cell(kColumnX, value_text(v.x));
        put_cell(kColumnX + 1, value_text(v.y));
        put_cell(kColumnX + 2, value_text(v.z));
    }

    static vec3 offset(const vec3& p, const vec3& from) {
        return vec3{static_cast<float>(static_cast<double>(p.x) - from.x),
                    static_cast<float>(static_cast<double>(p.y) - from.y),
                    static_cast<float>(static_cast<double>(p.z) - from.z)};
    }

    void end_line(int number, const vec3& p) {
        settle_line();
        entered_[static_cast<size_t>(number)] = true;
        reference_ = p;
        if (current_line() >= kLineLimit)
            full_ = true;
        else
            cursor_down();
    }

    bool entered(int number) const { return entered_[static_cast<size_t>(number)]; }

    void from_line(const PipeEntity& x) {
        if (!room()) return;
        put_cell(kColumnLetter, "F");
        name_cell(x.start_number);
        if (!entered(x.start_number)) value_cells(x.start);
        end_line(x.start_number, x.start);
    }

    void corner_line(PipeEntity& x) {
        x.corner_number = points_.corner();
        if (x.corner_number == 0) return fail();
        if (!room()) return;
        name_cell(x.corner_number);
        value_cells(offset(x.corner, reference_));
        put_cell(kColumnRadius, real_text(x.radius / unit_factor(kShortLengthEntry)));
        end_line(x.corner_number, x.corner);
    }

    void point_line(int number, const vec3& p) {
        if (!room()) return;
        name_cell(number);
        if (!entered(number)) value_cells(offset(p, reference_));
        end_line(number, p);
    }

    PipeEntity* e_;
    int n_;
    EkmPointNumbers& points_;
    std::vector<bool> entered_;
    vec3 reference_;
    bool full_ = false;
    bool stopped_ = false;
};

}  // namespace

// ---- point numbers ----------------------------------------------------------------

EkmPointNumbers::EkmPointNumbers(int capacity) : capacity_(capacity) {
    if (capacity > 0 && capacity <= kMaxPoints) points_ = traced_calloc<vec3>(static_cast<size_t>(capacity));
}

size_t EkmPointNumbers::CellHash::operator()(const Cell& c) const {
    const uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull ^
                       static_cast<uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full ^
                       static_cast<uint64_t>(c.z) * 0x165667B19E3779F9ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

EkmPointNumbers::Cell EkmPointNumbers::cell_of(const vec3& p) {
    // Cells twice the tolerance wide; far-out coordinates share the outer
    // cells, which keeps neighbours neighbours.
    static constexpr double kWidth = 2 * kTolerance;
    static constexpr double kOuter = 1.0e15;
    auto index = [](float v) {
        const double q = std::floor(static_cast<double>(v) / kWidth);
        return static_cast<int64_t>(std::isfinite(q) ? std::clamp(q, -kOuter, kOuter) : 0.0);
    };
    return Cell{index(p.x), index(p.y), index(p.z)};
}

int EkmPointNumbers::append(const vec3& p) {
    if (!points_ || count_ >= capacity_) return 0;
    points_[count_++] = p;
    return count_;
}

int EkmPointNumbers::number(const vec3& p, bool& is_new) {
    auto same = [](float a, float b) { return std::fabs(static_cast<double>(a) - b) < kTolerance; };
    const Cell c = cell_of(p);
    int found = 0;
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dz = -1; dz <= 1; ++dz) {
                const auto cell = cells_.find(Cell{c.x + dx, c.y + dy, c.z + dz});
                if (cell == cells_.end()) continue;
                for (int n : cell->second) {
                    if (found != 0 && n >= found) break;
                    const vec3& q = points_[n - 1];
                    if (same(p.x, q.x) && same(p.y, q.y) && same(p.z, q.z)) found = n;
                }
            }
    is_new = found == 0;
    if (found != 0) return found;
    const int n = append(p);
    if (n != 0) cells_[c].push_back(n);
    return n;
}

int EkmPointNumbers::corner() { return append(vec3{kPlaceholder, kPlaceholder, kPlaceholder}); }

bool ekm_import(std::string_view name) {
    const std::string base(name.substr(0, name.find_last_not_of(' ') + 1));
    return ekm_import_file(base + ".ekm", base);
}

bool ekm_import_file(const std::string& path, std::string_view base) {
    scr_push();
    wait_on();
    free_drawing_tables();
    Tables tables;
    if (!read_tables(path, tables)) {
        scr_pop();
        return false;
    }
    db_new(base);
    status_line("%s %s", msg_text(kMsgReading), path.c_str());
    const int needed = 2 * tables.lines + 3 * tables.arcs;
    {
        EkmPointNumbers points(needed);
        if (needed > kMaxPoints || (needed > 0 && !points.ready()))
            internal_error("ekmin", kErrPointTable);
        else
            ListingBuilder(tables, points, needed).build();
    }
    put_i16(model().global, gcr::kChanges, 1);
    wait_seconds(2);
    scr_pop();
    return true;
}

}  // namespace ravo
