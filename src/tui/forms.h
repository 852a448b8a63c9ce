// Entry forms: a screen adds its fields one by one (each is shown as it is
// added), then reads the whole form; the user moves between the fields and
// edits them in place. Values stay text; validators check them as they are
// left. The same field editor serves one-key answers (yes/no questions).
#pragma once

#include <cstdint>

namespace ravo {

constexpr int kFormFieldMax = 84;

// A field validator gets the value text and returns 0 to accept it; when it
// refuses it has beeped already and returns the 1-based position in the
// field where editing resumes.
using FieldValidator = int (*)(const char* value);

struct FormField {
    int16_t row = 0;
    int16_t column = 0;
    char* value = nullptr;              // the caller's buffer; its length is the width
    const char* description = nullptr;  // shown on row 1 while the field is edited
    const char* topic = nullptr;        // help topic while the field is edited
    FieldValidator validator = nullptr;
    uint8_t edit_attr = 0x70;
    uint8_t show_attr = 0x07;
};

// The one form all screens share; fields are numbered from 1.
struct Form {
    int current = 0;
    int count = 0;
    int window = 0;  // the window the fields belong to, 0 for the bare screen
    FormField fields[kFormFieldMax];

    FormField& field(int number) { return fields[number - 1]; }
};

// Called after the last field: 0 accepts the form, otherwise the number of
// the field to go back to.
using EndCheck = int (*)(Form& form);

// Appends a field to the shared form (for the current window) and shows its
// value: 0, or -1 when the form has kFormFieldMax fields already.
int getsay(int row, int column, char* value, FieldValidator validator, const char* description,
           const char* topic);

// Writes the prompt at (row, column) and adds a plain field right after it.
void prompt_field(int row, int column, const char* prompt, char* value);

// Reads the shared form and empties it. Returns the key that ended it:
// Enter (13), Escape (27) or F10 (324).
int form_read(EndCheck check);

// Edits one value in place at (row, column) of the current window and
// returns the key that ended editing. picture nullptr: free text; "@": a
// one-key answer, where a typed character replaces the value and the result
// is key::Typed (511).
int get_field(int row, int column, char* value, const char* picture, uint8_t edit_attr,
              uint8_t show_attr, FieldValidator validator);

// get_field at the logical cursor with the current window's attributes and
// no validator.
int prompt_get(char* value, const char* picture);

// Prepares the screen for a form and opens its window; form_close undoes it.
int form_open(int top, int left, int bottom, int right, const char* title);
int form_close(int handle);

// The shared form (end checks and tests read it).
Form& shared_form();

// Insert mode (toggled by Ins, kept across fields and forms) and form mode
// (on while a form window is open: Left and Right move inside a field).
bool insert_mode();
bool form_mode();

}  // namespace ravo
