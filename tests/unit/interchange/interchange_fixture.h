// What the tests of every file format share: the boxes shown, collected by
// kind, the message texts, the listing's rows and a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include "fresh_context.h"

#include <string>
#include <vector>

#include "box_capture.h"
#include "core/encode.h"
#include "core/message.h"
#include "core/report.h"
#include "db/dbio.h"
#include "db/model.h"
#include "engine/lines.h"
#include "fixed_clock.h"
#include "scratch.h"

namespace ravo::test {

class InterchangeTest : public ::testing::Test {
    FreshContext fresh_context_;  // first: the other members live in it

protected:
    // Boxes of one kind, by text.
    std::vector<std::string> texts(BoxKind kind) const {
        std::vector<std::string> t;
        for (const Box& b : boxes.boxes)
            if (b.kind == kind) t.push_back(b.text);
        return t;
    }
    static std::string msg(uint16_t number) { return msg_text(number); }

    static LineRow row(int line) { return LineRow(line_ptr(line)); }
    static vec3 point(int line) { return row_point(row(line)); }
    // The coordinates of bend node row n.
    static vec3 node(int n) {
        const BendNode b(db_ptr(n));
        return vec3{b.coord(0), b.coord(1), b.coord(2)};
    }
    static void expect_near(const vec3& got, const vec3& want, double tolerance = 1e-4) {
        EXPECT_NEAR(got.x, want.x, tolerance);
        EXPECT_NEAR(got.y, want.y, tolerance);
        EXPECT_NEAR(got.z, want.z, tolerance);
    }
    static std::string trimmed(std::string text) {
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    BoxCapture boxes;
};

}  // namespace ravo::test
