// A stroke sink that records what a replay draws, for the symbol tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/plotsymb.h"

namespace ravo {

struct Segment {
    double x0, y0, x1, y1;
};
struct Box {
    double xlo, ylo, xhi, yhi;
};
struct Spot {
    double x, y;
};

class StrokeRecorder : public StrokeSink {
public:
    void move(double x, double y) override {
        pen = {x, y};
        moves.push_back(pen);
    }
    void relative_move(double dx, double dy) override { move(pen.x + dx, pen.y + dy); }
    void relative_line(double dx, double dy) override {
        Spot end{pen.x + dx, pen.y + dy};
        segments.push_back({pen.x, pen.y, end.x, end.y});
        pen = end;
    }

    // Whether a segment was drawn between the two points, either way round.
    bool has_segment(double x0, double y0, double x1, double y1, double tol = 1e-5) const {
        auto near = [tol](double a, double b) { return std::fabs(a - b) <= tol; };
        return std::any_of(segments.begin(), segments.end(), [&](const Segment& s) {
            return (near(s.x0, x0) && near(s.y0, y0) && near(s.x1, x1) && near(s.y1, y1)) ||
                   (near(s.x0, x1) && near(s.y0, y1) && near(s.x1, x0) && near(s.y1, y0));
        });
    }

    Box drawn_box() const {
        Box b{1e30, 1e30, -1e30, -1e30};
        for (const Segment& s : segments) {
            b.xlo = std::min({b.xlo, s.x0, s.x1});
            b.ylo = std::min({b.ylo, s.y0, s.y1});
            b.xhi = std::max({b.xhi, s.x0, s.x1});
            b.yhi = std::max({b.yhi, s.y0, s.y1});
        }
        return b;
    }

    Spot pen{0, 0};
    std::vector<Spot> moves;
    std::vector<Segment> segments;
};

}  // namespace ravo
