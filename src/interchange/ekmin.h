// Import of a Sketchmod model file (EKM file) into a new model: every line
// entity becomes a straight pipe and every arc a bend, their end points the
// points of the model, joined into runs, entered through the listing's line
// editing as if they were typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/alloc.h"
#include "values/math.h"

namespace ravo {

// Replaces the model in memory by the one drawn in `name` + ".ekm" (name
// without extension). The file is read whole first; when it cannot be read
// the fault is reported and the model in memory stays. Text entities are
// read but not turned into model data. True when the model was replaced.
bool ekm_import(std::string_view name);
// The same import from the file at `path`, the new model named `name`.
bool ekm_import_file(const std::string& path, std::string_view name);

// Numbers the points of the import: a point within 0.0005 in each
// coordinate of one already numbered gets that one's number (the first
// such in numbering order); any other point a new one. Corners of bends are
// never looked up: each takes a new number of its own. Numbers start at 1.
// The table holds `capacity` points, taken from the traced allocator.
class EkmPointNumbers {
public:
    explicit EkmPointNumbers(int capacity);

    // False when the table could not be had.
    bool ready() const { return points_ != nullptr; }
    // The point's number; `is_new` tells whether it was handed out now.
    // 0 when the table is full.
    int number(const vec3& p, bool& is_new);
    // A new number held by a placeholder that never matches a point.
    int corner();
    int count() const { return count_; }

private:
    // Points are filed by cells of a grid at least as wide as the
    // tolerance, so a match lies in the point's own cell or a neighbour.
    struct Cell {
        int64_t x, y, z;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        size_t operator()(const Cell& c) const;
    };
    static Cell cell_of(const vec3& p);
    int append(const vec3& p);

    TracedArray<vec3> points_;
    int capacity_ = 0;
    int count_ = 0;
    std::unordered_map<Cell, std::vector<int>, CellHash> cells_;
};

}  // namespace ravo
