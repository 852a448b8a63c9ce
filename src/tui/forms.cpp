#include "tui/forms.h"
#include "platform/context.h"

#include <algorithm>
#include <cstring>

#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "core/message.h"
#include "core/report.h"
#include "tui/mouse.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgF10Done = 1290;  // key-bar text of F10 while a form is open
constexpr int kDescriptionRow = 1;
constexpr int kErrFieldNumber = 100;  // a field number outside the form

// Attribute kinds of wsetattr.
constexpr int kAttrHighlight = 1;
constexpr int kAttrField = 2;
constexpr int kAttrWriting = 3;

struct FormsState {
    Form form;
    bool insert = false;     // kept between fields and forms
    bool form_mode = false;  // Left and Right move inside a field
};

FormsState& fs() {
    return context_state<FormsState>();
}

// An attribute of the current window (or of the bare screen) left as it was.
uint8_t window_attr(int kind) {
    // wsetattr returns the value it replaces, so 0 is written just to learn the old value, which
    // the next call puts back.
    int value = wsetattr(kind, 0);
    wsetattr(kind, value);
    return static_cast<uint8_t>(value);
}

bool is_printable(int key) { return key >= 32 && key <= 127; }
bool is_function_key(int key) { return key >= key::F1 && key <= key::F10; }

// Keys that end editing in every kind of field.
bool ends_editing(int key) {
    switch (key) {
        case key::Enter:
        case key::Escape:
        case key::Home:
        case key::Up:
        case key::PgUp:
        case key::End:
        case key::Down:
        case key::PgDn:
            return true;
        default:
            return false;
    }
}

// What one key does to a field being edited.
enum class KeyResult { Continue, End };

struct FieldEdit {
    std::string& value;  // always `width` characters
    int width;
    int pos = 0;               // the cursor, 0-based
    bool last_filled = false;  // a character went into the last position
};

// Shifts the characters from pos on one place right (the last is lost); the
// character at pos is about to be replaced.
void open_gap(FieldEdit& e) {
    e.value.insert(static_cast<size_t>(e.pos), 1, ' ');
    e.value.pop_back();
}

// Removes the character at pos; the last position becomes blank.
void close_gap(FieldEdit& e) {
    e.value.erase(static_cast<size_t>(e.pos), 1);
    e.value.push_back(' ');
}

void move_cursor(FieldEdit& e, int step) {
    int next = e.pos + step;
    if (next < 0 || next >= e.width) {
        beep();
        return;
    }
    e.pos = next;
    e.last_filled = false;
}

void type_character(FieldEdit& e, int key) {
    // The cursor cannot move past the last position, so last_filled tells whether that place has
    // been typed into. In a field of width 3 the third character leaves pos at 2 and the fourth
    // beeps.
    if (e.width == 0 || (e.pos == e.width - 1 && e.last_filled)) {
        beep();
        return;
    }
    if (fs().insert) open_gap(e);
    e.value[e.pos] = static_cast<char>(key);
    if (e.pos < e.width - 1)
        ++e.pos;
    else
        e.last_filled = true;
}

void backspace(FieldEdit& e) {
    if (e.pos == 0) {
        beep();
        return;
    }
    // On a filled last position the character under the cursor goes first and the cursor stays.
    // From abc with pos 2, one Backspace leaves ab and a blank with pos 2, the next leaves a and
    // two blanks with pos 1.
    if (e.pos == e.width - 1 && e.value[e.pos] != ' ') {
        e.value[e.pos] = ' ';
        e.last_filled = false;
        return;
    }
    --e.pos;
    e.last_filled = false;
    close_gap(e);
}

KeyResult text_key(FieldEdit& e, int key) {
    if (is_printable(key)) {
        type_character(e, key);
    } else if (key == key::Backspace) {
        backspace(e);
    } else if (key == key::Del) {
        if (e.width > 0) close_gap(e);
    } else if (key == key::Ins) {
        fs().insert = !fs().insert;
    } else if (key == key::Left || key == key::Right) {
        // Outside form mode these keys end the field and are returned to the caller.
        if (!fs().form_mode) return KeyResult::End;
        move_cursor(e, key == key::Left ? -1 : 1);
    } else if (ends_editing(key) || (is_function_key(key) && fkey_isset(key))) {
        return KeyResult::End;
    } else {
        beep();
    }
    return KeyResult::Continue;
}

// A one-key answer: a typed character replaces the value.
KeyResult one_key(FieldEdit& e, int& key) {
    if (ends_editing(key) || key == key::Backspace || key == key::Left || key == key::Right)
        return KeyResult::End;
    if (is_printable(key)) {
        if (e.width > 0) {
            e.value.assign(static_cast<size_t>(e.width), ' ');
            e.value[0] = static_cast<char>(key);
        }
        key = key::Typed;
        return KeyResult::End;
    }
    if (is_function_key(key) && fkey_isset(key)) return KeyResult::End;
    beep();
    return KeyResult::Continue;
}

// The next field number after the key that ended a field; count + 1 means
// the form is being left.
int next_field(int current, int count, int key) {
    // Fields are numbered from 1. With three fields, Enter on field 3 gives 4, which leaves the
    // form, while Down on 3 wraps to 1. PgUp, PgDn and function keys other than F10 return to the
    // same field.
    switch (key) {
        case key::Enter: return current + 1;
        case key::Escape:
        case key::F10: return count + 1;
        case key::Up: return current == 1 ? count : current - 1;
        case key::Down: return current == count ? 1 : current + 1;
        case key::Home: return 1;
        case key::End: return count;
        default: return current;
    }
}

int read_field(FormField& field) {
    if (field.description) {
        set_windowing_suspended(true);
        atsay(kDescriptionRow, 0, field.description);
        set_windowing_suspended(false);
    }
    const char* previous = help_topic(field.topic);
    int key = get_field(field.row, field.column, *field.value, field.width, nullptr, field.edit_attr,
                        field.show_attr, field.validator);
    scr_clearrow(kDescriptionRow);
    help_topic(previous);
    return key;
}

// The value made exactly `width` characters wide.
void fit_to_width(std::string& value, int width) { value.resize(static_cast<size_t>(std::max(width, 0)), ' '); }

}  // namespace

FormField* Form::field(int number) {
    if (number < 1 || number > count) {
        internal_error("forms", kErrFieldNumber);
        return nullptr;
    }
    return &fields[static_cast<size_t>(number - 1)];
}

Form& shared_form() { return fs().form; }
bool insert_mode() { return fs().insert; }
bool form_mode() { return fs().form_mode; }

int getsay(int row, int column, std::string& value, int width, FieldValidator validator,
           const char* description, const char* topic) {
    Form& form = fs().form;
    if (form.count >= kFormFieldMax) return -1;
    fit_to_width(value, width);
    FormField& field = form.fields[static_cast<size_t>(form.count++)];
    field.row = static_cast<int16_t>(row);
    field.column = static_cast<int16_t>(column);
    field.value = &value;
    field.width = static_cast<int>(value.size());
    field.description = description;
    field.topic = topic;
    field.validator = validator;
    field.edit_attr = window_attr(kAttrHighlight);
    field.show_attr = window_attr(kAttrField);
    form.window = wcurrent();
    atsay_attr(row, column, value.c_str(), field.show_attr);
    return 0;
}

void prompt_field(int row, int column, const char* prompt, std::string& value, int width) {
    atsay(row, column, prompt);
    getsay(row, column + static_cast<int>(std::strlen(prompt)), value, width, nullptr, nullptr, nullptr);
}

int form_read(EndCheck check) {
    Form& form = fs().form;
    int key = key::Escape;  // an empty form has nothing to read
    form.current = 1;
    if (form.count > 0 && form.window != 0 && form.window != wcurrent()) wselect(form.window);
    while (form.count > 0) {
        FormField* field = form.field(form.current);
        if (!field) break;
        key = read_field(*field);
        form.current = next_field(form.current, form.count, key);
        if (form.current <= form.count) continue;
        int back = (key != key::Escape && check) ? check(form) : 0;
        if (back == 0) break;
        form.current = back < 1 ? 1 : (back > form.count ? form.count : back);
    }
    form.count = 0;
    return key;
}

int get_field(int row, int column, std::string& value, int width, const char* picture,
              uint8_t edit_attr, uint8_t show_attr, FieldValidator validator) {
    fit_to_width(value, width);
    FieldEdit e{value, static_cast<int>(value.size())};
    bool one_key_answer = picture && picture[0] == '@';
    int key = 0;
    for (;;) {
        atsay_attr(row, column, value.c_str(), edit_attr);
        wgotoxy(row, column + e.pos);
        key = getkey();
        KeyResult result = one_key_answer ? one_key(e, key) : text_key(e, key);
        if (result == KeyResult::Continue) continue;
        int resume = (validator && key != key::Escape) ? validator(value) : 0;
        if (resume == 0) break;
        e.pos = resume < 1 ? 0 : (resume > e.width ? e.width - 1 : resume - 1);
        if (e.pos < 0) e.pos = 0;
        e.last_filled = false;
    }
    atsay_attr(row, column, value.c_str(), show_attr);
    return key;
}

int prompt_get(std::string& value, int width, const char* picture) {
    return get_field(cur_row(), cur_column(), value, width, picture, window_attr(kAttrHighlight),
                     window_attr(kAttrField), nullptr);
}

int form_open(int top, int left, int bottom, int right, const char* title) {
    mouse_mode(mouse::Form);
    wsetattr(kAttrField, 0x76);
    wsetattr(kAttrHighlight, 0x07);
    wsetattr(kAttrWriting, 0x07);
    for (int k : {key::F2, key::F3, key::F4, key::F7, key::F9}) fkey_clear(k);
    // F10 ends a field only while it is enabled here; next_field then takes it as leaving the
    // form.
    fkey_set(key::F10, msg_text(kMsgF10Done));
    if (wcount() == 0) scr_capture();
    fs().form_mode = true;
    for (int r = 0; r <= 2; ++r) scr_clearrow(r);
    return wopen(top, left, bottom, right, title);
}

int form_close(int handle) {
    // Closed first, because wsetattr acts on the current window. The steps below run even if
    // closing fails. The keys that form_open cleared stay cleared until the caller sets them
    // again.
    int result = wclose(handle);
    fkey_clear(key::F10);
    wsetattr(kAttrField, 0x03);
    wsetattr(kAttrWriting, 0x03);
    wsetattr(kAttrHighlight, 0x30);
    fs().form_mode = false;
    mouse_restore();
    return result;
}

}  // namespace ravo
