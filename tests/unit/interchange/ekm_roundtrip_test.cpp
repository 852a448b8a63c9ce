// The Export command's Sketchmod file of the sample model, imported again:
// the model's own runs come back first, then the short runs of the strokes
// drawn besides the pipes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/libutil.h"
#include "ekm_fixture.h"
#include "graphics/grafsub.h"
#include "graphics/graphic.h"
#include "graphics/output.h"
#include "graphics/plot.h"
#include "graphics/view.h"
#include "interchange/ekmin.h"
#include "interchange/ekmout.h"
#include "interchange/tnfin.h"

namespace ravo {
namespace {

using test::Bytes;

// One point line as the comparison sees it.
struct Point {
    bool from;
    bool bend;
    vec3 at;
    float radius;  // bends, in the model's length
};

std::vector<Point> point_lines() {
    std::vector<Point> points;
    for (int line = 1; line <= line_count(); ++line) {
        if (!is_point_line(line)) continue;
        const LineRow r(line_ptr(line));
        Point p{r.is_from(), r.kind() == kBendPointLine, row_point(r), 0};
        if (p.bend) p.radius = BendRadius(db_ptr(BendPointLineRow(line_ptr(line)).radius_row())).radius();
        points.push_back(p);
    }
    return points;
}

class EkmRoundTrip : public test::EkmTest {
protected:
    void SetUp() override {
        EkmTest::SetUp();
        lib_open();
        std::filesystem::copy_file(std::string(RAVO_SOURCE_DIR) + "/examples/pump.tnf", "pump.tnf");
        tnf_import("pump");
        ASSERT_TRUE(boxes.empty());
    }
};

TEST_F(EkmRoundTrip, ThePumpComesBackRunByRun) {
    const std::vector<Point> original = point_lines();
    ASSERT_GT(original.size(), 15u);
    graphic_settings().set_zoom_flag(1);  // a zoom the graphic command left
    export_command('S');
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(output_active(OutputKind::Ekm));
    EXPECT_FALSE(tables_built());  // the working tables are given back
    EXPECT_EQ(graphic_settings().zoom_flag(), 0);
    EXPECT_FALSE(graphics_active());
    const Bytes file = test::read_bytes("pump.ekm");
    ASSERT_GT(file.size(), 808u);

    ekm_import("pump");
    EXPECT_TRUE(boxes.empty());
    const std::vector<Point> back = point_lines();
    ASSERT_GT(back.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        SCOPED_TRACE("point line " + std::to_string(i + 1));
        EXPECT_EQ(back[i].from, original[i].from);
        EXPECT_EQ(back[i].bend, original[i].bend);
        EXPECT_NEAR(back[i].at.x, original[i].at.x, 0.0005);
        EXPECT_NEAR(back[i].at.y, original[i].at.y, 0.0005);
        EXPECT_NEAR(back[i].at.z, original[i].at.z, 0.0005);
        EXPECT_NEAR(back[i].radius, original[i].radius, 0.0005);
    }
    // What follows are short runs of strokes, each starting with a FROM line.
    EXPECT_TRUE(back[original.size()].from);
}

TEST_F(EkmRoundTrip, AModelWithoutPointsIsNotExported) {
    db_new("EMPTY");
    export_command('S');
    EXPECT_EQ(texts(BoxKind::Note), std::vector<std::string>{msg(14147)});
    EXPECT_FALSE(std::filesystem::exists("EMPTY.ekm"));
}

TEST_F(EkmRoundTrip, AFileThatCannotBeCreatedStillDrawsAndWritesNothing) {
    std::filesystem::create_directory("pump.ekm");  // the file's place is taken
    export_command('S');
    EXPECT_EQ(texts(BoxKind::Error), std::vector<std::string>{msg(15300) + " pump.ekm (is a folder)"});
    EXPECT_TRUE(std::filesystem::is_directory("pump.ekm"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // pump.tnf and pump.ekm
}

}  // namespace
}  // namespace ravo
