// The field editor, forms and validators, driven by queued keys.
#include <string>

#include "keyboard_fixture.h"
#include "tui/valids.h"

namespace ravo::test {
namespace {

using FieldsTest = FormsTest;

struct EditCase {
    const char* name;
    const char* initial;
    bool form_mode;
    std::vector<int> keys;
    const char* value;
    int result;
    int beeps;
};

TEST_F(FieldsTest, EditingKeysChangeTheValueInPlace) {
    const int L = key::Left, R = key::Right, BS = key::Backspace, E = key::Enter;
    const EditCase cases[] = {
        {"overwrite", "abc  ", false, {'x', 'y', E}, "xyc  ", E, 0},
        {"full field stops on the last position", "abc", false, {'w', 'x', 'y', 'z', E}, "wxy", E, 1},
        {"insert shifts right, last lost", "abc", false, {key::Ins, 'x', 'y', E}, "xya", E, 0},
        {"backspace on the first position", "abc", false, {BS, E}, "abc", E, 1},
        {"backspace deletes left of the cursor", "abcd", true, {R, R, BS, E}, "acd ", E, 0},
        {"backspace on the last position blanks it", "abc", false, {'a', 'b', 'c', BS, 'z', E}, "abz", E, 0},
        {"del pulls the rest left", "abcd", false, {key::Del, E}, "bcd ", E, 0},
        {"left and right move in form mode", "abc", true, {R, R, 'X', L, L, L, 'Y', E}, "YbX", E, 1},
        {"right beeps at the end", "ab", true, {R, R, 'Q', E}, "aQ", E, 1},
        {"left ends editing outside form mode", "ab", false, {'x', L}, "xb", L, 0},
        {"home ends editing", "ab", false, {key::Home}, "ab", key::Home, 0},
        {"pgdn ends editing", "ab", false, {key::PgDn}, "ab", key::PgDn, 0},
        {"escape ends editing", "ab", false, {'q', key::Escape}, "qb", key::Escape, 0},
        {"keys without meaning beep", "ab", false, {key::Tab, key::F5, 200, E}, "ab", E, 3},
        {"moving clears the full-field stop", "ab", true, {'1', '2', L, R, '3', E}, "13", E, 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        start_again();
        kb.beeps = 0;
        if (c.form_mode) form_open(5, 5, 10, 40, "t");
        std::string value = c.initial;
        for (int k : c.keys) key_push(k);
        int result = get_field(1, 2, value, static_cast<int>(value.size()), nullptr, 0x70, 0x07, nullptr);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(kb.beeps, c.beeps);
        if (c.form_mode) form_close(wcurrent());
    }
}

TEST_F(FieldsTest, EnabledFunctionKeyEndsEditingAndTheValueIsShownAgain) {
    fkey_set(key::F7, "seven");
    std::string value = "12345";
    push({'9', key::F7});
    EXPECT_EQ(get_field(3, 10, value, 5, nullptr, 0x70, 0x1E, nullptr), key::F7);
    EXPECT_EQ(value, "92345");
    EXPECT_EQ(text_at(3, 10, 5), "92345");
    for (int c = 10; c < 15; ++c) EXPECT_EQ(attr_at(3, c), 0x1E) << c;  // the show attribute
    EXPECT_EQ(kb.beeps, 0);
}

TEST_F(FieldsTest, TheFieldIsEditedInTheEditAttribute) {
    std::string value = "ab";
    typed({'x', key::Enter});
    get_field(0, 0, value, 2, nullptr, 0x4F, 0x07, nullptr);
    ASSERT_EQ(kb.snaps.size(), 2u);
    EXPECT_EQ(kb.snaps[0].page[1], 0x4F);
    EXPECT_EQ(kb.snaps[1].text(0, 0, 2), "xb");
    EXPECT_EQ(attr_at(0, 0), 0x07);
}

TEST_F(FieldsTest, InsertModeLastsAcrossFields) {
    std::string first = "ab";
    std::string second = "cd";
    push({key::Ins, key::Enter, 'z', key::Enter});
    get_field(0, 0, first, 2, nullptr, 0x70, 0x07, nullptr);
    get_field(1, 0, second, 2, nullptr, 0x70, 0x07, nullptr);
    EXPECT_EQ(second, "zc");
    EXPECT_TRUE(insert_mode());
}

// ---- validators --------------------------------------------------------------

// Refuses the first value it sees, sending the cursor to position 3.
int refuse_once_at_3(const std::string&) {
    static int calls = 0;
    return calls++ == 0 ? 3 : 0;
}

TEST_F(FieldsTest, ARefusingValidatorPutsTheCursorWhereItSays) {
    std::string value = "abcde";
    push({key::Enter, 'Z', key::Enter});
    EXPECT_EQ(get_field(0, 0, value, 5, nullptr, 0x70, 0x07, refuse_once_at_3), key::Enter);
    EXPECT_EQ(value, "abZde");
}

TEST_F(FieldsTest, IntegerValidatorBeepsAndResumesAtTheParserError) {
    std::string value = "1 2";
    push({key::Down, '5', key::Down});
    // chtoint's error 2 (something after the number) sends the cursor to the
    // second position, where the 5 goes; the fixed value passes.
    EXPECT_EQ(get_field(0, 0, value, 3, nullptr, 0x70, 0x07, valid_integer), key::Down);
    EXPECT_EQ(value, "152");
    EXPECT_EQ(kb.beeps, 1);
}

TEST_F(FieldsTest, EscapeSkipsTheValidator) {
    std::string value = "zz";
    push({key::Escape});
    EXPECT_EQ(get_field(0, 0, value, 2, nullptr, 0x70, 0x07, valid_integer), key::Escape);
    EXPECT_EQ(kb.beeps, 0);
}

TEST_F(FieldsTest, IntegerValidatorPassesTheParserErrorOn) {
    struct Case {
        const char* text;
        int result;
    } cases[] = {{"12", 0}, {"    ", 0}, {"-5", 0}, {"x1", 1}, {"1.5", 1}, {"1 2", 2}, {"32768", 0}};
    for (const Case& c : cases) {
        kb.beeps = 0;
        EXPECT_EQ(valid_integer(c.text), c.result) << c.text;
        EXPECT_EQ(kb.beeps, c.result ? 1 : 0) << c.text;
    }
}

TEST_F(FieldsTest, ModelNameCheck) {
    struct Case {
        const char* name;
        int result;
        uint16_t message;  // 0: no box
    } cases[] = {
        {"PLANT     ", 0, 0},   {"          ", 1, 1261}, {"", 1, 1261},
        {"MY PLANT  ", 1, 1260}, {"PLANT.DBS ", 1, 1260}, {" PLANT    ", 1, 1260},
        {"a b/pump  ", 0, 0},   {"../../cv/in/pump", 0, 0}, {"x.d/p.q   ", 1, 1260},
        {"x.d/p q   ", 1, 1260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_again();
        kb.beeps = 0;
        std::string value = c.name;
        getsay(0, 0, value, static_cast<int>(value.size()), nullptr, nullptr, nullptr);
        EXPECT_EQ(check_model_name(shared_form()), c.result);
        if (c.message) {
            ASSERT_EQ(boxes->boxes.size(), 1u);
            EXPECT_EQ(boxes->boxes[0].kind, BoxKind::Error);
            EXPECT_EQ(boxes->boxes[0].text, msg_text(c.message));
            EXPECT_EQ(kb.beeps, 1);
        } else {
            EXPECT_TRUE(boxes->empty());
        }
    }
}

TEST_F(FieldsTest, NameFilters) {
    EXPECT_TRUE(filter_dbs("PLANT.DBS"));
    EXPECT_TRUE(filter_dbs("plant.dbs"));
    EXPECT_FALSE(filter_dbs("PLANT.EKM"));
    EXPECT_TRUE(filter_ekm("A.EKM"));
    EXPECT_TRUE(filter_tnf("A.TNF"));
    EXPECT_FALSE(filter_tnf("ATNF"));
    for (const char* name : {"A.RPT", "A.CNF", "A.ROT", "A.TNF", "A.HGR", "A.SUM", "A.GAP", "A.LOG", "a.out"})
        EXPECT_TRUE(filter_report(name)) << name;
    EXPECT_FALSE(filter_report("A.DBS"));
}

// ---- one-key answers -----------------------------------------------------------

TEST_F(FieldsTest, OneKeyAnswers) {
    struct Case {
        std::vector<int> keys;
        const char* value;
        int result;
        int beeps;
    } cases[] = {
        {{'n'}, "n  ", key::Typed, 0},
        {{'Y'}, "Y  ", key::Typed, 0},
        {{key::Enter}, "Y  ", key::Enter, 0},
        {{key::Backspace}, "Y  ", key::Backspace, 0},
        {{key::Right}, "Y  ", key::Right, 0},
        {{key::Escape}, "Y  ", key::Escape, 0},
        {{key::Tab, key::F6, key::Del, 'q'}, "q  ", key::Typed, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        kb.beeps = 0;
        std::string value = "Y  ";
        for (int k : c.keys) key_push(k);
        wgotoxy(0, 30);
        EXPECT_EQ(prompt_get(value, 3, "@"), c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(kb.beeps, c.beeps);
    }
}

// ---- forms ------------------------------------------------------------------------

TEST_F(FieldsTest, FormMovesBetweenFieldsByKey) {
    struct Case {
        const char* name;
        std::vector<int> moves;
        int field;  // where the x lands
    } cases[] = {
        {"start", {}, 1},
        {"enter", {key::Enter}, 2},
        {"down wraps from last to first", {key::Down, key::Down, key::Down}, 1},
        {"up wraps from first to last", {key::Up}, 3},
        {"end", {key::End}, 3},
        {"home", {key::End, key::Home}, 1},
        {"enabled function key stays", {key::Down, key::F7}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int handle = form_open(4, 4, 10, 40, "Form");
        fkey_set(key::F7, "seven");
        std::string values[3] = {"...", "...", "..."};
        for (int i = 0; i < 3; ++i) ASSERT_EQ(getsay(i + 1, 2, values[i], 3, nullptr, nullptr, nullptr), 0);
        for (int k : c.moves) key_push(k);
        push({'x', key::F10});
        EXPECT_EQ(form_read(nullptr), key::F10);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(values[i], i + 1 == c.field ? "x.." : "...") << i + 1;
        EXPECT_EQ(shared_form().count, 0);
        form_close(handle);
    }
}

int g_checks = 0;
int g_check_result = 0;
int counting_check(Form&) {
    ++g_checks;
    int result = g_check_result;
    g_check_result = 0;  // accept the next time
    return result;
}

TEST_F(FieldsTest, HowAFormEnds) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int first_check;  // what the end check answers the first time
        int result;
        int checks;
        const char* second;  // the second field afterwards
    } cases[] = {
        {"enter on the last field", {key::Enter, key::Enter}, 0, key::Enter, 1, "--"},
        {"escape skips the check", {key::Escape}, 0, key::Escape, 0, "--"},
        {"f10 from the first field", {key::F10}, 0, key::F10, 1, "--"},
        {"check sends back to field 2", {key::F10, 'q', key::Enter}, 2, key::Enter, 2, "q-"},
        {"check out of range stays inside", {key::F10, 'r', key::F10}, 9, key::F10, 2, "r-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_checks = 0;
        g_check_result = c.first_check;
        std::string first = "--";
        std::string second = "--";
        getsay(0, 0, first, 2, nullptr, nullptr, nullptr);
        getsay(1, 0, second, 2, nullptr, nullptr, nullptr);
        fkey_set(key::F10, "done");
        for (int k : c.keys) key_push(k);
        EXPECT_EQ(form_read(counting_check), c.result);
        EXPECT_EQ(g_checks, c.checks);
        EXPECT_EQ(second, c.second);
    }
}

TEST_F(FieldsTest, RefusedModelNameReturnsToTheField) {
    std::string name = "A.B     ";
    prompt_field(2, 0, "Model name: ", name, 8);
    EXPECT_EQ(text_at(2, 0, 20), "Model name: A.B     ");
    push({key::Enter, 'X', 'Y', 'Z', key::Enter});
    EXPECT_EQ(form_read(check_model_name), key::Enter);
    EXPECT_EQ(name, "XYZ     ");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, msg_text(1260));
}

TEST_F(FieldsTest, DescriptionAndTopicWhileAFieldIsEdited) {
    help_topic("Before");
    std::string a = "aa";
    std::string b = "bb";
    getsay(5, 0, a, 2, nullptr, "The first field", "Size");
    getsay(6, 0, b, 2, nullptr, "The second field", "Name");
    typed({key::Enter, key::Escape});
    EXPECT_EQ(form_read(nullptr), key::Escape);
    ASSERT_EQ(kb.snaps.size(), 2u);
    EXPECT_EQ(kb.snaps[0].row(1), "The first field");
    EXPECT_EQ(kb.snaps[0].topic, "Size");
    EXPECT_EQ(kb.snaps[1].row(1), "The second field");
    EXPECT_EQ(kb.snaps[1].topic, "Name");
    EXPECT_EQ(text_at(1, 0, 20), std::string(20, ' '));
    EXPECT_STREQ(key_help_topic(), "Before");
}

TEST_F(FieldsTest, TheFormHoldsAtMost84Fields) {
    static std::string values[kFormFieldMax + 1];
    for (int i = 0; i < kFormFieldMax; ++i) {
        values[i] = "ab";
        ASSERT_EQ(getsay(i % 20, (i / 20) * 4, values[i], 2, nullptr, nullptr, nullptr), 0) << i;
    }
    values[kFormFieldMax] = "ZZ";
    EXPECT_EQ(getsay(22, 70, values[kFormFieldMax], 2, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(text_at(22, 70, 2), "  ");  // the refused field is not shown
    EXPECT_EQ(shared_form().count, kFormFieldMax);
}

TEST_F(FieldsTest, AValueIsMadeAsWideAsItsField) {
    struct Case {
        const char* value;
        int width;
        const char* shown;
    } cases[] = {{"ab", 4, "ab  "}, {"abcdef", 3, "abc"}, {"", 2, "  "}, {"xy", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        start_again();
        scr_puts(4, 0, "..........");
        std::string value = c.value;
        ASSERT_EQ(getsay(4, 0, value, c.width, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(value, c.shown);
        EXPECT_EQ(text_at(4, 0, 6), (c.shown + std::string("......")).substr(0, 6));
        EXPECT_EQ(shared_form().field(1)->width, c.width);
    }
}

TEST_F(FieldsTest, AFieldNumberOutsideTheFormIsAnInternalError) {
    std::string first = "ab";
    std::string second = "cd";
    getsay(0, 0, first, 2, nullptr, nullptr, nullptr);
    getsay(1, 0, second, 2, nullptr, nullptr, nullptr);
    Form& form = shared_form();
    EXPECT_EQ(form.field(1)->value, &first);
    EXPECT_EQ(form.field(2)->value, &second);
    EXPECT_TRUE(boxes->empty());
    for (int number : {0, -1, 3, kFormFieldMax, kFormFieldMax + 1}) {
        SCOPED_TRACE(number);
        boxes->clear();
        EXPECT_EQ(form.field(number), nullptr);
        ASSERT_EQ(boxes->boxes.size(), 1u);
        EXPECT_EQ(boxes->boxes[0].kind, BoxKind::Internal);
        EXPECT_EQ(boxes->boxes[0].module, "forms");
    }
}

TEST_F(FieldsTest, FormWindowSetsUpAndRestoresTheScreen) {
    scr_puts(0, 0, "menu bar");
    scr_puts(2, 0, "status");
    mouse_mode(mouse::MainMenu);
    fkey_set(key::F2, "two");
    int handle = form_open(4, 4, 20, 50, "Sizes");
    ASSERT_GT(handle, 0);
    EXPECT_EQ(text_at(0, 0, 8), "        ");
    EXPECT_EQ(text_at(2, 0, 6), "      ");
    EXPECT_TRUE(form_mode());
    EXPECT_EQ(mouse_current_mode(), mouse::Form);
    EXPECT_FALSE(fkey_isset(key::F2));
    EXPECT_TRUE(fkey_isset(key::F10));
    EXPECT_NE(text_at(kKeyBarRow, 0, 80).find(msg_text(1290)), std::string::npos);
    EXPECT_EQ(wcurrent(), handle);

    EXPECT_EQ(form_close(handle), 0);
    EXPECT_FALSE(form_mode());
    EXPECT_FALSE(fkey_isset(key::F10));
    EXPECT_EQ(mouse_current_mode(), mouse::MainMenu);
    EXPECT_EQ(wsetattr(2, 0x03), 0x03);
    EXPECT_EQ(wsetattr(3, 0x03), 0x03);
    EXPECT_EQ(wsetattr(1, 0x30), 0x30);
}

}  // namespace
}  // namespace ravo::test
