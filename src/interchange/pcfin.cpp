#include "interchange/pcfin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <numbers>
#include <unordered_map>

#include "core/message.h"
#include "core/problems.h"
#include "core/report.h"
#include "db/graphic_template.h"
#include "db/libutil.h"
#include "db/model.h"
#include "interchange/interchange.h"
#include "interchange/tnf.h"
#include "interchange/tnfin.h"
#include "platform/dos.h"
#include "values/bytes.h"

namespace ravo {

namespace {

constexpr uint16_t kMsgReading = 15600;
constexpr uint16_t kMsgCantOpen = 15601;
constexpr uint16_t kMsgSkipped = 15611;
constexpr uint16_t kMsgCorner = 15612;
constexpr uint16_t kMsgUnknownSizes = 15617;

// Ends closer than this (in the file's co-ordinate unit) are one point.
constexpr double kJointMm = 0.5;
constexpr double kJointInch = 0.02;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kKilogramsPerPound = 0.45359237;
// Coordinates beyond this cannot be a model's (nor kept on a grid).
constexpr double kHugeCoordinate = 1.0e9;
// The widest number a field of the neutral file holds.
constexpr size_t kFieldWidth = 8;

// The nominal size of a DN, as the component library keys it.
struct DnSize {
    int dn;
    std::string_view size;
};
constexpr DnSize kDnSizes[] = {
    {15, "0.5"},  {20, "0.75"}, {25, "1"},   {32, "1.25"}, {40, "1.5"}, {50, "2"},   {65, "2.5"},
    {80, "3"},    {100, "4"},   {125, "5"},  {150, "6"},   {200, "8"},  {250, "10"}, {300, "12"},
    {350, "14"},  {400, "16"},  {450, "18"}, {500, "20"},  {550, "22"}, {600, "24"},
};

// A number in `decimals` places at most, trailing zeros dropped.
std::string short_number(double v, int decimals) {
    std::string s = pcf_number(v, decimals);
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

// A number as exact as a field of the neutral file holds it; nothing when
// it does not fit one.
std::optional<std::string> field_number(double v) {
    for (int decimals = 4; decimals >= 0; --decimals) {
        std::string s = short_number(v, decimals);
        if (s.size() <= kFieldWidth) return s;
    }
    return std::nullopt;
}

double parsed(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

enum class Role { Pipe, Elbow, Tee, Branch, Valve, Flange, Reducer };

struct Edge {
    int a = 0, b = 0;
    int comp = 0;
    Role role = Role::Pipe;
    int section_a = 0, section_b = 0;  // the sections at the two ends
    bool visited = false;
    int from = -1;  // the node the walk left it by
};

enum class Hung { Tee, Olet, Valve, Flange, Reducer, Support, Anchor };

// A support or component to hang on a point: on a node, or (a valve or a
// reducer) on the node the walk enters its edge by.
struct Element {
    Hung kind;
    int node = -1, edge = -1;
    std::optional<double> weight;  // in the model's weight unit
};

struct Node {
    dvec3 at;
    int line = 0;          // of the first component that met here
    int ends = 0;          // component ends that meet here
    int bend_of_end = -1;  // an elbow's end: the elbow's bend node
    bool bend = false;     // an elbow's CENTRE-POINT
    bool corner = false;   // a bend whose geometry does not meet its ends
    double radius = 0;     // of the bend, in the file's co-ordinate unit
    int elbow_edge[2] = {-1, -1};  // of a bend node: its edges to the two ends
    std::vector<int> edges;
    std::vector<int> comps;  // the components with an end here
    // Filled by the walk.
    bool visited = false;
    int name = 0;
    dvec3 reached;          // where the written offsets put it, in model units
    int near_side = -1;     // of a bend node: the end the walk arrived by
};

// Points by grid cells of the joint tolerance, so that a look-up compares
// only the points of the neighbouring cells.
class Grid {
public:
    explicit Grid(double cell) : cell_(cell) {}
    void add(const dvec3& p, int node) { cells_[key(cell_of(p.x), cell_of(p.y), cell_of(p.z))].push_back({p, node}); }
    int find(const dvec3& p) const {
        const long long cx = cell_of(p.x), cy = cell_of(p.y), cz = cell_of(p.z);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    const auto it = cells_.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == cells_.end()) continue;
                    for (const Entry& e : it->second)
                        if (len(sub(e.at, p)) <= cell_) return e.node;
                }
        return -1;
    }

private:
    struct Entry {
        dvec3 at;
        int node;
    };
    long long cell_of(double v) const { return static_cast<long long>(std::floor(v / cell_)); }
    static uint64_t key(long long x, long long y, long long z) {
        return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
               static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
    }
    double cell_;
    std::unordered_map<uint64_t, std::vector<Entry>> cells_;
};

// One line of the listing as the walk writes it.
struct LineOut {
    int node;
    bool from;
    bool again;  // names a point written before
    int edge;    // the edge it arrives by (-1 on a FROM line)
};

class Builder {
public:
    explicit Builder(const PcfFile& file)
        : file_(file),
          tolerance_(file.coords_mm ? kJointMm : kJointInch),
          joints_(tolerance_),
          all_(tolerance_),
          comp_edges_(file.components.size()),
          comp_nodes_(file.components.size()) {}

    PcfNeutral build() {
        for (size_t i = 0; i < file_.components.size() && !out_.fault; ++i) join_gasket(static_cast<int>(i));
        for (size_t i = 0; i < file_.components.size() && !out_.fault; ++i) place(static_cast<int>(i));
        for (size_t i = 0; i < file_.components.size() && !out_.fault; ++i) place_on_pipe(static_cast<int>(i));
        if (out_.fault) return std::move(out_);
        for (size_t e = 0; e < edges_.size(); ++e) {
            nodes_[static_cast<size_t>(edges_[e].a)].edges.push_back(static_cast<int>(e));
            nodes_[static_cast<size_t>(edges_[e].b)].edges.push_back(static_cast<int>(e));
        }
        for (size_t i = 0; i < file_.components.size(); ++i) face_flange(static_cast<int>(i));
        for (Node& n : nodes_)
            if (n.bend) check_bend(n);
        walk();
        write();
        return std::move(out_);
    }

private:
    const PcfComponent& comp(int i) const { return file_.components[static_cast<size_t>(i)]; }

    void fault(int line, uint16_t message, std::string detail) {
        if (!out_.fault) out_.fault = PcfFault{line, message, std::move(detail)};
    }

    bool in_range(const dvec3& p, int line) {
        for (double c : {p.x, p.y, p.z})
            if (!(std::fabs(c) < kHugeCoordinate)) {
                fault(line, kMsgPcfTooLarge, pcf_number(c, 4));
                return false;
            }
        return true;
    }

    int new_node(const dvec3& at, int line) {
        Node n;
        n.at = at;
        n.line = line;
        nodes_.push_back(n);
        const int id = static_cast<int>(nodes_.size()) - 1;
        all_.add(at, id);
        return id;
    }

    int find_or_make_joint(const dvec3& at, int line) {
        int n = joints_.find(at);
        if (n < 0) {
            n = new_node(at, line);
            joints_.add(at, n);
        }
        return n;
    }

    // The joint at `at`, made when there is none; one more component end
    // meets there.
    int joint(const dvec3& at, int c) {
        if (!in_range(at, comp(c).line)) return -1;
        const int n = find_or_make_joint(at, comp(c).line);
        Node& node = nodes_[static_cast<size_t>(n)];
        if (++node.ends > 2) fault(comp(c).line, kMsgPcfCrowded, comp(c).keyword);
        node.comps.push_back(c);
        comp_nodes_[static_cast<size_t>(c)].push_back(n);
        return n;
    }

    // A gasket or a weld is no piece of pipe: its two ends are one joint.
    void join_gasket(int c) {
        const PcfComponent& g = comp(c);
        if (g.kind != PcfKind::Gasket && g.kind != PcfKind::Weld) return;
        if (!in_range(g.ends[0].at, g.line) || !in_range(g.ends[1].at, g.line)) return;
        const int n = find_or_make_joint(g.ends[0].at, g.line);
        if (joints_.find(g.ends[1].at) < 0) joints_.add(g.ends[1].at, n);
    }

    // The section of a bore: the index of its nominal size.
    int section(double bore, int line) {
        std::string key;
        if (file_.bore_mm) {
            const long dn = std::fabs(bore) < 1.0e6 ? std::lround(bore) : -1;
            for (const DnSize& d : kDnSizes)
                if (d.dn == dn && std::fabs(bore - static_cast<double>(dn)) < 0.01) key = std::string(d.size);
            if (key.empty()) {
                fault(line, kMsgPcfNoDn, pcf_number(bore, 1));
                return 0;
            }
        } else {
            key = short_number(bore, 4);
        }
        const auto at = std::find(sizes_.begin(), sizes_.end(), key);
        if (at != sizes_.end()) return static_cast<int>(at - sizes_.begin());
        sizes_.push_back(key);
        if (lib_find(kLibPipeType, key.c_str()) == 0) out_.unknown_sizes.push_back(key);
        return static_cast<int>(sizes_.size()) - 1;
    }

    int add_edge(int a, int b, int c, Role role, double bore_a, double bore_b) {
        if (a < 0 || b < 0) return -1;
        if (a == b) {
            fault(comp(c).line, kMsgPcfZeroLength, comp(c).keyword);
            return -1;
        }
        Edge e;
        e.a = a;
        e.b = b;
        e.comp = c;
        e.role = role;
        e.section_a = section(bore_a, comp(c).line);
        e.section_b = section(bore_b, comp(c).line);
        edges_.push_back(e);
        const int id = static_cast<int>(edges_.size()) - 1;
        comp_edges_[static_cast<size_t>(c)].push_back(id);
        return id;
    }

    void place(int c) {
        const PcfComponent& p = comp(c);
        switch (p.kind) {
        case PcfKind::Gasket:
        case PcfKind::Weld:
        case PcfKind::Olet:
        case PcfKind::Support: return;
        case PcfKind::Cap: joint(p.ends[0].at, c); return;
        case PcfKind::Blind:
            if (p.ends.size() < 2) {
                joint(p.ends[0].at, c);
                return;
            }
            break;
        case PcfKind::Elbow: return place_elbow(c);
        case PcfKind::Tee: return place_tee(c);
        default: break;
        }
        const int a = joint(p.ends[0].at, c), b = joint(p.ends[1].at, c);
        const int e = add_edge(a, b, c, role_of(p.kind), p.ends[0].bore, p.ends[1].bore);
        if (e < 0) return;
        if (p.kind == PcfKind::Valve) elements_.push_back({Hung::Valve, -1, e, weight_of(p)});
        if (p.kind == PcfKind::Reducer) elements_.push_back({Hung::Reducer, -1, e, {}});
    }

    static Role role_of(PcfKind kind) {
        switch (kind) {
        case PcfKind::Valve: return Role::Valve;
        case PcfKind::Flange: return Role::Flange;
        case PcfKind::Reducer: return Role::Reducer;
        default: return Role::Pipe;
        }
    }

    std::optional<double> weight_of(const PcfComponent& p) const {
        if (!p.weight) return std::nullopt;
        // English models weigh in pounds, the others in kilograms.
        const bool model_kg = file_.coords_mm;
        if (model_kg == file_.weight_kg) return *p.weight;
        return model_kg ? *p.weight * kKilogramsPerPound : *p.weight / kKilogramsPerPound;
    }

    void place_elbow(int c) {
        const PcfComponent& p = comp(c);
        if (!in_range(p.centre->at, p.line)) return;
        const int e1 = joint(p.ends[0].at, c), e2 = joint(p.ends[1].at, c);
        const int centre = new_node(p.centre->at, p.line);
        nodes_[static_cast<size_t>(centre)].bend = true;
        const int a = add_edge(e1, centre, c, Role::Elbow, p.ends[0].bore, p.ends[0].bore);
        const int b = add_edge(centre, e2, c, Role::Elbow, p.ends[1].bore, p.ends[1].bore);
        if (a < 0 || b < 0) return;
        Node& bend = nodes_[static_cast<size_t>(centre)];
        bend.elbow_edge[0] = a;
        bend.elbow_edge[1] = b;
        for (int end : {e1, e2})
            if (nodes_[static_cast<size_t>(end)].bend_of_end < 0) nodes_[static_cast<size_t>(end)].bend_of_end = centre;
        // The radius that puts the tangent points on the ends: the tangent
        // length over the tangent of half the angle turned.
        const dvec3 in = unit(sub(p.centre->at, p.ends[0].at)), out = unit(sub(p.ends[1].at, p.centre->at));
        const double turned = std::acos(std::clamp(dot(in, out), -1.0, 1.0));
        const double t1 = len(sub(p.centre->at, p.ends[0].at)), t2 = len(sub(p.ends[1].at, p.centre->at));
        if (t1 < tolerance_ || turned < 1.0e-6 || turned > std::numbers::pi - 1.0e-6 || std::fabs(t1 - t2) > tolerance_)
            bend.corner = true;
        else
            bend.radius = (t1 + t2) / 2 / std::tan(turned / 2);
    }

    void place_tee(int c) {
        const PcfComponent& p = comp(c);
        if (!in_range(p.centre->at, p.line)) return;
        const int a = joint(p.ends[0].at, c), b = joint(p.ends[1].at, c);
        const int centre = new_node(p.centre->at, p.line);
        add_edge(a, centre, c, Role::Tee, p.ends[0].bore, p.ends[0].bore);
        add_edge(centre, b, c, Role::Tee, p.ends[1].bore, p.ends[1].bore);
        for (const PcfPoint& branch : p.branches)
            add_edge(centre, joint(branch.at, c), c, Role::Branch, branch.bore, branch.bore);
        elements_.push_back({Hung::Tee, centre, -1, {}});
    }

    // Olets and supports stand on a point of the line or split the pipe
    // they sit on.
    void place_on_pipe(int c) {
        const PcfComponent& p = comp(c);
        if (p.kind != PcfKind::Olet && p.kind != PcfKind::Support) return;
        const dvec3 at = p.kind == PcfKind::Olet ? p.centre->at : p.co_ords->at;
        if (!in_range(at, p.line)) return;
        int n = p.kind == PcfKind::Olet ? joints_.find(at) : all_.find(at);
        if (n < 0) n = split_pipe(at);
        if (n < 0) return fault(p.line, kMsgPcfOffPipe, p.keyword);
        if (p.kind == PcfKind::Support) {
            const bool anchor = p.skey.starts_with("ANC") || p.name.starts_with("ANC");
            elements_.push_back({anchor ? Hung::Anchor : Hung::Support, n, -1, {}});
            return;
        }
        const PcfPoint& branch = p.branches[0];
        add_edge(n, joint(branch.at, c), c, Role::Branch, branch.bore, branch.bore);
        elements_.push_back({Hung::Olet, n, -1, {}});
    }

    // The node that splits the pipe passing through `at`; -1 when none does.
    int split_pipe(const dvec3& at) {
        for (size_t i = 0; i < edges_.size(); ++i) {
            const Edge e = edges_[i];
            if (e.role != Role::Pipe) continue;
            const dvec3 a = nodes_[static_cast<size_t>(e.a)].at, b = nodes_[static_cast<size_t>(e.b)].at;
            const dvec3 along = sub(b, a);
            const double length = len(along);
            const double s = dot(sub(at, a), along) / (length * length);
            if (s <= 0 || s >= 1 || len(sub(add(a, mul(along, s)), at)) > tolerance_) continue;
            const int n = new_node(at, comp(e.comp).line);
            edges_[i].b = n;
            Edge rest = e;
            rest.a = n;
            rest.section_a = e.section_b;
            edges_[i].section_b = e.section_a;
            edges_.push_back(rest);
            comp_edges_[static_cast<size_t>(e.comp)].push_back(static_cast<int>(edges_.size()) - 1);
            return n;
        }
        return -1;
    }

    // A flange's element stands at the end that faces its mating part: the
    // end not welded to a pipe, elbow, tee or reducer.
    void face_flange(int c) {
        const PcfComponent& p = comp(c);
        if (p.kind != PcfKind::Flange || comp_nodes_[static_cast<size_t>(c)].size() < 2) return;
        const auto& ends = comp_nodes_[static_cast<size_t>(c)];
        auto mating = [&](int n) {
            for (int other : nodes_[static_cast<size_t>(n)].comps) {
                if (other == c) continue;
                const PcfKind k = comp(other).kind;
                if (k != PcfKind::Flange && k != PcfKind::Blind && k != PcfKind::Valve && k != PcfKind::Gasket)
                    return false;
            }
            return true;
        };
        const int facing = mating(ends[0]) && !mating(ends[1]) ? ends[0] : ends[1];
        elements_.push_back({Hung::Flange, facing, -1, {}});
    }

    // ---- the geometry of the bends ----------------------------------------

    bool hidden(int n) const {
        const Node& node = nodes_[static_cast<size_t>(n)];
        return node.bend_of_end >= 0 && node.edges.size() == 2;
    }

    int other(int e, int n) const {
        const Edge& edge = edges_[static_cast<size_t>(e)];
        return edge.a == n ? edge.b : edge.a;
    }

    // The point of the listing beside a bend on the side of its end `end`:
    // the end itself when it is free, else the far end of the part joined
    // to it, or the bend of the next elbow.
    int listed_neighbour(int bend, int end) const {
        if (!hidden(end)) return end;
        const Node& e = nodes_[static_cast<size_t>(end)];
        for (int edge : e.edges) {
            const int beyond = other(edge, end);
            if (beyond == bend) continue;
            if (nodes_[static_cast<size_t>(beyond)].bend) return beyond;
            return hidden(beyond) ? nodes_[static_cast<size_t>(beyond)].bend_of_end : beyond;
        }
        return end;
    }

    // The listing makes a bend from its neighbours: they must lie on the
    // lines from the bend point through its ends, no nearer than the ends,
    // for its tangent points to come back on them.
    void check_bend(Node& bend) {
        if (!bend.corner) {
            const int self = static_cast<int>(&bend - nodes_.data());
            for (int side = 0; side < 2 && !bend.corner; ++side) {
                const int end = other(bend.elbow_edge[side], self);
                const int beside = listed_neighbour(self, end);
                const dvec3 to_end = sub(nodes_[static_cast<size_t>(end)].at, bend.at);
                const dvec3 to_beside = sub(nodes_[static_cast<size_t>(beside)].at, bend.at);
                const double along = dot(to_beside, unit(to_end));
                const double off = len(sub(to_beside, mul(unit(to_end), along)));
                if (along < len(to_end) - tolerance_ || off > tolerance_) bend.corner = true;
            }
        }
        if (bend.corner) out_.corner_elbows.push_back(bend.line);
    }

    // ---- the walk ----------------------------------------------------------

    void walk() {
        size_t first = 0;
        while (first < file_.components.size()) {
            const int pipeline = comp(static_cast<int>(first)).pipeline;
            size_t last = first;
            while (last < file_.components.size() && comp(static_cast<int>(last)).pipeline == pipeline) ++last;
            for (int start = run_start(first, last); start >= 0; start = run_start(first, last)) {
                pending_.push_back(start);
                while (!pending_.empty()) {
                    const int n = pending_.front();
                    pending_.pop_front();
                    if (unvisited(n) >= 0) run(n);
                }
            }
            first = last;
        }
    }

    int unvisited(int n) const {
        int found = -1;
        for (int e : nodes_[static_cast<size_t>(n)].edges) {
            const Edge& edge = edges_[static_cast<size_t>(e)];
            if (edge.visited) continue;
            // A run goes on along its own line before it takes a branch.
            if (edge.role != Role::Branch || edge.a != n) return e;
            if (found < 0) found = e;
        }
        return found;
    }

    // The first free end of the pipeline's components that is still to be
    // walked; else the first end of a component still to be walked (a
    // closed loop); -1 when all are walked.
    int run_start(size_t first, size_t last) const {
        for (size_t c = first; c < last; ++c)
            for (int n : comp_nodes_[c])
                if (nodes_[static_cast<size_t>(n)].edges.size() == 1 && unvisited(n) >= 0) return n;
        for (size_t c = first; c < last; ++c)
            for (int e : comp_edges_[c]) {
                const Edge& edge = edges_[static_cast<size_t>(e)];
                if (!edge.visited) return hidden(edge.a) ? edge.b : edge.a;
            }
        return -1;
    }

    void run(int start) {
        Node& s = nodes_[static_cast<size_t>(start)];
        lines_.push_back({start, true, s.visited, -1});
        s.visited = true;
        int at = start;
        for (int e = unvisited(at); e >= 0; e = unvisited(at)) {
            edges_[static_cast<size_t>(e)].visited = true;
            edges_[static_cast<size_t>(e)].from = at;
            if (unvisited(at) >= 0) pending_.push_back(at);
            const int to = other(e, at);
            Node& n = nodes_[static_cast<size_t>(to)];
            if (n.bend && !n.visited) n.near_side = at;
            if (n.visited) {
                // A loop closes on a point of the listing; an elbow's end or
                // bend cannot be named again and gets a point of its own.
                const bool again = !hidden(to) && !n.bend;
                lines_.push_back({to, false, again, e});
                return;
            }
            n.visited = true;
            if (!hidden(to)) lines_.push_back({to, false, false, e});
            at = to;
        }
    }

    // ---- the neutral file --------------------------------------------------

    // An element's point and its position on a bend ("" on a straight line).
    struct Spot {
        int node;
        std::string position;
    };
    Spot spot_of(int n) const {
        const Node& node = nodes_[static_cast<size_t>(n)];
        if (!hidden(n)) return {n, ""};
        const int bend = node.bend_of_end;
        return {bend, nodes_[static_cast<size_t>(bend)].near_side == n ? std::string(kTnfPositions[0])
                                                                          : std::string(kTnfPositions[2])};
    }

    Spot spot_of(const Element& e) const {
        if (e.edge < 0) return spot_of(e.node);
        // A valve or reducer spans the segment the walk leaves its first
        // point by; from an elbow's end, the bend's own line carries it.
        return {spot_of(edges_[static_cast<size_t>(e.edge)].from).node, ""};
    }

    std::string name_of(int n) const { return std::to_string(nodes_[static_cast<size_t>(n)].name); }

    dvec3 model_point(const dvec3& at) const { return file_.coords_mm ? at : mul(at, 1.0 / 12); }

    // The three coordinate texts of `v`, or nothing after the fault.
    std::optional<std::array<std::string, 3>> coordinates(const dvec3& v, int line) {
        std::array<std::string, 3> texts;
        const double c[3] = {v.x, v.y, v.z};
        for (int i = 0; i < 3; ++i) {
            const auto t = field_number(c[i]);
            if (!t) {
                fault(line, kMsgPcfTooLarge, pcf_number(c[i], 4));
                return std::nullopt;
            }
            texts[static_cast<size_t>(i)] = *t;
        }
        return texts;
    }

    std::string section_name(int s) {
        auto at = std::find(used_sections_.begin(), used_sections_.end(), s);
        if (at == used_sections_.end()) {
            used_sections_.push_back(s);
            at = used_sections_.end() - 1;
        }
        return "P" + std::to_string(at - used_sections_.begin() + 1);
    }

    int arriving_section(const LineOut& l) const {
        const Edge& e = edges_[static_cast<size_t>(l.edge)];
        return e.b == l.node ? e.section_b : e.section_a;
    }

    std::string line_record(size_t i, std::string& section) {
        const LineOut& l = lines_[i];
        Node& n = nodes_[static_cast<size_t>(l.node)];
        // A FROM line gives the section of the segment that leaves it.
        const LineOut* arriving = l.from ? (i + 1 < lines_.size() && !lines_[i + 1].from ? &lines_[i + 1] : nullptr) : &l;
        std::string given;
        if (arriving) {
            const std::string name = section_name(arriving_section(*arriving));
            if (name != section) given = section = name;
        }
        if (l.again) {
            reached_ = n.reached;
            if (l.from) return tnf_format("FROM", {name_of(l.node), "", "", "", given});
            return tnf_format("TO", {name_of(l.node), "", "", "", "", given});
        }
        // A point met again that cannot be named again (an elbow's end or
        // bend where a loop closes) is a straight point of its own.
        const bool first_time = n.name == 0;
        const std::string name = std::to_string(next_name_ += 10);
        if (first_time) n.name = next_name_;
        const dvec3 at = model_point(n.at);
        const auto texts = coordinates(l.from ? at : sub(at, reached_), n.line);
        if (!texts) return {};
        const dvec3 written{parsed((*texts)[0]), parsed((*texts)[1]), parsed((*texts)[2])};
        reached_ = l.from ? written : add(reached_, written);
        if (first_time) n.reached = reached_;
        if (l.from) return tnf_format("FROM", {name, (*texts)[0], (*texts)[1], (*texts)[2], given});
        std::string radius;
        if (n.bend && !n.corner && first_time) {
            const auto r = field_number(n.radius);
            if (!r) fault(n.line, kMsgPcfTooLarge, pcf_number(n.radius, 4));
            radius = r.value_or("");
        }
        return tnf_format("TO", {name, (*texts)[0], (*texts)[1], (*texts)[2], radius, given});
    }

    std::string element_record(const Element& e) {
        const Spot spot = spot_of(e);
        const std::string name = name_of(spot.node);
        switch (e.kind) {
        case Hung::Tee: return tnf_format("TEE", {name, std::string(kTnfTeeTypes[1])});
        case Hung::Olet: return tnf_format("TEE", {name, std::string(kTnfTeeTypes[0])});
        case Hung::Valve: {
            const auto weight = e.weight ? field_number(*e.weight) : std::nullopt;
            return tnf_format("VALVE", {name, "", weight.value_or("")});
        }
        case Hung::Flange: return tnf_format("FLANGE", {name, spot.position, std::string(kTnfFlangeTypes[1])});
        case Hung::Reducer: return tnf_format("REDUCER", {name});
        case Hung::Support: return tnf_format(kTnfSupportKeywords[0], {name, spot.position});
        case Hung::Anchor: return tnf_format("ANCHOR", {name, spot.position});
        }
        return {};
    }

    void write() {
        std::string& text = out_.text;
        for (size_t i = 0; i < file_.pipelines.size() && i < 6; ++i)
            text += tnf_format("TITLE", {file_.pipelines[i]}) + "\r\n";
        text += tnf_format("UNIT", {file_.coords_mm ? "SI" : "English"}) + "\r\n";
        std::string lines, section;
        for (size_t i = 0; i < lines_.size() && !out_.fault; ++i) lines += line_record(i, section) + "\r\n";
        for (int s : used_sections_) text += tnf_format("PIPE", {section_name(s), sizes_[static_cast<size_t>(s)], "STD"}) + "\r\n";
        text += lines;
        for (const Element& e : elements_) text += element_record(e) + "\r\n";
    }

    const PcfFile& file_;
    double tolerance_;
    Grid joints_, all_;
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::vector<Element> elements_;
    std::vector<std::vector<int>> comp_edges_, comp_nodes_;
    std::vector<std::string> sizes_;
    std::vector<int> used_sections_;
    std::deque<int> pending_;
    std::vector<LineOut> lines_;
    dvec3 reached_;
    int next_name_ = 0;
    PcfNeutral out_;
};

std::string read_whole(FILE* f) {
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

void report_fault(const PcfFault& f) { err_box("%s %d: %s", msg_text(f.message), f.line, f.detail.c_str()); }

// The new model's vertical axis is Z, as the file's is.
void make_z_up() {
    put_i16(model().global, gcr::kVerticalAxis, 1);
    uint8_t* record = model().graphic + gset::kRecord;
    for (int i = 0; i < 9; ++i) put_f32(record, grec::kViewMatrix + 4 * i, grec::kZUpView[i]);
}

}  // namespace

PcfNeutral pcf_to_neutral(const PcfFile& file) { return Builder(file).build(); }

bool pcf_import(std::string_view name) { return pcf_import_file(tnf_trim(name) + ".pcf", tnf_trim(name)); }

bool pcf_import_file(const std::string& path, std::string_view name) {
    FILE* f = open_import_input(path, kMsgCantOpen);
    if (!f) return false;
    const PcfRead read = pcf_read(read_whole(f));
    if (read.fault) {
        report_fault(*read.fault);
        return false;
    }
    const PcfNeutral neutral = pcf_to_neutral(read.file);
    if (neutral.fault) {
        report_fault(*neutral.fault);
        return false;
    }
    if (!tnf_import_text(neutral.text, path, name, kMsgReading)) return false;
    make_z_up();
    FileProblems problems(path);
    for (int line : neutral.corner_elbows) problems.warning("%s %d", msg_text(kMsgCorner), line);
    problems.finish();
    if (read.file.skipped > 0) warn_box("%s %d", msg_text(kMsgSkipped), read.file.skipped);
    if (!neutral.unknown_sizes.empty()) {
        std::string list;
        for (const std::string& s : neutral.unknown_sizes) list += (list.empty() ? "" : ", ") + s;
        warn_box("%s %s", msg_text(kMsgUnknownSizes), list.c_str());
    }
    return true;
}

}  // namespace ravo
