// A small model made from neutral-file text, on a 640 x 480 page, with a
// recording output of the draw pass: what the symbol code hands the
// outputs, stroke by stroke.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "values/bytes.h"
#include "graphics/output.h"
#include "graphics/plotsymb.h"
#include "graphics_fixture.h"

namespace ravo::test {

// What a symbol handed to the outputs: its frame, strokes and placement.
struct SymbolRecord {
    SymbolFrame frame;
    std::span<const Stroke> strokes;
    SymbolPlacement placement;
    bool whole = false;  // a placement (from insert_symbol), not bare strokes
};

class RecordingOutput : public DrawOutput {
public:
    explicit RecordingOutput(OutputKind k = OutputKind::Svg) : kind_(k) {}
    OutputKind kind() const override { return kind_; }
    void layer(int category, int colour, bool shown) override {
        layers.push_back({category, colour, shown ? 1 : 0});
    }
    void group(int code) override { groups.push_back(code); }
    void strokes(const SymbolFrame& f, std::span<const Stroke> s) override {
        symbols.push_back({f, s, {}, false});
    }
    void insert_symbol(const SymbolPlacement& p) override {
        symbols.push_back({p.frame, p.strokes, p, true});
    }
    void whole_symbol(const SymbolPlacement& p) override { insert_symbol(p); }
    void move(vec2 p) override { moves.push_back(p); }
    void move_to_point(const ModelSpot& s) override { moves.push_back(s.view); }
    void text_first_line(vec2 at, vec2 direction, std::string_view text, float size) override {
        texts.push_back({at, direction, std::string(text), size, true});
    }
    void text_next_line(std::string_view text) override { texts.push_back({{}, {}, std::string(text), 0, false}); }

    struct Text {
        vec2 at, direction;
        std::string text;
        float size;
        bool first;
    };
    std::vector<Text> texts;

    struct Layer {
        int category, colour, shown;
    };
    std::vector<Layer> layers;
    std::vector<int> groups;
    std::vector<SymbolRecord> symbols;
    std::vector<vec2> moves;

private:
    OutputKind kind_;
};

// Every line holding a point is in the range; every orientation slot holds
// the same direction.
class FixedTables : public SymbolTables {
public:
    bool in_drawn_range(int line) const override {
        return line >= first && line <= last && is_point_line(line);
    }
    vec3 orientation(int) const override { return slot; }
    int first = 1, last = kLineLimit;
    vec3 slot{0.57735f, 0.57735f, 0.57735f};
};

inline std::string tnf_text(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

class ModelTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        output_add(&out);
    }

    // Imports the model, selects the VGA page and fits the view `preset`
    // around all points.
    void load(const std::string& tnf, int preset = 0) {
        import(tnf);
        recount();
        select_adapter(kDeviceVga, 16);
        choose_preset(preset);
        fit_all();
        boxes->clear();
    }
    void fit_all() {
        float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
        for (int l = 1; l <= line_count(); ++l) {
            if (!is_point_line(l)) continue;
            const LineRow r(db_ptr(line_row(l)));
            const vec2 v = project_point({r.coord(0), r.coord(1), r.coord(2)});
            x1 = std::min(x1, v.x), y1 = std::min(y1, v.y);
            x2 = std::max(x2, v.x), y2 = std::max(y2, v.y);
        }
        fit_window(x1, y1, x2, y2);
    }

    // The rows of a kind list.
    static std::vector<int> list_rows(int head) {
        std::vector<int> rows;
        for (int n = get_i16(model().global, head); n; n = ListedRow(db_ptr(n)).next()) rows.push_back(n);
        return rows;
    }
    // The first line naming the point, point or bend point line.
    static int line_of(const char* name) {
        for (int l = 1; l <= line_count(); ++l) {
            if (!is_point_line(l)) continue;
            std::string n = LineRow(db_ptr(line_row(l))).point_name();
            n.erase(n.find_last_not_of(' ') + 1);
            if (n == name) return l;
        }
        ADD_FAILURE() << "no point " << name;
        return 0;
    }
    static vec2 view_of(const char* name) {
        const LineRow r(db_ptr(line_row(line_of(name))));
        return project_point({r.coord(0), r.coord(1), r.coord(2)});
    }
    static double symbol_unit() { return graphic_settings().real(grec::kTextCell, 2); }

    RecordingOutput out;
    FixedTables tables;
};

}  // namespace ravo::test
