// Point names with characters of the code page beyond ASCII in every file
// written. The formats of other programs have them as Unicode: UTF-8 in the
// JSON document, the glTF file's JSON and the SVG drawing, and in the DXF
// drawing its declared code page, Windows-1252, with \U+XXXX for what that
// lacks. The program's own formats keep the code page's bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/graphic_template.h"
#include "graphics/grafsub.h"
#include "graphics/graphic.h"
#include "graphics/svg.h"
#include "graphics/view.h"
#include "interchange/dxf.h"
#include "interchange/gltf.h"
#include "interchange/model_json.h"
#include "interchange/tnfin.h"
#include "interchange/tnfout.h"
#include "platform/kit.h"
#include "tnf_fixture.h"

namespace ravo {
namespace {

using test::crlf;
using test::read_text;
using test::write_text;

// The names hold u umlaut (0x81, in Windows-1252 at 0xFC), a box-drawing
// line (0xC4, U+2500, which Windows-1252 lacks) and a florin (0x9F, U+0192,
// in Windows-1252 at 0x83).
const std::string kNames = crlf({
    "UNIT      English",
    "PIPE      P6  6  40",
    "FROM      A\x81  0  0  0  P6",
    "TO        B\xC4  10",
    "TO        C\x9F  *  10",
    "RIGID     B\xC4",
});

class TextEncoding : public test::TnfTest {
protected:
    void SetUp() override {
        TnfTest::SetUp();
        write_text("names.tnf", kNames);
        tnf_import("names");
        ASSERT_TRUE(texts(BoxKind::Error).empty()) << texts(BoxKind::Error)[0];
        // A new model draws no names; the user has turned them on.
        graphic_settings().set_item_shown(kItemNames, 1);
        select_adapter(kDeviceVga, 16);
        boxes.clear();
    }
};

void draw_svg(const std::string& path) {
    ASSERT_TRUE(svg_open(path));
    ASSERT_TRUE(show_drawing());
    leave_graphics();
    svg_close();
}

void draw_plot(const std::string& path) {
    ASSERT_TRUE(show_drawing());
    plot_to(path);
    leave_graphics();
}

TEST_F(TextEncoding, EachFileHoldsTheNamesInItsOwnCoding) {
    const std::string u_umlaut = "\xC3\xBC", box_line = "\xE2\x94\x80";  // in UTF-8
    const std::vector<std::string> code_page = {"A\x81", "B\xC4"};
    const struct {
        const char* file;
        std::function<void(const std::string&)> write;
        std::vector<std::string> holds, lacks;
    } cases[] = {
        {"names.json", write_model_json, {"\"A" + u_umlaut + "\"", "\"B" + box_line + "\""}, code_page},
        {"names.glb", gltf_write, {"\"B" + box_line + "\"", "\"pipe A" + u_umlaut + "-B" + box_line + "\""},
         {"A\x81", "\\u00"}},
        {"names.svg", draw_svg, {">A" + u_umlaut + "<", ">B" + box_line + "<"}, code_page},
        {"names.dxf",
         dxf_write,
         {"\r\n  1\r\nA\xFC\r\n", "\r\n  1\r\nB\\U+2500\r\n", "\r\n  1\r\nC\x83\r\n",
          "$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_1252\r\n"},
         code_page},
        {"names.dbs", [](const std::string& path) { db_save_file(path, "names", true); }, code_page, {u_umlaut}},
        {"names.tnf", tnf_export_file, code_page, {u_umlaut}},
        {"names.ekm", [](const std::string& path) { export_to('S', path); }, code_page, {u_umlaut}},
        {"names.scr", [](const std::string& path) { export_to('A', path); }, code_page, {u_umlaut}},
        {"names.hp", draw_plot, code_page, {u_umlaut}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        c.write(c.file);
        EXPECT_TRUE(boxes.empty()) << boxes.texts()[0];
        boxes.clear();
        const std::string bytes = read_text(c.file);
        for (const std::string& text : c.holds) EXPECT_NE(bytes.find(text), std::string::npos) << text;
        for (const std::string& text : c.lacks) EXPECT_EQ(bytes.find(text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace ravo
