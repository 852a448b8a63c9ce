#include "interchange/pcfout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

#include "core/encode.h"
#include "core/message.h"
#include "core/program.h"
#include "core/report.h"
#include "db/dbm.h"
#include "db/model.h"
#include "engine/lines.h"
#include "interchange/pcf.h"
#include "interchange/scene.h"
#include "interchange/tnf.h"
#include "interchange/whole_file.h"
#include "values/bytes.h"
#include "values/dvec3.h"

namespace ravo {

namespace {

constexpr uint16_t kMsgWriting = 15602;
constexpr uint16_t kMsgCantCreate = 15613;
constexpr uint16_t kMsgWriteFailed = 15614;
constexpr uint16_t kMsgWithout = 15618;
constexpr uint16_t kMsgBranchless = 15619;
constexpr uint16_t kMsgNoComponent = 15620;
constexpr uint16_t kMsgBadPoints = 15621;
constexpr uint16_t kMsgCornerBends = 15622;
constexpr uint16_t kMsgNoRoom = 15623;
constexpr uint16_t kMsgShared = 15624;
// The 3D exports' phrase for the same.
constexpr uint16_t kMsgNoPoint = 15405;

constexpr int kDecimals = 4;
constexpr double kZeroLength = 1.0e-6;
constexpr double kInchesPerFoot = 12;
// A tee's ends stand one outside diameter from its centre; a pipe without
// one takes this many inches.
constexpr double kFallbackDiameterInches = 1;

enum class Body { Pipe, Valve, Reducer };

// A point line as the file sees it: in the file's frame and unit.
struct Point {
    bool valid = false;
    dvec3 at, arrive, leave;  // a bend arrives at its near node, leaves by its far node
    std::optional<SceneBend> bend;
    std::string size;  // the nominal size of its section
    double diameter = 0;
    int root = 0;  // the first line naming the same point
};

// A short component taken out of a piece at one of its ends.
struct Cut {
    double from, to;  // distances from the end
};

// A straight piece between two point lines, and what is taken out of it at
// each end (a tee's run or branch, flanges).
struct Piece {
    int from_line = 0, to_line = 0;
    dvec3 end[2];
    dvec3 inward[2];  // unit directions into the piece from each end
    double length = 0;
    double used[2] = {0, 0};
    std::vector<Cut> flanges[2];
    Body body = Body::Pipe;
    int body_row = 0;  // the valve or reducer row

    dvec3 point(int e, double distance) const { return add(end[e], mul(inward[e], distance)); }
    bool room_for(double f) const { return length - used[0] - used[1] > f + kZeroLength; }
};

// The ends of pieces that meet at one point of the listing.
struct PieceEnd {
    int piece, end;
};

std::string number(double v) { return pcf_number(v, kDecimals); }

class Writer {
public:
    std::string write(std::string& skipped) {
        const uint8_t* g = model().global;
        english_ = get_u16(g, gcr::kUnits) == kUnitsEnglish;
        z_up_ = get_i16(g, gcr::kVerticalAxis) != 0;
        const int count = line_count();
        points_.assign(static_cast<size_t>(count) + 1, Point{});
        piece_of_.assign(static_cast<size_t>(count) + 1, -1);
        for (int line = 1; line <= count; ++line) read_point(line);
        for (int line = 1; line <= count; ++line) add_piece(line);
        for (int line = 1; line <= count; ++line) claim_in_line(line);
        for (const auto& [root, ends] : meeting_) add_tee(root, ends);
        for (int line = 1; line <= count; ++line) add_flanges(line);
        header();
        for (int line = 1; line <= count; ++line) write_line(line);
        skipped = skipped_phrases();
        return std::move(text_);
    }

private:
    // ---- the points and pieces ---------------------------------------------

    dvec3 file_point(const vec3& p) const {
        const dvec3 d = dvec(p);
        const dvec3 turned = z_up_ ? d : dvec3{d.x, -d.z, d.y};
        return english_ ? mul(turned, kInchesPerFoot) : turned;
    }

    double file_length(double model_length) const {
        return english_ ? model_length * kInchesPerFoot : model_length;
    }

    void read_point(int line) {
        if (!is_point_line(line)) return;
        const LineRow row(line_ptr(line));
        Point& p = points_[static_cast<size_t>(line)];
        const vec3 at = row_point(row);
        if (!scene_point_valid(at)) {
            ++bad_points_;
            return;
        }
        p.valid = true;
        p.at = p.arrive = p.leave = file_point(at);
        if (row.kind() == kBendPointLine) {
            p.bend = scene_bend(row);
            if (p.bend) {
                p.arrive = file_point(p.bend->near_node);
                p.leave = file_point(p.bend->far_node);
            } else {
                ++corner_bends_;
            }
        }
        uint8_t* section = db_row(row.pipe_section(), kPipeSectionRow);
        if (section) p.size = tnf_trim(PipeSection(section).nominal_size());
        p.diameter = file_length(section_diameter(row.pipe_section()));
        if (p.diameter <= 0) p.diameter = english_ ? kFallbackDiameterInches : kFallbackDiameterInches * 25.4;
        p.root = line;
        if (row.kind() == kPointLine)
            for (int same = PointLineRow(row.bytes()).prev_same(); same != 0;
                 same = PointLineRow(line_ptr(same)).prev_same())
                p.root = same;
    }

    const Point& point(int line) const { return points_[static_cast<size_t>(line)]; }

    void add_piece(int line) {
        const int previous = prev_connected(line);
        if (previous == 0 || !point(line).valid || !point(previous).valid) return;
        Piece piece;
        piece.from_line = previous;
        piece.to_line = line;
        piece.end[0] = point(previous).leave;
        piece.end[1] = point(line).arrive;
        const dvec3 along = sub(piece.end[1], piece.end[0]);
        piece.length = len(along);
        // Touching bends leave no straight piece between them.
        if (piece.length < kZeroLength) return;
        piece.inward[0] = unit(along);
        piece.inward[1] = mul(piece.inward[0], -1);
        pieces_.push_back(piece);
        const int id = static_cast<int>(pieces_.size()) - 1;
        piece_of_[static_cast<size_t>(line)] = id;
        // Bends' nodes are no points where pipes meet.
        if (!point(previous).bend) meeting_[point(previous).root].push_back({id, 0});
        if (!point(line).bend) meeting_[point(line).root].push_back({id, 1});
    }

    // The piece that arrives at a line and the one that leaves it.
    int arriving(int line) const { return piece_of_[static_cast<size_t>(line)]; }
    int leaving(int line) const {
        const int next = next_connected(line);
        return next == 0 ? -1 : piece_of_[static_cast<size_t>(next)];
    }

    template <typename F>
    void each_element(int line, F f) const {
        if (!is_point_line(line)) return;
        const LineRow row(line_ptr(line));
        for (int slot = 0; slot < 3; ++slot) {
            const int n = row.attached(slot);
            uint8_t* element = db_row(n);
            if (element) f(n, element);
        }
    }

    // A valve or reducer spans the segment that leaves its point, or the one
    // arriving at the last point of a run.
    void claim_in_line(int line) {
        each_element(line, [&](int n, uint8_t* element) {
            if (element[0] != kValveRow && element[0] != kReducerRow) return;
            if (!point(line).valid) return void(++no_point_);
            int piece = leaving(line);
            if (piece < 0 && next_connected(line) == 0) piece = arriving(line);
            if (piece < 0 || pieces_[static_cast<size_t>(piece)].body != Body::Pipe) return void(++shared_);
            Piece& p = pieces_[static_cast<size_t>(piece)];
            p.body = element[0] == kValveRow ? Body::Valve : Body::Reducer;
            p.body_row = n;
        });
    }

    // ---- tees -----------------------------------------------------------

    struct Tee {
        int root;
        dvec3 centre;
        std::vector<PieceEnd> run, branches;
        double offset;
    };

    // Three or four pieces meeting make a tee or a cross: the two most
    // nearly in line are its run, the others its branches, each end one
    // outside diameter from the centre.
    void add_tee(int root, const std::vector<PieceEnd>& ends) {
        if (ends.size() < 3 || ends.size() > 4) return;
        size_t best_a = 0, best_b = 1;
        double straightest = 2;
        for (size_t a = 0; a < ends.size(); ++a)
            for (size_t b = a + 1; b < ends.size(); ++b) {
                const double c = dot(direction(ends[a]), direction(ends[b]));
                if (c < straightest) {
                    straightest = c;
                    best_a = a;
                    best_b = b;
                }
            }
        Tee tee;
        tee.root = root;
        tee.centre = point(root).at;
        tee.run = {ends[best_a], ends[best_b]};
        for (size_t i = 0; i < ends.size(); ++i)
            if (i != best_a && i != best_b) tee.branches.push_back(ends[i]);
        tee.offset = point(root).diameter;
        for (const PieceEnd& e : ends) {
            const Piece& p = pieces_[static_cast<size_t>(e.piece)];
            // Room is left for the pipe between two tees.
            tee.offset = std::min(tee.offset, p.length / 3);
        }
        for (const PieceEnd& e : ends) pieces_[static_cast<size_t>(e.piece)].used[e.end] = tee.offset;
        tee_at_[root] = static_cast<int>(tees_.size());
        tees_.push_back(tee);
    }

    dvec3 direction(const PieceEnd& e) const { return pieces_[static_cast<size_t>(e.piece)].inward[e.end]; }

    // ---- flanges ----------------------------------------------------------

    struct Side {
        int piece = -1, end = 0;
    };

    void add_flanges(int line) {
        each_element(line, [&](int, uint8_t* element) {
            if (element[0] != kFlangeRow) return;
            if (!point(line).valid) return void(++no_point_);
            add_flange(line, AttachedRow(element));
        });
    }

    // A flange stands where its point is (on a bend, at the node its
    // position names) and faces the valve or reducer beside it, or the end
    // of the run; it is taken out of the pipe on the other side, else out of
    // the piece it faces.
    void add_flange(int line, const AttachedRow& flange) {
        Side before{arriving(line), 1}, after{leaving(line), 0};
        if (point(line).bend) {
            if (position_field(flange.bend_position().c_str()) == kNodeFar)
                before = Side{};
            else
                after = Side{};
        }
        auto in_line = [&](const Side& s) { return s.piece >= 0 && pieces_[static_cast<size_t>(s.piece)].body != Body::Pipe; };
        Side faced = after, other = before;
        if (in_line(before) && !in_line(after)) std::swap(faced, other);
        else if (!in_line(after) && before.piece < 0 && after.piece >= 0) std::swap(faced, other);
        for (const Side& s : {other, faced}) {
            if (s.piece < 0) continue;
            Piece& p = pieces_[static_cast<size_t>(s.piece)];
            const double f = point(p.to_line).diameter / 3;
            if (!p.room_for(f)) continue;
            p.flanges[s.end].push_back({p.used[s.end], p.used[s.end] + f});
            p.used[s.end] += f;
            return;
        }
        ++no_room_;
    }

    // ---- the file ----------------------------------------------------------

    void put(const std::string& line) { text_ += line + "\r\n"; }
    void attribute(const std::string& name, const std::string& value) { put("    " + name + " " + value); }
    void point_attribute(const char* name, const dvec3& at, const std::string& bore) {
        attribute(name, number(at.x) + " " + number(at.y) + " " + number(at.z) + " " + (bore.empty() ? "0" : bore));
    }

    void header() {
        put("ISOGEN-FILES ISOGEN.FLS");
        put("UNITS-BORE INCH");
        put(english_ ? "UNITS-CO-ORDS INCH" : "UNITS-CO-ORDS MM");
        put(english_ ? "UNITS-WEIGHT LBS" : "UNITS-WEIGHT KGS");
        put("UNITS-BOLT-DIA INCH");
        put(english_ ? "UNITS-BOLT-LENGTH INCH" : "UNITS-BOLT-LENGTH MM");
        put("PIPELINE-REFERENCE " + model_name_trimmed());
    }

    void write_line(int line) {
        const int piece = arriving(line);
        if (piece >= 0) write_piece(pieces_[static_cast<size_t>(piece)]);
        const Point& p = point(line);
        if (p.bend) write_elbow(p);
        const auto tee = tee_at_.find(line);
        if (tee != tee_at_.end()) write_tee(tees_[static_cast<size_t>(tee->second)]);
        write_elements(line);
    }

    void write_piece(const Piece& p) {
        const std::string& size = point(p.to_line).size;
        for (const Cut& c : p.flanges[0]) write_flange(p.point(0, c.from), p.point(0, c.to), size);
        const dvec3 a = p.point(0, p.used[0]), b = p.point(1, p.used[1]);
        switch (p.body) {
        case Body::Pipe:
            put("PIPE");
            point_attribute("END-POINT", a, size);
            point_attribute("END-POINT", b, size);
            break;
        case Body::Valve: write_valve(p, a, b, size); break;
        case Body::Reducer:
            put("REDUCER-CONCENTRIC");
            point_attribute("END-POINT", a, point(p.from_line).size);
            point_attribute("END-POINT", b, size);
            attribute("SKEY", "RCBW");
            break;
        }
        for (auto c = p.flanges[1].rbegin(); c != p.flanges[1].rend(); ++c)
            write_flange(p.point(1, c->to), p.point(1, c->from), size);
    }

    void write_valve(const Piece& p, const dvec3& a, const dvec3& b, const std::string& size) {
        put("VALVE");
        point_attribute("END-POINT", a, size);
        point_attribute("END-POINT", b, size);
        attribute("SKEY", "VVFL");
        // The valve's second value is its weight.
        uint8_t* row = db_row(p.body_row, kValveRow);
        const std::string weight = row ? tnf_trim(Valve(row).value(0)) : std::string();
        char* end = nullptr;
        const double w = std::strtod(weight.c_str(), &end);
        if (!weight.empty() && *end == '\0' && std::isfinite(w)) attribute("WEIGHT", number(w));
    }

    void write_flange(const dvec3& a, const dvec3& b, const std::string& size) {
        put("FLANGE");
        point_attribute("END-POINT", a, size);
        point_attribute("END-POINT", b, size);
        attribute("SKEY", "FLWN");
    }

    void write_elbow(const Point& p) {
        put("ELBOW");
        point_attribute("END-POINT", p.arrive, p.size);
        point_attribute("END-POINT", p.leave, p.size);
        point_attribute("CENTRE-POINT", p.at, p.size);
        const double turned =
            std::acos(std::clamp(dot(unit(sub(p.at, p.arrive)), unit(sub(p.leave, p.at))), -1.0, 1.0));
        attribute("ANGLE", std::to_string(std::lround(turned * 18000 / std::numbers::pi)));
        attribute("BEND-RADIUS", number(file_length(p.bend->radius)));
        attribute("SKEY", "ELBW");
    }

    void write_tee(const Tee& t) {
        put(t.branches.size() > 1 ? "CROSS" : "TEE");
        const std::string& size = point(t.root).size;
        for (const PieceEnd& e : t.run) point_attribute("END-POINT", end_of(t, e), size_of(e));
        point_attribute("CENTRE-POINT", t.centre, size);
        const char* names[] = {"BRANCH1-POINT", "BRANCH2-POINT"};
        for (size_t i = 0; i < t.branches.size(); ++i)
            point_attribute(names[i], end_of(t, t.branches[i]), size_of(t.branches[i]));
        attribute("SKEY", t.branches.size() > 1 ? "CRBW" : "TEBW");
    }

    // Where the tee meets a piece, from the same numbers as the piece's end.
    dvec3 end_of(const Tee& t, const PieceEnd& e) const {
        return pieces_[static_cast<size_t>(e.piece)].point(e.end, t.offset);
    }
    const std::string& size_of(const PieceEnd& e) const {
        return point(pieces_[static_cast<size_t>(e.piece)].to_line).size;
    }

    void write_elements(int line) {
        each_element(line, [&](int, uint8_t* element) {
            switch (element[0]) {
            case kValveRow:
            case kReducerRow:
            case kFlangeRow: return;
            case kTeeRow:
                if (tee_at_.count(point(line).root) == 0) ++branchless_;
                return;
            case kAnchorRow: return write_support(line, "ANCHOR");
            case kSupportRow: {
                const int type = Support(element).type();
                if (type >= kRigid && type <= kLimitStop)
                    return write_support(line, std::string(kTnfSupportKeywords[type - 1]));
                break;
            }
            default: break;
            }
            ++no_component_;
        });
    }

    // A support stands at its point, on a bend at the bend point; its name
    // is the neutral file's keyword for its kind.
    void write_support(int line, const std::string& name) {
        const Point& p = point(line);
        if (!p.valid) return void(++no_point_);
        put("SUPPORT");
        point_attribute("CO-ORDS", p.at, p.size);
        attribute("NAME", name);
    }

    std::string skipped_phrases() const {
        std::string list;
        auto phrase = [&](int count, uint16_t message) {
            if (count > 0) list += (list.empty() ? "" : ", ") + std::string(msg_text(message)) + " (" + std::to_string(count) + ")";
        };
        phrase(bad_points_, kMsgBadPoints);
        phrase(no_point_, kMsgNoPoint);
        phrase(corner_bends_, kMsgCornerBends);
        phrase(branchless_, kMsgBranchless);
        phrase(no_room_, kMsgNoRoom);
        phrase(shared_, kMsgShared);
        phrase(no_component_, kMsgNoComponent);
        return list;
    }

    bool english_ = true, z_up_ = false;
    std::vector<Point> points_;
    std::vector<Piece> pieces_;
    std::vector<int> piece_of_;
    std::map<int, std::vector<PieceEnd>> meeting_;
    std::vector<Tee> tees_;
    std::map<int, int> tee_at_;
    int bad_points_ = 0, no_point_ = 0, corner_bends_ = 0, branchless_ = 0, no_room_ = 0, shared_ = 0, no_component_ = 0;
    std::string text_;
};

}  // namespace

std::string pcf_text(std::string& skipped) { return Writer().write(skipped); }

bool pcf_write(const std::string& path) {
    std::string skipped;
    const std::string text = pcf_text(skipped);
    if (!skipped.empty()) warn_box("%s %s: %s", path.c_str(), msg_text(kMsgWithout), skipped.c_str());
    return write_whole_file(path, text, kMsgCantCreate, kMsgWriteFailed);
}

void pcf_export() { export_scene_file(kMsgWriting, "pcf", pcf_write); }

}  // namespace ravo
