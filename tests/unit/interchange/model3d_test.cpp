// The model in 3D: the scene the DXF and glTF writers share (runs, bends,
// diameters, units, what a damaged model leaves out) and the writers' own
// choices (units, colours, the turn of a Z-up model to y up).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "db/graphic_template.h"
#include "graphics/view.h"
#include "interchange/dxf.h"
#include "interchange/gltf.h"
#include "interchange/scene.h"
#include "interchange/tnfin.h"
#include "tnf_fixture.h"

namespace ravo {
namespace {

using test::crlf;
using test::read_text;
using test::write_text;

// A 6 in run with a long bend at B and a valve and a support on it.
const std::string kBent = crlf({
    "UNIT      English",
    "PIPE      P6  6  40",
    "FROM      A  0  0  0  P6",
    "TO        B  10  *  *  Long",
    "TO        C  *  10",
    "TO        D  *  5",
    "VALVE     C",
    "RIGID     D",
});

class Model3d : public test::TnfTest {
protected:
    void import(const std::string& text) {
        write_text("small.tnf", text);
        tnf_import("small");
        ASSERT_TRUE(texts(BoxKind::Error).empty()) << texts(BoxKind::Error)[0];
        boxes.clear();
    }
    // The line of a point or bend point by its name.
    static int line_named(const std::string& name) {
        for (int line = 1; line <= line_count(); ++line)
            if (is_point_line(line) && trimmed(row(line).point_name()) == name) return line;
        ADD_FAILURE() << "no line names " << name;
        return 0;
    }
};

TEST_F(Model3d, PipesRunToAndFromTheBendNodes) {
    import(kBent);
    const Scene scene = build_scene();
    const BendPointLineRow b(line_ptr(line_named("B")));
    ASSERT_EQ(scene.pipes.size(), 3u);
    ASSERT_EQ(scene.bends.size(), 1u);
    expect_near(scene.pipes[0].from, {0, 0, 0}, 1e-5);
    expect_near(scene.pipes[0].to, node(b.near_node()), 1e-5);
    expect_near(scene.pipes[1].from, node(b.far_node()), 1e-5);
    expect_near(scene.pipes[1].to, {10, 10, 0}, 1e-5);
    expect_near(scene.bends[0].near_node, node(b.near_node()), 1e-5);
    expect_near(scene.bends[0].far_node, node(b.far_node()), 1e-5);
    EXPECT_NEAR(scene.bends[0].radius, 0.75, 1e-6);  // 1.5 times 6 in, in feet
    // The section's outside diameter, in feet.
    EXPECT_NEAR(scene.pipes[0].diameter, 6.625 / 12, 1e-6);
    EXPECT_NEAR(scene.largest_diameter, 6.625 / 12, 1e-6);
    EXPECT_EQ(scene.pipes[1].from_name, "B");
    EXPECT_EQ(scene.pipes[1].to_name, "C");
    EXPECT_TRUE(scene.skipped.empty());
    // The valve spans C to D; the support stands at D.
    ASSERT_EQ(scene.elements.size(), 2u);
    const SceneElement& valve = scene.elements[0];
    EXPECT_TRUE(valve.in_line);
    expect_near(valve.origin, {10, 10, 0}, 1e-5);
    expect_near(vec3{valve.origin.x + 10 * valve.a.x, valve.origin.y + 10 * valve.a.y,
                     valve.origin.z + 10 * valve.a.z},
                {10, 15, 0}, 1e-5);
    EXPECT_EQ(scene.elements[1].kind, kSupportRow);
    EXPECT_EQ(scene.elements[1].sub_type, kRigid);
    expect_near(scene.elements[1].origin, {10, 15, 0}, 1e-5);
}

// The pipe runs round a bend, not through its corner: a flange near the
// bend closes the pipe arriving at the near node, a valve on the bend spans
// the pipe leaving the far node.
TEST_F(Model3d, InLineComponentsOnABendStandOnItsNodes) {
    import(crlf({"UNIT      English", "PIPE      P6  6  40", "FROM      A  0  0  0  P6",
                 "TO        B  10  *  *  Long", "TO        C  *  10", "FLANGE    B  Near", "VALVE     B"}));
    const Scene scene = build_scene();
    const BendPointLineRow b(line_ptr(line_named("B")));
    ASSERT_EQ(scene.elements.size(), 2u);
    auto end = [](const SceneElement& e) {
        return vec3{e.origin.x + 10 * e.a.x, e.origin.y + 10 * e.a.y, e.origin.z + 10 * e.a.z};
    };
    const SceneElement& flange = scene.elements[0];
    EXPECT_EQ(flange.kind, kFlangeRow);
    expect_near(flange.origin, node(b.near_node()), 1e-5);
    expect_near(end(flange), {0, 0, 0}, 1e-5);
    // Its width lies across the pipe it closes, not along the riser's run.
    EXPECT_NEAR(flange.a.x * flange.b.x + flange.a.y * flange.b.y + flange.a.z * flange.b.z, 0, 1e-6);
    const SceneElement& valve = scene.elements[1];
    expect_near(valve.origin, node(b.far_node()), 1e-5);
    expect_near(end(valve), {10, 10, 0}, 1e-5);
    // Its width keeps its share of the span: b is a tenth of it at size 10.
    EXPECT_NEAR(std::sqrt(valve.b.x * valve.b.x + valve.b.y * valve.b.y + valve.b.z * valve.b.z),
                0.1 * (10 - 0.75), 1e-4);
}

// A bend's nodes lie on its circle as closely as the model's reals can hold
// them: a node off it by a ten-thousandth of the radius keeps the bend, one
// off by a hundredth makes it a damaged bend, left out.
TEST_F(Model3d, ABendsNodesMustLieOnItsCircle) {
    const struct {
        bool far_node;
        double off;  // outward, in parts of the radius
        bool kept;
    } cases[] = {
        {false, 0, true},     {false, 1e-4, true},  {true, -1e-4, true},
        {false, 1e-2, false}, {true, 1e-2, false},  {true, -1e-2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.far_node ? "far" : "near") << " node off by " << c.off);
        import(kBent);
        const BendPointLineRow b(line_ptr(line_named("B")));
        const BendRadius circle(db_ptr(b.radius_row()));
        BendNode n(db_ptr(c.far_node ? b.far_node() : b.near_node()));
        for (int axis = 0; axis < 3; ++axis) {
            const double centre = circle.centre(axis);
            n.set_coord(axis, static_cast<float>(centre + (n.coord(axis) - centre) * (1 + c.off)));
        }
        const Scene scene = build_scene();
        EXPECT_EQ(scene.bends.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(scene.skipped.size(), c.kept ? 0u : 1u);
    }
}

TEST_F(Model3d, ASectionWithoutItsDiameterTakesTheLibrarys) {
    import(kBent);
    PipeSection(db_ptr(row(line_named("A")).pipe_section())).set_outside_diameter("");
    const Scene scene = build_scene();
    EXPECT_NEAR(scene.pipes[0].diameter, 6.625 / 12, 1e-6);
    EXPECT_TRUE(scene.skipped.empty());
}

TEST_F(Model3d, AnSiModelIsInMillimetres) {
    import(crlf({"UNIT      SI", "PIPE      P6  6  40", "FROM      A  0  0  0  P6", "TO        B  1000"}));
    const Scene scene = build_scene();
    EXPECT_FALSE(scene.english);
    EXPECT_DOUBLE_EQ(scene.metres_per_unit, 0.001);
    ASSERT_EQ(scene.pipes.size(), 1u);
    EXPECT_NEAR(scene.pipes[0].diameter, 168.275, 1e-3);
    ASSERT_TRUE(dxf_write("si.dxf"));
    EXPECT_NE(read_text("si.dxf").find("$INSUNITS\r\n 70\r\n4\r\n"), std::string::npos);
}

// Each fault of a damaged model is left out and named once; both files are
// still written.
struct Damage {
    const char* name;
    std::function<void()> apply;
    std::vector<uint16_t> phrases;
};

TEST_F(Model3d, ADamagedModelIsWrittenWithoutWhatCannotBeDrawn) {
    const Damage cases[] = {
        {"a coordinate that is no number",
         [] { row(line_named("A")).set_coord(1, std::numeric_limits<float>::quiet_NaN()); }, {15401}},
        {"a huge coordinate", [] { row(line_named("A")).set_coord(0, 3.0e30f); }, {15401}},
        // The valve at C is left without a span as well.
        {"two points at one place",
         [] { row(line_named("D")).set_coord(1, 10); }, {15402, 15405}},
        {"a bend without its geometry",
         [] {
             LineRow b = row(line_named("B"));
             b.set_flags(b.flags() & ~kLineBendComputed);
         },
         {15403}},
        {"a bend whose nodes are off its circle",
         [] { BendNode(db_ptr(BendPointLineRow(line_ptr(line_named("B"))).near_node())).set_coord(0, 4); },
         {15403}},
        {"a section without dimensions",
         [] {
             PipeSection p(db_ptr(row(line_named("A")).pipe_section()));
             p.set_outside_diameter("");
             p.set_nominal_size("77");
         },
         {15404}},
        {"elements on a commented-out line", [] { row(line_named("D")).set_letter('C'); }, {15405}},
        {"an inclined support without direction",
         [] {
             Support s(db_ptr(row(line_named("D")).attached(0)));
             s.set_type(kInclined);
             for (int i = 0; i < 3; ++i) s.set_cosine(i, "0");
         },
         {15405}},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        import(kBent);
        c.apply();
        const Scene scene = build_scene();
        ASSERT_EQ(scene.skipped.size(), c.phrases.size());
        for (size_t i = 0; i < c.phrases.size(); ++i)
            EXPECT_EQ(scene.skipped[i].rfind(msg(c.phrases[i]), 0), 0u) << scene.skipped[i];
        EXPECT_TRUE(dxf_write("bad.dxf"));
        EXPECT_TRUE(gltf_write("bad.glb"));
        const auto warnings = texts(BoxKind::Warning);
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_EQ(warnings[0].rfind("bad.dxf " + msg(15400), 0), 0u) << warnings[0];
        EXPECT_EQ(warnings[1].rfind("bad.glb " + msg(15400), 0), 0u) << warnings[1];
        EXPECT_TRUE(texts(BoxKind::Error).empty());
        for (const char* file : {"bad.dxf", "bad.glb"}) {
            const std::string text = read_text(file);
            EXPECT_EQ(text.find("nan"), std::string::npos) << file;
            EXPECT_EQ(text.find("inf"), std::string::npos) << file;
        }
    }
}

TEST_F(Model3d, AZUpModelStandsWithItsZAxisUpInTheGltfModel) {
    import(crlf({"UNIT      SI", "PIPE      P6  6  40", "FROM      A  0  0  0  P6", "TO        B  0  2000  1000"}));
    put_i16(model().global, gcr::kVerticalAxis, 1);
    ASSERT_TRUE(gltf_write("z.glb"));
    // B at x 0, y 2 m, z 1 m: 1 m up and 2 m towards the viewer's back.
    EXPECT_NE(read_text("z.glb").find("\"name\":\"B\",\"children\":[0],\"translation\":[0,1,-2]"),
              std::string::npos);
}

// Each kind of support and component is a solid of its own, in a material
// named after the kind, each part named after the kind and its point: a
// rest support a block under the pipe, a hanger a rod above it, a weight an
// arrow down onto it, a force an arrow along its direction (translations
// relative to the point; the 6 in pipe's outside diameter is 0.168275 m, as
// near as its 32-bit real in feet holds it).
TEST_F(Model3d, EachKindIsASolidNamedAfterItAndItsPoint) {
    import(crlf({"UNIT      English", "PIPE      P6  6  40", "FROM      A  0  0  0  P6", "TO        B  10",
                 "TO        C  10", "TO        D  10", "TO        E  10", "TO        F  10", "TO        G  10",
                 "TO        H  10", "TO        J  10", "TO        K  *  -10", "ANCHOR    A", "RIGID     B",
                 "GUIDE     C", "HANGER    D", "SPRING    E  *  850  1400", "SNUBBER   F  *  1E6  0 0 1",
                 "ONEWAY    G  *  +Y", "LIMITSTOP H  *  1E12  0.1  0.1  *  1 0 0", "WEIGHT    C  *  120",
                 "FORCE     D  *  0  0  -500", "VALVE     H  1  310  1.5", "FLANGE    J  *  Weld", "TEE       J",
                 "LINESTOP  K"}));
    ASSERT_TRUE(gltf_write("kinds.glb"));
    const std::string glb = read_text("kinds.glb");
    for (const char* name : {"ANCHOR A", "RIGID B block", "GUIDE C block", "GUIDE C plate left", "GUIDE C plate right",
                             "HANGER D rod", "SPRING E rod", "SPRING E can", "SNUBBER F", "ONEWAY G plate",
                             "LIMITSTP H plate low", "LIMITSTP H plate high", "WEIGHT C head", "WEIGHT C shaft",
                             "FORCE D head", "FORCE D shaft", "VALVE H body", "VALVE H stem", "VALVE H wheel",
                             "FLANGE J", "TEE J branch", "LINESTOP K lug back"}) {
        // The node and its mesh.
        const std::string named = std::string("{\"name\":\"") + name + "\"";
        const size_t node = glb.find(named + ",\"mesh\":");
        EXPECT_NE(node, std::string::npos) << name;
        EXPECT_NE(glb.find(named + ",\"primitives\":"), std::string::npos) << name;
    }
    for (const char* kind : {"ANCHOR", "RIGID", "GUIDE", "HANGER", "SPRING", "SNUBBER", "ONEWAY", "LIMITSTP", "WEIGHT",
                             "FORCE", "VALVE", "FLANGE", "TEE", "LINESTOP"})
        EXPECT_NE(glb.find(std::string("{\"name\":\"") + kind + "\",\"pbrMetallicRoughness\""), std::string::npos)
            << kind;
    auto translation = [&](const std::string& name) {
        const size_t at = glb.find("\"name\":\"" + name + "\",\"mesh\":");
        const size_t from = glb.find("\"translation\":[", at);
        if (at == std::string::npos || from == std::string::npos) return std::string();
        return glb.substr(from + 15, glb.find(']', from) - from - 15);
    };
    EXPECT_EQ(translation("RIGID B block"), "0,-0.126206254,0");  // 0.75 OD below the axis
    EXPECT_EQ(translation("HANGER D rod"), "0,0.0841375025,0");   // from the pipe's top up
    EXPECT_EQ(translation("WEIGHT C head"), "0,0.0841375025,0");  // its tip on the pipe's top
    EXPECT_EQ(translation("FORCE D head"), "0,0,0.0841375025");   // pushing along -Z onto the pipe
    EXPECT_TRUE(boxes.empty());
}

// A material is coloured as its drawing item on the screen, in the linear
// colour factors of glTF: sRGB 0x55 is 0.0908 linear, 0xAA 0.4020.
TEST_F(Model3d, MaterialColoursAreTheScreenColoursMadeLinear) {
    const struct {
        int colour;
        double r, g, b;
    } cases[] = {
        {7, 0.40198, 0.40198, 0.40198},  // light grey, AA AA AA
        {8, 0.09084, 0.09084, 0.09084},  // dark grey, 55 55 55
        {6, 0.40198, 0.09084, 0},        // brown, AA 55 00
        {9, 0.09084, 0.09084, 1},        // light blue, 55 55 FF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        import(kBent);
        graphic_settings().set_item_colour(kItemPipes, c.colour);
        ASSERT_TRUE(gltf_write("colour.glb"));
        const std::string text = read_text("colour.glb");
        const std::string pipe = "{\"name\":\"PIPE\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[";
        const size_t at = text.find(pipe);
        ASSERT_NE(at, std::string::npos);
        const char* factors = text.c_str() + at + pipe.size();
        double rgb[3];
        for (double& channel : rgb) {
            char* end = nullptr;
            channel = std::strtod(factors, &end);
            ASSERT_EQ(*end, ',');
            factors = end + 1;
        }
        EXPECT_NEAR(rgb[0], c.r, 1e-4);
        EXPECT_NEAR(rgb[1], c.g, 1e-4);
        EXPECT_NEAR(rgb[2], c.b, 1e-4);
    }
}

TEST_F(Model3d, TheBlocksOfTheLibraryAreEmbeddedAndInserted) {
    import(kBent);
    ASSERT_TRUE(dxf_write("blocks.dxf"));
    const std::string text = read_text("blocks.dxf");
    for (const char* block : {"VALVE", "RIGID"}) {
        EXPECT_NE(text.find(std::string("  2\r\n") + block + "\r\n 70\r\n0\r\n"), std::string::npos) << block;
        EXPECT_NE(text.find(std::string("AcDbBlockReference\r\n  2\r\n") + block + "\r\n"), std::string::npos)
            << block;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Model3d, WithoutTheBlockLibraryTheSymbolsAreLeftOut) {
    import(kBent);
    // Neither the current folder nor the program folder holds the library.
    set_program_directory(std::filesystem::current_path().string() + "/");
    ASSERT_TRUE(dxf_write("plain.dxf"));
    set_program_directory(std::string(RAVO_DATA_DIR) + "/");
    EXPECT_EQ(texts(BoxKind::Warning), std::vector<std::string>{msg(15413) + " cadblock.dxf"});
    const std::string text = read_text("plain.dxf");
    EXPECT_EQ(text.find("INSERT"), std::string::npos);
    EXPECT_NE(text.find("AcDbLine"), std::string::npos);
}

TEST_F(Model3d, AFileThatCannotBeCreatedIsReported) {
    import(kBent);
    std::filesystem::create_directory("taken.dxf");
    EXPECT_FALSE(dxf_write("taken.dxf"));
    EXPECT_EQ(texts(BoxKind::Error), std::vector<std::string>{msg(15411) + " taken.dxf (is a folder)"});
}

// The DXF stands Z up: the Y-up sample's points turned (x, y, z) to
// (x, -z, y), and says so; a Z-up model as it is.
TEST_F(Model3d, TheDxfStandsWithZUp) {
    const struct {
        int vertical;
        const char* comment;
        const char* extent_max;
    } cases[] = {
        {0, "999\r\nravo: the model's Y up turned to Z up (x, y, z written as x, -z, y)\r\n",
         "$EXTMAX\r\n 10\r\n10.000000\r\n 20\r\n0.000000\r\n 30\r\n15.000000\r\n"},
        {1, "999\r\nravo: the model's axes as they are, Z up\r\n",
         "$EXTMAX\r\n 10\r\n10.000000\r\n 20\r\n15.000000\r\n 30\r\n0.000000\r\n"},
    };
    for (const auto& c : cases) {
        import(kBent);
        put_i16(model().global, gcr::kVerticalAxis, static_cast<int16_t>(c.vertical));
        ASSERT_TRUE(dxf_write("up.dxf"));
        const std::string text = read_text("up.dxf");
        EXPECT_EQ(text.rfind(c.comment, 0), 0u) << text.substr(0, 80);
        EXPECT_NE(text.find(c.extent_max), std::string::npos) << c.vertical;
        // D (10, 15, 0), where the support stands, is a line's end.
        const std::string d = c.vertical ? " 11\r\n10.000000\r\n 21\r\n15.000000\r\n 31\r\n0.000000\r\n"
                                         : " 11\r\n10.000000\r\n 21\r\n0.000000\r\n 31\r\n15.000000\r\n";
        EXPECT_NE(text.find(d), std::string::npos) << c.vertical;
    }
}

// Every insert is scaled alike in its three axes, a block unit being two
// outside diameters of its pipe (2 x 6.625 in, in feet), whatever the length
// of the segment; a pipe without a diameter takes the scene's default.
TEST_F(Model3d, InsertsAreScaledAlikeByTheirPipesDiameter) {
    const std::string scale = " 41\r\n1.104167\r\n 42\r\n1.104167\r\n 43\r\n1.104167\r\n";
    import(kBent);
    ASSERT_TRUE(dxf_write("scaled.dxf"));
    std::string text = read_text("scaled.dxf");
    size_t inserts = 0;
    for (size_t at = text.find("AcDbBlockReference"); at != std::string::npos;
         at = text.find("AcDbBlockReference", at + 1)) {
        EXPECT_EQ(text.find(scale, at), text.find(" 41\r\n", at)) << text.substr(at, 200);
        ++inserts;
    }
    EXPECT_EQ(inserts, 2u);
    // Without a diameter: 2 x the default, a two-hundredth of the 15 ft extent.
    import(crlf({"UNIT      English", "FROM      A  0  0  0", "TO        B  10", "TO        C  *  15", "RIGID     C"}));
    ASSERT_TRUE(dxf_write("bare.dxf"));
    text = read_text("bare.dxf");
    EXPECT_NE(text.find(" 41\r\n0.150000\r\n 42\r\n0.150000\r\n 43\r\n0.150000\r\n"), std::string::npos);
}

// The screen colours as CAD users know them by number, a colour and its
// light form alike, taken modulo 16.
TEST(AciColour, ScreenColoursAreTheCadColoursOneToEight) {
    const int expected[16] = {7, 5, 3, 4, 1, 6, 2, 7, 8, 5, 3, 4, 1, 6, 2, 7};
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(aci_colour(c), expected[c]) << c;
        EXPECT_EQ(aci_colour(c + 16), expected[c]) << c;
    }
}

}  // namespace
}  // namespace ravo
