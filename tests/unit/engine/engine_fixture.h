// The database fixture with a new empty model for each test and a way to type listing lines into it
// through the line editing engine, cell by cell as the importers do.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "box_capture.h"
#include "db_fixture.h"
#include "values/bytes.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/model.h"
#include "engine/lines.h"
#include "platform/dos.h"
#include "core/settings.h"
#include "core/debug.h"
#include "core/message.h"
#include "core/encode.h"
#include "values/math.h"

namespace ravo::test {

// One typed line; a cell left nullptr is not typed at all.
struct Typed {
    const char* letter = nullptr;
    const char* name = nullptr;
    const char* x = nullptr;
    const char* y = nullptr;
    const char* z = nullptr;
    const char* radius = nullptr;
};

class EngineTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db_new("TEST");
        set_line_redraw([this](int line) { redrawn.push_back(line); });
        set_listing_redraw([this] { ++listing_redraws; });
        boxes.clear();
    }

    // Stores a text into a cell of the current line.
    static void cell(int column, const char* text) {
        set_current_column(column);
        store_cell(text);
    }

    // Types one line at the current line, settles it and moves down.
    static void type(const Typed& t) {
        if (t.letter) cell(kColumnLetter, t.letter);
        if (t.name) {
            cell(kColumnName, t.name);
            finish_cell();
        }
        const char* texts[3] = {t.x, t.y, t.z};
        for (int axis = 0; axis < 3; ++axis)
            if (texts[axis]) cell(kColumnX + axis, texts[axis]);
        if (t.radius) cell(kColumnRadius, t.radius);
        settle_line();
        cursor_down();
    }
    static void type_lines(std::initializer_list<Typed> lines) {
        for (const Typed& t : lines) type(t);
    }

    // Changes one cell of an existing line the way a user edits it.
    static void edit(int line, int column, const char* text) {
        set_current_line(line);
        cell(column, text);
        if (column == kColumnName) finish_cell();
        settle_line();
    }

    static LineRow row(int line) { return LineRow(line_ptr(line)); }
    static PointLineRow point_row(int line) { return PointLineRow(line_ptr(line)); }
    static BendPointLineRow bend_row(int line) { return BendPointLineRow(line_ptr(line)); }
    static vec3 point(int line) { return row_point(row(line)); }
    static vec3 node(int n) {
        const BendNode b(db_ptr(n));
        return vec3{b.coord(0), b.coord(1), b.coord(2)};
    }
    static vec3 centre(int line) {
        const BendRadius r(db_ptr(bend_row(line).radius_row()));
        return vec3{r.centre(0), r.centre(1), r.centre(2)};
    }

    // A named property row of this kind, linked on its list.
    static int property_row(int kind, const char* name) {
        const int n = db_next();
        PropertyRow p(db_ptr(n));
        p.set_kind(kind);
        p.set_name(name);
        link_row(n);
        return n;
    }
    static int pipe_section(const char* name, const char* nominal, const char* outside = "",
                            const char* wall = "") {
        const int n = property_row(kPipeSectionRow, name);
        PipeSection s(db_ptr(n));
        s.set_nominal_size(nominal);
        s.set_outside_diameter(outside);
        s.set_wall_thickness(wall);
        return n;
    }

    static void set_coordinate_mode(int mode) {
        put_i16(model().global, gcr::kCoordinateMode, mode);
    }

    std::vector<int> redrawn;
    int listing_redraws = 0;
};

// Points agree to the precision of the model's single-precision reals.
inline void expect_near(const vec3& actual, const vec3& expected, double tol = 1e-4) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

}  // namespace ravo::test
